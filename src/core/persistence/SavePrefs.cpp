/*
 * Holds the save record in memory as typed entries and writes it as hex text under a single engine
 * preference key. The first access runs Init, which loads the record or starts a fresh one;
 * getters then look entries up, and changes stay in memory until Save writes the whole record.
 * Changes made through Put, DeleteKey and VersionIncr also raise a change counter that is itself
 * an entry of the record. A record that cannot be read is copied aside, and if no copy succeeds,
 * Save refuses to write over it.
 */
#include "core/persistence/SavePrefs.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "core/persistence/RecordText.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/storage/Preferences.h"

namespace Data {
namespace {

// The one state behind all SavePrefs functions. Nothing locks it, so calls must not overlap
// between threads.
struct Store {
    bool initialized = false;
    Data::Preferences preferences;
    // Kept as a list so that entries retain their order.
    Nrbf::Entries data;
    // Position of each key in data. Code that adds, erases or replaces entries must update it too,
    // or Find returns the wrong entry.
    std::unordered_map<std::string, std::size_t> index;
    std::string damagedCopy;
    bool keepStoredRecord = false;  // an unreadable record could not be copied aside: never overwrite it
    // Stops Save and the copies written aside; changes in memory are still accepted.
    bool readOnly = false;
    std::string unreadable;  // why the record could not be read
};

Store& S() {
    // Created on the first call, so other static initialisers can use the store whatever order
    // they run in.
    static Store s;
    return s;
}

void Reindex() {
    auto& s = S();
    s.index.clear();
    // If a key occurs twice in data, the later entry is the one Find returns.
    for (std::size_t i = 0; i < s.data.size(); ++i) s.index[s.data[i].first] = i;
}

// The pointer leads into data and may dangle once an entry is added or removed.
Nrbf::Value* Find(const std::string& key) {
    auto& s = S();
    auto it = s.index.find(key);
    return it == s.index.end() ? nullptr : &s.data[it->second].second;
}

void Assign(const std::string& key, Nrbf::Value value) {
    if (auto* v = Find(key)) {
        *v = std::move(value);
        return;
    }
    auto& s = S();
    // The size before the append is the position of the new entry, so this line has to come first.
    s.index[key] = s.data.size();
    s.data.emplace_back(key, std::move(value));
}

void Remove(const std::string& key) {
    auto& s = S();
    auto it = s.index.find(key);
    if (it == s.index.end()) return;
    s.data.erase(s.data.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Erasing shifts every later entry: with a, b, c, removing b moves c from position 2 to 1.
    Reindex();
}

void Fresh() {
    auto& s = S();
    s.data.clear();
    s.index.clear();
    // The explicit types choose the stored kind. Version() accepts only a 64-bit integer, so a
    // plain 0 would not do for the second entry.
    Assign(s.preferences.GlobalVersionKey, std::int32_t{0});
    Assign(s.preferences.VersionKey, std::int64_t{0});
}

// Each setting that is missing, empty or of the wrong type keeps its default, as do all of them
// when the resource cannot be used.
Data::Preferences LoadPreferences() {
    Data::Preferences p;
    const char* path = "Kelvara/SavePreferences";
    if (!Engine::Resources::Exists(path)) return p;
    auto j = Engine::Resources::LoadJson(path);
    if (!j || !j->is_object() || !j->contains("Preferences") || !(*j)["Preferences"].is_object()) return p;
    const auto& r = (*j)["Preferences"];
    auto text = [&](const char* name, std::string& field) {
        if (auto it = r.find(name); it != r.end() && it->is_string() && !it->get<std::string>().empty())
            field = it->get<std::string>();
    };
    text("StoreKey", p.StoreKey);
    text("VersionKey", p.VersionKey);
    text("GlobalVersionKey", p.GlobalVersionKey);
    if (auto it = r.find("UseCryptoToKeys"); it != r.end() && it->is_boolean())
        p.UseCryptoToKeys = it->get<bool>();
    return p;
}

std::string Stamp() {
    auto now = std::chrono::system_clock::now();
    auto t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    // UTC, as the Z in the stamp says. The result has 16 characters and no colon, so it fits the
    // buffer and suits file names.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Writes `text` into "<name>.damaged-<stamp>[-n].txt" in the profile folder; the path, or empty when it
// could not be written.
std::string WriteAside(const std::string& name, const std::string& text) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path dir = Engine::Application::persistentDataPath();
    fs::path file = dir / (name + ".damaged-" + Stamp() + ".txt");
    // The stamp only resolves to seconds, so a second copy within one second gets "-1", the next
    // "-2". With ec, a failing check counts as "does not exist" and ends the loop instead of
    // throwing.
    for (int n = 1; fs::exists(file, ec); ++n)
        file = dir / (name + ".damaged-" + Stamp() + "-" + std::to_string(n) + ".txt");
    std::ofstream out(file, std::ios::binary);
    out << text;
    // Flushing brings out write errors before the stream is tested; a file that did not open fails
    // the same test.
    out.flush();
    return out ? file.string() : std::string();
}

// Keeps an unreadable record where the player (or support) can find it: a file in the profile folder,
// else a backup key in the engine storage.
void KeepAside(const std::string& text, const std::string& reason) {
    auto& s = S();
    // Set before any of the exits, so UnreadableRecord() has the reason whichever way the copy
    // goes.
    s.unreadable = reason;
    // Writes nothing in this mode; Save refuses as well, so the stored record stays as it was.
    if (s.readOnly) {
        Engine::Debug::LogWarning("SavePrefs: the saved record could not be read (" + reason + ").");
        return;
    }
    if (std::string file = WriteAside(s.preferences.StoreKey, text); !file.empty()) {
        s.damagedCopy = file;
        Engine::Debug::LogWarning("SavePrefs: the saved record could not be read (" + reason +
                                  "); it was copied to " + s.damagedCopy +
                                  " and the game starts with an empty store.");
        return;
    }
    const std::string backupKey = s.preferences.StoreKey + ".damaged";
    Engine::Preferences::SetString(backupKey, text);
    // The backup has to be stored at once, because the next SavePrefs::Save replaces the original
    // text.
    if (Engine::Preferences::Save()) {
        s.damagedCopy = "engine preference key " + backupKey;
        Engine::Debug::LogWarning("SavePrefs: the saved record could not be read (" + reason +
                                  "); it was kept under the engine preference key " + backupKey +
                                  " and the game starts with an empty store.");
        return;
    }
    // Save refuses from here on until DeleteAll, ReplaceAll or Reset clears the flag.
    s.keepStoredRecord = true;
    Engine::Debug::LogError(
        "SavePrefs: the saved record could not be read (" + reason +
        ") and could not be copied aside; it is left in place and nothing will be saved over it.");
}

std::string StoredKey(const std::string& key, bool useCrypto) {
    // Hashing needs both the caller's flag and the setting. With the setting on, a plain and an
    // encrypted value of the same name are separate entries; with it off they share one.
    return useCrypto && S().preferences.UseCryptoToKeys ? Crypto::SHA256(key) : key;
}

// Init and the helpers it calls must not use this: initialized is still false while they run, so
// they would recurse.
void EnsureInit() {
    if (!S().initialized) SavePrefs::Init();
}

template <class T>
const T& Expect(const Nrbf::Value& v, const std::string& key) {
    if (auto* p = std::get_if<T>(&v)) return *p;
    // T{} is built only to get the expected type's name for the message.
    throw SavePrefsError("SavePrefs: the value under \"" + key + "\" is a " + Nrbf::TypeName(v) + ", not a " +
                         Nrbf::TypeName(Nrbf::Value(T{})));
}

template <class T>
std::optional<T> ReadTyped(const std::string& key, bool useCrypto) {
    EnsureInit();
    const Nrbf::Value* v = Find(StoredKey(key, useCrypto));
    if (!v) return std::nullopt;
    if (useCrypto) {
        // Encrypted entries are stored as bytes whatever T is, so T matters only when the
        // decrypted bytes are deserialised.
        auto plain = Crypto::Decrypt(Expect<Nrbf::Bytes>(*v, key));
        return Crypto::DeserializeFromBytes<T>(*plain);
    }
    return Expect<T>(*v, key);
}

}  // namespace

bool SavePrefs::Initialized() {
    return S().initialized;
}

void SavePrefs::Init() {
    auto& s = S();
    if (s.initialized) return;
    // Comes first, because the settings name the key under which the record is looked up.
    s.preferences = LoadPreferences();
    s.data.clear();
    s.index.clear();
    bool loaded = false;
    if (Engine::Preferences::HasKey(s.preferences.StoreKey)) {
        std::string text = Engine::Preferences::GetString(s.preferences.StoreKey);
        try {
            s.data = Nrbf::ReadDictionary(Crypto::ConvertFromHex(text));
            Reindex();
            loaded = true;
        } catch (const std::exception& e) {
            s.data.clear();
            // The raw text is set aside here, before Save has a chance to replace it under the
            // same key.
            KeepAside(text, e.what());
        }
    }
    // Covers both a first start without a record and a record that could not be read.
    if (!loaded) Fresh();
    s.initialized = true;
}

bool SavePrefs::Save() {
    EnsureInit();
    auto& s = S();
    if (s.readOnly) {
        Engine::Debug::LogError("SavePrefs: not saved, the store is open for reading only.");
        return false;
    }
    if (s.keepStoredRecord) {
        Engine::Debug::LogError("SavePrefs: not saved, the unreadable record could not be copied aside.");
        return false;
    }
    std::string text;
    try {
        // The text is complete before storage is touched, so a failure here leaves the previous
        // record in place.
        text = Crypto::ConvertToHex(Nrbf::WriteDictionary(s.data));
    } catch (const std::exception& e) {
        Engine::Debug::LogError(std::string("SavePrefs: the record could not be written: ") + e.what());
        return false;
    }
    Engine::Preferences::SetString(s.preferences.StoreKey, text);
    return Engine::Preferences::Save();
}

std::int64_t SavePrefs::Version() {
    EnsureInit();
    const Nrbf::Value* v = Find(S().preferences.VersionKey);
    // A counter that is missing or of another type reads as 0 instead of throwing.
    if (v)
        if (auto* p = std::get_if<std::int64_t>(v)) return *p;
    return 0;
}

const Data::Preferences& SavePrefs::Settings() {
    EnsureInit();
    return S().preferences;
}

bool SavePrefs::HasKey(const std::string& key, bool useCrypto) {
    EnsureInit();
    return Find(StoredKey(key, useCrypto)) != nullptr;
}

int SavePrefs::GetInt(const std::string& key, int defaultValue, bool useCrypto) {
    // The default covers a missing key only; a value of another type throws SavePrefsError.
    // GetFloat works the same way.
    return ReadTyped<std::int32_t>(key, useCrypto).value_or(defaultValue);
}

float SavePrefs::GetFloat(const std::string& key, float defaultValue, bool useCrypto) {
    return ReadTyped<float>(key, useCrypto).value_or(defaultValue);
}

std::optional<std::string> SavePrefs::GetString(const std::string& key,
                                                const std::optional<std::string>& defaultValue,
                                                bool useCrypto) {
    EnsureInit();
    const Nrbf::Value* v = Find(StoredKey(key, useCrypto));
    if (!v) return defaultValue;
    // A plain null was stored on purpose by SetString, so it returns nullopt rather than the
    // default. ReadTyped would throw on it.
    if (!useCrypto && std::holds_alternative<Nrbf::Null>(*v)) return std::nullopt;
    return ReadTyped<std::string>(key, useCrypto);
}

std::optional<SavePrefs::Bytes> SavePrefs::FindBytes(const std::string& key, bool useCrypto) {
    EnsureInit();
    const Nrbf::Value* v = Find(StoredKey(key, useCrypto));
    if (!v) return std::nullopt;
    // An entry that is not bytes throws, even for an unencrypted read.
    const Bytes& stored = Expect<Bytes>(*v, key);
    return useCrypto ? Crypto::Decrypt(stored) : stored;
}

void SavePrefs::Put(const std::string& key, bool useCrypto, Nrbf::Value value) {
    EnsureInit();
    Assign(StoredKey(key, useCrypto), std::move(value));
    // Ties the counter to the assignment, so a caller can compare Version() values to notice a
    // change.
    VersionIncr();
}

void SavePrefs::SetInt(const std::string& key, int value, bool useCrypto) {
    if (useCrypto) return Set<std::int32_t>(key, value, true);
    Put(key, false, std::int32_t{value});
}

void SavePrefs::SetFloat(const std::string& key, float value, bool useCrypto) {
    if (useCrypto) return Set<float>(key, value, true);
    Put(key, false, value);
}

void SavePrefs::SetString(const std::string& key, const std::optional<std::string>& value, bool useCrypto) {
    // An absent text is stored as a null entry, which lets GetString tell it from a key that was
    // never set.
    if (!useCrypto) return Put(key, false, value ? Nrbf::Value(*value) : Nrbf::Value(Nrbf::Null{}));
    if (!value) throw SavePrefsError("SavePrefs: an absent text cannot be stored encrypted");
    Set<std::string>(key, *value, true);
}

void SavePrefs::DeleteKey(const std::string& key, bool useCrypto) {
    EnsureInit();
    Remove(StoredKey(key, useCrypto));
    // The counter rises even if there was no such key.
    VersionIncr();
}

void SavePrefs::DeleteAll() {
    EnsureInit();
    // Acts on the engine preferences directly, without waiting for Save.
    Engine::Preferences::DeleteAll();
    auto& s = S();
    s.data.clear();
    s.index.clear();
    Assign(s.preferences.VersionKey, std::int64_t{0});
    Assign(s.preferences.GlobalVersionKey, std::int32_t{0});
    // The caller has given up the old record, so Save may write again. The reason and the path of
    // the damaged copy are kept.
    s.keepStoredRecord = false;
}

// Uses Assign rather than Put, which would call back into here. A counter of 41 becomes 42; a
// missing or mistyped one becomes 1.
void SavePrefs::VersionIncr() {
    EnsureInit();
    const std::string& key = S().preferences.VersionKey;
    std::int64_t counter = 0;
    if (const Nrbf::Value* v = Find(key)) {
        if (auto* p = std::get_if<std::int64_t>(v))
            counter = *p;
        else
            Engine::Debug::LogWarning(
                "SavePrefs: the change counter was not a 64-bit integer; it restarts from 0.");
    }
    // A record written elsewhere may lack the counter: start it rather than refuse every change.
    Assign(key, counter + 1);
}

std::string SavePrefs::KeepEntryAside(const std::string& key, bool useCrypto) {
    EnsureInit();
    // An empty path means nothing was written: read-only mode, no such entry, or a failure.
    if (S().readOnly) return {};
    const std::string stored = StoredKey(key, useCrypto);
    const Nrbf::Value* v = Find(stored);
    if (!v) return {};
    try {
        // The file is named after the plain key, while the line carries the stored key, possibly
        // hashed, so RecordText::Encode can take the line back unchanged.
        return WriteAside(key, RecordText::Line(stored, *v) + "\n");
    } catch (const std::exception&) {
        return {};
    }
}

void SavePrefs::SetReadOnly(bool readOnly) {
    // Does not trigger Init, so it can be called before first use. It must be, if Init is to write
    // no copy of an unreadable record.
    S().readOnly = readOnly;
}

const std::string& SavePrefs::UnreadableRecord() {
    // Empty until Init has run, since this does not trigger it; the same goes for DamagedCopy().
    return S().unreadable;
}

const std::string& SavePrefs::DamagedCopy() {
    return S().damagedCopy;
}

const Nrbf::Entries& SavePrefs::Entries() {
    EnsureInit();
    return S().data;
}

void SavePrefs::ReplaceAll(Nrbf::Entries entries) {
    EnsureInit();
    // The counter is whatever the new entries contain; it is not raised here.
    S().data = std::move(entries);
    // The old positions belong to the replaced list.
    Reindex();
    S().keepStoredRecord = false;
}

void SavePrefs::Reset() {
    auto& s = S();
    // Drops unsaved changes and the read-only flag along with the rest. The next access runs Init
    // and loads the stored record again.
    s = Store{};
    Crypto::ResetKeys();
}

}  // namespace Data
