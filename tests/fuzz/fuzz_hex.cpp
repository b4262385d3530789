// The hex decoder and the record line form on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/persistence/Crypto.h"
#include "core/persistence/RecordText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        Data::Crypto::Bytes bytes = Data::Crypto::ConvertFromHex(text);
        // Text that decodes must encode back to exactly the same characters, so accepting a second
        // spelling of the same bytes, such as the other letter case, would trap.
        if (Data::Crypto::ConvertToHex(bytes) != text) __builtin_trap();
    } catch (const Data::CryptoError&) {
    }
    try {
        Data::RecordText::Decode(text);
    } catch (const Data::Nrbf::Error&) {
    }
    // Gives `Decode` well-formed input, which arbitrary text seldom is.
    try {
        std::string hex = Data::RecordText::Encode(text);
        Data::RecordText::Decode(hex);
    } catch (const Data::Nrbf::Error&) {
    }
    return 0;
}
