#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/persistence/Crypto.h"
#include "core/persistence/Nrbf.h"

namespace Data {

class SavePrefsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Settings of the store, read from the data asset "Kelvara/SavePreferences" (field "Preferences").
struct Preferences {
    std::string StoreKey = "SavePrefsData";
    std::string VersionKey = "version";
    std::string GlobalVersionKey = "globalversion";
    bool UseCryptoToKeys = true;
};

// The game's single persistent store: one dictionary of text keys to values, written as one hex text
// record into the engine's preference storage. Encrypted entries get hashed keys and ciphered values.
// Getters throw (SavePrefsError, CryptoError, Nrbf::Error) on a value of another type or one that does
// not decrypt; the callers decide what that means for them.
class SavePrefs {
public:
    using Bytes = Nrbf::Bytes;

    static bool Initialized();
    // Loads the record. A record that cannot be read is copied aside first (see DamagedCopy) and the
    // store starts empty.
    static void Init();
    // Writes the record; false (with a logged error) when it could not be written.
    static bool Save();
    static std::int64_t Version();
    static const Data::Preferences& Settings();

    static bool HasKey(const std::string& key, bool useCrypto = false);
    static int GetInt(const std::string& key, int defaultValue = 0, bool useCrypto = false);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f, bool useCrypto = false);
    // A stored absent text gives nullopt.
    static std::optional<std::string> GetString(const std::string& key,
                                                const std::optional<std::string>& defaultValue = "",
                                                bool useCrypto = false);
    template <class T>
    static T Get(const std::string& key, const T& defaultValue, bool useCrypto = false) {
        auto bytes = FindBytes(key, useCrypto);
        if (!bytes) return defaultValue;
        return Crypto::DeserializeFromBytes<T>(*bytes);
    }

    static void SetInt(const std::string& key, int value, bool useCrypto = false);
    static void SetFloat(const std::string& key, float value, bool useCrypto = false);
    static void SetString(const std::string& key, const std::optional<std::string>& value,
                          bool useCrypto = false);
    template <class T>
    static void Set(const std::string& key, const T& value, bool useCrypto = false) {
        Bytes bytes = Crypto::SerializeToBytes(value);
        Put(key, useCrypto, useCrypto ? Nrbf::Value(*Crypto::Encrypt(bytes)) : Nrbf::Value(std::move(bytes)));
    }

    static void DeleteKey(const std::string& key, bool useCrypto);
    static void DeleteAll();
    static void VersionIncr();

    // Copies the stored entry under `key` into "<key>.damaged-<stamp>.txt" in the profile folder (its line
    // form, which the save tool reads back) and returns the file; empty when there is no such entry or it
    // could not be written.
    static std::string KeepEntryAside(const std::string& key, bool useCrypto);
    // For reading only (the save tool's inspection): nothing is copied aside and Save refuses.
    static void SetReadOnly(bool readOnly);

    // Why the stored record could not be read at Init, empty when it was read (or there was none).
    static const std::string& UnreadableRecord();
    // Where the last unreadable record was copied, empty when none was.
    static const std::string& DamagedCopy();
    // The raw dictionary (the save tool and tests).
    static const Nrbf::Entries& Entries();
    // Replaces the whole dictionary (the save tool's import).
    static void ReplaceAll(Nrbf::Entries entries);
    // Forgets everything in memory, as a new process would start (tests).
    static void Reset();

private:
    static std::optional<Bytes> FindBytes(const std::string& key, bool useCrypto);
    static void Put(const std::string& key, bool useCrypto, Nrbf::Value value);
};

}  // namespace Data
