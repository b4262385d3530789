#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/persistence/Nrbf.h"

namespace Data {

class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The encodings of the preference store: hexadecimal text, binary serialisation of values, the salted
// key hash and the value cipher. The key and vector come from build settings, never from code.
class Crypto {
public:
    using Bytes = Nrbf::Bytes;

    // Settings that hold the cipher material (64 and 32 lowercase hexadecimal digits).
    static constexpr const char* CipherKeySetting = "save.b_key";
    // Data asset whose "KEY" holds the salt and vector, or whose "KEYSetting" names the setting that does.
    static constexpr const char* SecurityKeyAsset = "Kelvara/Crypto/SecurityKey";

    static std::string ConvertToHex(const Bytes& bytes);
    // Lowercase digits only; throws CryptoError on an odd length or any other character.
    static Bytes ConvertFromHex(std::string_view text);

    template <class T>
    static Bytes SerializeToBytes(const T& value) {
        return Nrbf::WriteValue(Nrbf::Value(value));
    }
    // Throws Nrbf::Error when the stream is damaged or its root is not a T.
    template <class T>
    static T DeserializeFromBytes(const Bytes& bytes) {
        Nrbf::Value v = Nrbf::ReadValue(bytes);
        if (auto* p = std::get_if<T>(&v)) return *p;
        throw Nrbf::Error(std::string("stored value is a ") + Nrbf::TypeName(v) + ", not the type asked for");
    }

    // SHA-256 of the serialised text key + A_KEY, as 64 lowercase digits.
    static std::string SHA256(const std::string& text);
    // AES-256-CBC with PKCS#7 padding. Absent gives absent, empty gives empty.
    static std::optional<Bytes> Encrypt(const std::optional<Bytes>& bytes);
    static std::optional<Bytes> Decrypt(const std::optional<Bytes>& bytes);

    // Throw CryptoError when the material is missing or malformed (the message never holds it).
    static const std::string& A_KEY();
    static std::string B_KEY();
    // Forgets the cached A_KEY (after settings or content changed).
    static void ResetKeys();
};

}  // namespace Data
