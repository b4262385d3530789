#include "engine/storage/Preferences.h"

#include <sqlite3.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <variant>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace Engine {
namespace {

using Value = std::variant<int, float, std::string>;

const char* TypeName(const Value& v) {
    switch (v.index()) {
        case 0:
            return "int";
        case 1:
            return "float";
        default:
            return "text";
    }
}

// Durability: WAL, synchronous=NORMAL on the saving connection, checkpoints on a worker thread.
// - A commit appends the changed pages to the WAL, each frame checksummed; a torn or half-written tail is
//   discarded on the next open, so any crash leaves the last complete commit. Nothing is ever rewritten in
//   place before it is safe in the WAL.
// - SIGKILL or a crash: the WAL sits in the OS page cache, so the last Save that returned is kept.
// - Power loss: right after each save the worker checkpoints (sync WAL, copy into the file, sync the file),
//   so only a save younger than a few milliseconds can be lost, never a torn one.
// FULL on the saving connection would sync inside Save: a 1 MB record then costs the disk's sync time
// (3-6 ms on our machines) on the frame thread; the rollback journal needs three syncs per commit.
#ifdef __EMSCRIPTEN__
// The browser has no threads for the checkpointer and keeps the file in memory until the page copies it
// to IndexedDB after each save: a plain rollback journal, whole at every commit.
const char* const kPragmas =
    "PRAGMA journal_mode=DELETE;"
    "PRAGMA synchronous=FULL;";
#else
const char* const kPragmas =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
    "PRAGMA journal_size_limit=8388608;";
#endif

// Large pages: a big text value is a chain of overflow pages, fewer pages cost less per save.
const char* const kPageSize = "PRAGMA page_size=16384";

// Checkpoints the WAL in the background, on its own connection to the same file.
class Checkpointer {
public:
    explicit Checkpointer(std::string path) : path_(std::move(path)) {}
    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_one();
        if (thread_.joinable()) thread_.join();
    }
    void Request() {
        {
            std::lock_guard lock(mutex_);
            wanted_ = true;
            if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        }
        cv_.notify_one();
    }

private:
    void Run() {
        sqlite3* db = nullptr;
        std::unique_lock lock(mutex_);
        while (true) {
            cv_.wait(lock, [&] { return stop_ || wanted_; });
            if (stop_) break;
            wanted_ = false;
            lock.unlock();
            if (!db && sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
                sqlite3_busy_timeout(db, 100);
                sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
            }
            // Passive: never blocks the saving connection; what it leaves, the next round takes.
            if (db) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
        lock.unlock();
        if (db) sqlite3_close_v2(db);
    }

    std::string path_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::thread thread_;
    bool wanted_ = false;
    bool stop_ = false;
};

const char* const kCreate = "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";

enum class OpenOutcome { Ok, Damaged, Failed };

struct Store {
    std::mutex mutex;
    bool opened = false;
    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    std::unique_ptr<Checkpointer> checkpointer;
    std::map<std::string, Value, std::less<>> values;
    std::set<std::string, std::less<>> dirty;  // set or deleted since the last save
    bool clearAll = false;                     // DeleteAll since the last save
    bool readOnly = false;                     // opened by OpenReadOnly: never written
    std::string reason;                        // why the last open failed
    std::string saveError;                     // why the last save failed
    bool atExitHooked = false;
    bool exited = false;  // closed at process exit; a later save opens the file just for itself
};

Store& S() {
    static Store* store = new Store();  // lives past static destructors that may still touch preferences
    return *store;
}

std::string DefaultPath() {
    return (fs::path(Application::persistentDataPath()) / "prefs.sqlite3").string();
}

std::string Message(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " (code " + std::to_string(rc) + ")";
}

bool IsDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || rc == SQLITE_FORMAT;
}

void CloseDb(Store& s) {
    if (s.db) sqlite3_wal_hook(s.db, nullptr, nullptr);
    s.checkpointer.reset();  // joins the worker before its file changes hands
    sqlite3_finalize(s.upsert);
    sqlite3_finalize(s.remove);
    s.upsert = s.remove = nullptr;
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
}

// Runs a statement that may return rows; collects the first column of each row as text.
int Query(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (rows) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            rows->emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Our table and nothing else: key, type, value with key as the primary key.
bool SchemaMatches(sqlite3* db, bool& empty) {
    std::vector<std::string> tables;
    if (Query(db, "SELECT name FROM sqlite_schema WHERE type='table' ORDER BY name", &tables) != SQLITE_OK)
        return false;
    empty = tables.empty();
    if (empty) return true;
    if (tables != std::vector<std::string>{"prefs"}) return false;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid", -1, &st,
                           nullptr) != SQLITE_OK)
        return false;
    std::vector<std::pair<std::string, int>> cols;
    while (sqlite3_step(st) == SQLITE_ROW)
        cols.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                          sqlite3_column_int(st, 1));
    sqlite3_finalize(st);
    const std::vector<std::pair<std::string, int>> want{{"key", 1}, {"type", 0}, {"value", 0}};
    return cols == want;
}

