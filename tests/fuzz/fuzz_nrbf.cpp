// The record reader on arbitrary bytes: it refuses with an error or returns entries that write back.
#include <cstddef>
#include <cstdint>

#include "core/persistence/Nrbf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    try {
        Data::Nrbf::Entries entries = Data::Nrbf::ReadDictionary(bytes);
        Data::Nrbf::Bytes again = Data::Nrbf::WriteDictionary(entries);
        if (Data::Nrbf::ReadDictionary(again).size() != entries.size()) __builtin_trap();
    } catch (const Data::Nrbf::Error&) {
    }
    try {
        Data::Nrbf::ReadValue(bytes);
    } catch (const Data::Nrbf::Error&) {
    }
    return 0;
}
