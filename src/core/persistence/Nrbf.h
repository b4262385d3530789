#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// The .NET Remoting binary format, for the values the preference store keeps: a generic dictionary
// with text keys and object values, and single texts, 32/64-bit integers, floats and byte arrays.
namespace Data::Nrbf {

using Bytes = std::vector<std::uint8_t>;

struct Null {
    bool operator==(const Null&) const = default;
};

// A stored value. A null value is an absent text.
using Value = std::variant<Null, std::int32_t, std::int64_t, float, std::string, Bytes>;
using Entry = std::pair<std::string, Value>;
using Entries = std::vector<Entry>;

// "System.Int32", "System.Int64", "System.Single", "System.String", "System.Byte[]", or "null".
const char* TypeName(const Value& v);

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The stream of a Dictionary<string, object> holding the entries in this order (keys must be unique).
Bytes WriteDictionary(const Entries& entries);
// The stream of a single value.
Bytes WriteValue(const Value& value);

// Reads any valid rendering of a dictionary of text keys to the supported values. Throws Error with a
// reason on anything else; never allocates beyond the input's size.
Entries ReadDictionary(std::span<const std::uint8_t> stream);
// Reads a stream whose root is a single supported value (a dictionary root is refused).
Value ReadValue(std::span<const std::uint8_t> stream);

// The bucket count of a dictionary that grew to this many entries by inserts.
std::int32_t HashSizeFor(std::size_t count);

}  // namespace Data::Nrbf