// Reads every row into memory. Rows of an unknown type are skipped (kept in the file until deleted).
int LoadRows(Store& s) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(s.db, "SELECT key, type, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    size_t skipped = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        if (!k || !t) {
            ++skipped;
            continue;
        }
        std::string key(k, static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        std::string type(t);
        int col = sqlite3_column_type(st, 2);
        if (type == "int" && col == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(st, 2);
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                ++skipped;
                continue;
            }
            s.values[key] = static_cast<int>(v);
        } else if (type == "float" && (col == SQLITE_FLOAT || col == SQLITE_INTEGER || col == SQLITE_NULL)) {
            // SQLite keeps NaN as NULL.
            s.values[key] = col == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                               : static_cast<float>(sqlite3_column_double(st, 2));
        } else if (type == "text" && (col == SQLITE_TEXT || col == SQLITE_BLOB)) {
            const void* p = col == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st, 2))
                                               : sqlite3_column_blob(st, 2);
            int n = sqlite3_column_bytes(st, 2);
            s.values[key] =
                p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
        } else {
            ++skipped;
        }
    }
    sqlite3_finalize(st);
    if (skipped > 0)
        Debug::LogWarning("Preferences: skipped " + std::to_string(skipped) + " unreadable entries in " +
                          s.path);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// A file:// address of a path, for SQLite's URI options.
