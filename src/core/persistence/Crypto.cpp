/*
 * Turns preference data into its stored forms: hexadecimal text, a salted SHA-256 digest and
 * AES-256-CBC cipher bytes. Encrypt and Decrypt handle absent and empty input themselves and pass
 * the rest to Cipher, which fetches both keys as hex and decodes them per call. A_KEY serves as
 * hash salt and as cipher vector and is cached after the first good load, while B_KEY is read from
 * the settings on every call. Missing or malformed material surfaces as CryptoError.
 */
#include "core/persistence/Crypto.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <memory>

#include "engine/core/Settings.h"
#include "engine/resources/Resources.h"

namespace Data {
namespace {

std::optional<std::string>& CachedAKey() {
    static std::optional<std::string> key;
    return key;
}

// The exact length matters because the cipher reads fixed sizes: 64 digits give the 32 key bytes
// of AES-256, 32 digits the 16 bytes of the vector.
bool IsLowerHex(const std::string& s, std::size_t digits) {
    if (s.size() != digits) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

Crypto::Bytes Cipher(const Crypto::Bytes& in, bool encrypt) {
    Crypto::Bytes key = Crypto::ConvertFromHex(Crypto::B_KEY());
    Crypto::Bytes iv = Crypto::ConvertFromHex(Crypto::A_KEY());
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
        throw CryptoError("cipher set-up failed");
    // Padding adds 1 to 16 bytes when encrypting, so one spare block suffices: 16 bytes in give 32
    // out, and 20 bytes in also give 32. The final resize cuts the rest.
    Crypto::Bytes out(in.size() + 16);
    int n1 = 0, n2 = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &n1, in.data(), static_cast<int>(in.size())) != 1)
        throw CryptoError(encrypt ? "encryption failed" : "decryption failed");
    // Writes the last block after the n1 bytes already produced; when decrypting, this is where
    // the padding is checked.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + n1, &n2) != 1)
        throw CryptoError(encrypt ? "encryption failed" : "decryption failed: wrong key, vector or padding");
    out.resize(static_cast<std::size_t>(n1 + n2));
    return out;
}

}  // namespace

std::string Crypto::ConvertToHex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.resize(bytes.size() * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        s[2 * i] = digits[bytes[i] >> 4];
        s[2 * i + 1] = digits[bytes[i] & 15];
    }
    return s;
}

// The inverse of ConvertToHex: "7f" becomes 7 * 16 + 15 = 127. Empty text gives no bytes.
Crypto::Bytes Crypto::ConvertFromHex(std::string_view text) {
    if (text.size() % 2 != 0) throw CryptoError("The binary key cannot have an odd number of digits");
    Bytes out(text.size() / 2);
    auto v = [&](std::size_t i) -> int {
        char c = text[i];
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        throw CryptoError("Not a lowercase hexadecimal digit at position " + std::to_string(i));
    };
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::uint8_t>(v(2 * i) * 16 + v(2 * i + 1));
    return out;
}

// The salt is appended before serialising, so the digest covers the stream's header and length
// bytes too, and changes with A_KEY.
std::string Crypto::SHA256(const std::string& text) {
    Bytes data = SerializeToBytes(text + A_KEY());
    Bytes digest(SHA256_DIGEST_LENGTH);
    unsigned int len = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &len, EVP_sha256(), nullptr) != 1)
        throw CryptoError("hash failed");
    return ConvertToHex(digest);
}

std::optional<Crypto::Bytes> Crypto::Encrypt(const std::optional<Bytes>& bytes) {
    if (!bytes) return std::nullopt;
    if (bytes->empty()) return bytes;
    return Cipher(*bytes, true);
}

std::optional<Crypto::Bytes> Crypto::Decrypt(const std::optional<Bytes>& bytes) {
    if (!bytes) return std::nullopt;
    if (bytes->empty()) return bytes;
    // CBC output is made of whole 16-byte blocks, so another length is rejected before the keys
    // are loaded.
    if (bytes->size() % 16 != 0) throw CryptoError("decryption failed: not a whole number of blocks");
    return Cipher(*bytes, false);
}

const std::string& Crypto::A_KEY() {
    auto& cached = CachedAKey();
    if (cached) return *cached;
    auto asset = Engine::Resources::LoadJson(SecurityKeyAsset);
    if (!asset || !asset->is_object())
        throw CryptoError(std::string("security key asset ") + SecurityKeyAsset + " is missing");
    std::optional<std::string> key;
    if (auto it = asset->find("KEY"); it != asset->end() && it->is_string()) {
        key = it->get<std::string>();
    } else if (auto s = asset->find("KEYSetting"); s != asset->end() && s->is_string()) {
        key = Engine::Settings::Get(s->get<std::string>());
        if (!key)
            throw CryptoError("setting " + s->get<std::string>() +
                              " named by the security key asset is not set");
    } else {
        throw CryptoError(std::string("security key asset ") + SecurityKeyAsset + " has no KEY");
    }
    if (!IsLowerHex(*key, 32)) throw CryptoError("the security key is not 32 lowercase hexadecimal digits");
    // Stored after the checks have passed, so a failed load leaves the cache empty and the next
    // call tries again.
    cached = std::move(key);
    return *cached;
}

std::string Crypto::B_KEY() {
    auto key = Engine::Settings::Get(CipherKeySetting);
    if (!key) throw CryptoError(std::string("setting ") + CipherKeySetting + " is not set");
    if (!IsLowerHex(*key, 64))
        throw CryptoError(std::string("setting ") + CipherKeySetting +
                          " is not 64 lowercase hexadecimal digits");
    return *key;
}

void Crypto::ResetKeys() {
    CachedAKey().reset();
}

}  // namespace Data