std::string FileUri(const std::string& path) {
    std::string uri = "file:";
    for (unsigned char c : fs::absolute(path).string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri;
}

// Opens the store's connection to `name` (a path or, with SQLITE_OPEN_URI, a file address); false, with the
// reason, when SQLite cannot.
bool Connect(Store& s, const std::string& name, int flags) {
    const int rc = sqlite3_open_v2(name.c_str(), &s.db, flags, nullptr);
    if (rc != SQLITE_OK) {
        s.reason = Message(s.db, rc);
        CloseDb(s);
        return false;
    }
    sqlite3_extended_result_codes(s.db, 1);
    sqlite3_busy_timeout(s.db, 250);
    return true;
}

// Whether the open file is sound (quick_check finds broken pages; its first read of the header tells a
// non-database apart) and ours; `empty` says it holds no table yet. Not Ok: the reason is set.
OpenOutcome CheckFile(Store& s, bool& empty) {
    std::vector<std::string> check;
    const int rc = Query(s.db, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) {
        s.reason = "check failed: " + Message(s.db, rc);
        return IsDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    }
    if (check != std::vector<std::string>{"ok"}) {
        s.reason = "corrupt: " + (check.empty() ? std::string("no answer") : check.front());
        return OpenOutcome::Damaged;
    }
    if (!SchemaMatches(s.db, empty)) {
        s.reason = "not a preferences file (unexpected tables or columns)";
        return OpenOutcome::Damaged;
    }
    return OpenOutcome::Ok;
}

// Reads an existing file without writing anything: without a WAL beside it the file is all there is
// (immutable, no -shm or -wal created); with one, a read-only connection reads through it.
OpenOutcome TryOpenReadOnly(Store& s) {
    s.reason.clear();
    std::error_code ec;
    if (!fs::is_regular_file(s.path, ec)) {
        s.reason = "no such file";
        return OpenOutcome::Failed;
    }
    const bool wal = fs::exists(s.path + "-wal", ec);
    const std::string uri = FileUri(s.path) + (wal ? "?mode=ro" : "?mode=ro&immutable=1");
    if (!Connect(s, uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)) return OpenOutcome::Failed;
    bool empty = false;
    if (CheckFile(s, empty) == OpenOutcome::Ok && !empty) {
        if (const int rc = LoadRows(s); rc != SQLITE_OK) s.reason = "read failed: " + Message(s.db, rc);
    }
    CloseDb(s);  // everything is in memory now
    if (s.reason.empty()) return OpenOutcome::Ok;
    s.values.clear();
    return OpenOutcome::Failed;
}

OpenOutcome TryOpen(Store& s) {
    s.reason.clear();
    std::error_code ec;
    fs::path parent = fs::path(s.path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (!Connect(s, s.path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) return OpenOutcome::Failed;
    auto fail = [&](int code, const std::string& what) {
        s.reason = what + ": " + Message(s.db, code);
        CloseDb(s);
        return IsDamage(code) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    };
    bool empty = false;
    if (const OpenOutcome checked = CheckFile(s, empty); checked != OpenOutcome::Ok) {
        CloseDb(s);
        return checked;
    }
    // Only now: switching to WAL rewrites the header of a file we might still have to move aside.
    if (empty) sqlite3_exec(s.db, kPageSize, nullptr, nullptr, nullptr);  // only before the first write
    int rc = sqlite3_exec(s.db, kPragmas, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "setup failed");
    s.checkpointer = std::make_unique<Checkpointer>(s.path);
    // Replaces the automatic checkpoint inside the committing call.
    sqlite3_wal_hook(
        s.db,
        [](void* arg, sqlite3*, const char*, int frames) {
            if (frames > 0) static_cast<Checkpointer*>(arg)->Request();
            return SQLITE_OK;
        },
        s.checkpointer.get());
    if (empty) {
        rc = sqlite3_exec(s.db, kCreate, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "create failed");
    }
    rc = sqlite3_prepare_v3(s.db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1,
                            SQLITE_PREPARE_PERSISTENT, &s.upsert, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(s.db, "DELETE FROM prefs WHERE key=?1", -1, SQLITE_PREPARE_PERSISTENT,
                                &s.remove, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "prepare failed");
    std::map<std::string, Value, std::less<>> loaded;
    s.values.swap(loaded);
    rc = LoadRows(s);
    if (rc != SQLITE_OK) {
        s.values.swap(loaded);
        return fail(rc, "read failed");
    }
    return OpenOutcome::Ok;
}

// Opens the file again, keeping the values held in memory (the file's own rows are not read into them).
bool Reopen(Store& s) {
    auto keep = std::move(s.values);
    const OpenOutcome out = TryOpen(s);
    s.values = std::move(keep);
    return out == OpenOutcome::Ok;
}

std::string Stamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Moves the damaged file (and its WAL, whose frames belong to it) aside; false if it could not be moved.
bool MoveAside(Store& s) {
    std::string base = s.path + ".damaged-" + Stamp();
    std::string target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(s.path, target, ec);
    if (ec) {
        Debug::LogError("Preferences: damaged file " + s.path + " (" + s.reason +
                        ") could not be moved aside: " + ec.message());
        return false;
    }
    // A stale WAL left beside a fresh file would be replayed into it.
    if (fs::exists(s.path + "-wal", ec)) fs::rename(s.path + "-wal", target + "-wal", ec);
    fs::remove(s.path + "-shm", ec);  // only an index of the WAL, rebuilt on open
    Debug::LogWarning("Preferences: damaged file " + s.path + " (" + s.reason + ") moved to " + target +
                      "; starting fresh");
    return true;
}

// At exit the last connection closes, which copies the WAL into the file and removes it and the -shm, so
// a clean exit leaves the database alone. Values stay in memory for whatever reads them later.
void CloseAtExit() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.db || s.readOnly) return;
    CloseDb(s);
    s.exited = true;
}

// Closes the file and forgets every value and change.
void Forget(Store& s) {
    CloseDb(s);
    s.values.clear();
    s.dirty.clear();
    s.clearAll = false;
    s.exited = false;
}

// Forgets everything; `file` (the default one when empty) is the one opened next.
void Restart(Store& s, const std::string& file, bool readOnly) {
    Forget(s);
    s.opened = true;
    s.readOnly = readOnly;
    s.path = file.empty() ? DefaultPath() : file;
}

void OpenLocked(Store& s, const std::string& file) {
    if (s.opened && (!s.dirty.empty() || s.clearAll))
        Debug::LogWarning("Preferences: unsaved changes to " + s.path + " dropped");
    Restart(s, file, false);
    OpenOutcome out = TryOpen(s);
    if (out == OpenOutcome::Damaged && MoveAside(s)) out = TryOpen(s);
    if (out == OpenOutcome::Ok && !s.atExitHooked) {
        s.atExitHooked = true;
        std::atexit(CloseAtExit);
    }
    if (out != OpenOutcome::Ok) {
        s.values.clear();
        Debug::LogError("Preferences: cannot open " + s.path + " (" + s.reason +
                        "); preferences are kept in memory only");
    }
}

Store& Ready() {
    Store& s = S();
    if (!s.opened) OpenLocked(s, "");
    return s;
}

int Bind(sqlite3_stmt* st, const std::string& key, const Value& v) {
    int rc = sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(st, 2, TypeName(v), -1, SQLITE_STATIC);
    if (rc != SQLITE_OK) return rc;
    switch (v.index()) {
        case 0:
            return sqlite3_bind_int64(st, 3, std::get<int>(v));
        case 1:
            return sqlite3_bind_double(st, 3, static_cast<double>(std::get<float>(v)));
        default: {
            const std::string& t = std::get<std::string>(v);
            return sqlite3_bind_text64(st, 3, t.data(), t.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
    }
}

int Step(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int WriteChanges(Store& s) {
    int rc = sqlite3_exec(s.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        s.saveError = Message(s.db, rc);
        return rc;
    }
    if (s.clearAll) rc = sqlite3_exec(s.db, "DELETE FROM prefs", nullptr, nullptr, nullptr);
    for (auto it = s.dirty.begin(); rc == SQLITE_OK && it != s.dirty.end(); ++it) {
        auto found = s.values.find(*it);
        if (found != s.values.end()) {
            rc = Bind(s.upsert, *it, found->second);
            if (rc == SQLITE_OK) rc = Step(s.upsert);
        } else {
            rc = sqlite3_bind_text(s.remove, 1, it->data(), static_cast<int>(it->size()), SQLITE_STATIC);
            if (rc == SQLITE_OK) rc = Step(s.remove);
        }
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(s.db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        s.saveError = Message(s.db, rc);  // before the rollback resets it
        if (!sqlite3_get_autocommit(s.db)) sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return rc;
}

template <typename T>
T Get(const std::string& key, T fallback) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    Ready();
    auto it = s.values.find(key);
    if (it == s.values.end()) return fallback;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return fallback;  // stored as another type
}

void Set(const std::string& key, Value value) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    Ready();
    auto it = s.values.find(key);
    if (it != s.values.end() && it->second == value) return;  // the same record again costs no write
    s.values.insert_or_assign(key, std::move(value));
    s.dirty.insert(key);
}

}  // namespace

int Preferences::GetInt(const std::string& key, int defaultValue) {
    return Get<int>(key, defaultValue);
}
float Preferences::GetFloat(const std::string& key, float defaultValue) {
    return Get<float>(key, defaultValue);
}
std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) {
    return Get<std::string>(key, defaultValue);
}
void Preferences::SetInt(const std::string& key, int value) {
    Set(key, value);
}
void Preferences::SetFloat(const std::string& key, float value) {
    Set(key, value);
}
void Preferences::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}

bool Preferences::HasKey(const std::string& key) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    return Ready().values.count(key) > 0;
}

void Preferences::DeleteKey(const std::string& key) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    Ready();
    if (s.values.erase(key) > 0 || !s.clearAll) s.dirty.insert(key);
}

void Preferences::DeleteAll() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    Ready();
    s.values.clear();
    s.dirty.clear();
    s.clearAll = true;
}

bool Preferences::Save() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    Ready();
    if (s.dirty.empty() && !s.clearAll) return true;
    if (s.readOnly) {
        Debug::LogError("Preferences: not saved, " + s.path + " is open for reading only");
        return false;
    }
    auto cannotReopen = [&] {
        Debug::LogError("Preferences: not saved, " + s.path + " cannot be reopened (" + s.reason + ")");
        return false;
    };
    // A save from a destructor that runs after the exit hook: open, write, close again.
    const bool afterExit = s.exited && !s.db;
    int rc = SQLITE_OK;
    if (afterExit) {
        if (!Reopen(s)) return cannotReopen();
        rc = WriteChanges(s);
        CloseDb(s);
    } else {
        if (!s.db) {
            Debug::LogError("Preferences: not saved, " + s.path + " is not open (" + s.reason + ")");
            return false;
        }
        rc = WriteChanges(s);
        if (rc != SQLITE_OK && IsDamage(rc)) {
            // The file broke under us: keep it aside and write everything we hold into a fresh one.
            s.reason = "damaged while saving: " + s.saveError;
            CloseDb(s);
            if (!MoveAside(s) || !Reopen(s)) return cannotReopen();
            s.dirty.clear();
            for (auto& [key, value] : s.values) s.dirty.insert(key);
            s.clearAll = true;
            rc = WriteChanges(s);
        }
    }
    if (rc != SQLITE_OK) {
        Debug::LogError("Preferences: save to " + s.path + " failed: " + s.saveError);
        return false;
    }
    s.dirty.clear();
    s.clearAll = false;
#ifdef __EMSCRIPTEN__
    // The page copies the saved files to IndexedDB (the web shell's cartsSyncSaves).
    if (!afterExit) EM_ASM({ if (Module.cartsSyncSaves) Module.cartsSyncSaves(); });
#endif
    return true;
}

void Preferences::Open(const std::string& file) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    OpenLocked(s, file);
}

bool Preferences::OpenReadOnly(const std::string& file) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    Restart(s, file, true);
    if (TryOpenReadOnly(s) == OpenOutcome::Ok) return true;
    Debug::LogError("Preferences: cannot read " + s.path + " (" + s.reason + ")");
    return false;
}

void Preferences::Close() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    Forget(s);
    s.opened = false;
    s.readOnly = false;
    s.path.clear();
}

std::string Preferences::FilePath() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    return s.opened ? s.path : DefaultPath();
}

}  // namespace Engine
