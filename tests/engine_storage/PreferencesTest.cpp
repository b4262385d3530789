/*
 * Exercises the Preferences store against real SQLite files: typed values across a reopen, pending
 * changes, damaged or unusable files, and processes that are killed or exit. The store is one
 * static state for the whole process, so the fixture points the data path at a new folder, closes
 * the store, and lets the next access open the file there. A test that wants to see what reached
 * the disk has to Save and then Close, since an open store also answers with unsaved values. Two
 * disabled tests serve as child processes: a parent test runs this same binary again with the file
 * path in an environment variable, then judges the exit status and reopens the file.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"

namespace fs = std::filesystem;
using Engine::Preferences;

namespace {

// Gives every test its own folder under /tmp and a closed store, so neither files nor values held
// in memory pass from one test to the next.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/carts-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = root = tmpl;
        Engine::Application::SetPersistentDataPath(dir);
        // A store left open would keep using its old file. Closing it makes the next access open
        // prefs.sqlite3 in the new folder.
        Preferences::Close();
    }
    void TearDown() override {
        // Closed before the folder goes, so that no open connection is left on deleted files.
        Preferences::Close();
        // The error_code overload reports a failed removal here instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string File() const { return dir + "/prefs.sqlite3"; }
    // Lists the files in the current folder that the store has moved aside, recognised by their
    // name prefix. A write-ahead log moved along with its database is left out, so one damaged
    // database counts once.
    std::vector<std::string> DamagedFiles() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir)) {
            std::string name = e.path().filename().string();
            if (name.rfind("prefs.sqlite3.damaged-", 0) == 0 && name.find("-wal") == std::string::npos)
                out.push_back(e.path().string());
        }
        return out;
    }
    // Returns the raw bytes for before-and-after comparisons. A file that cannot be opened gives
    // an empty string.
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string root;  // removed after the test
    std::string dir;   // the profile folder now in use, inside root
};

TEST_F(PreferencesTest, ValuesSurviveReopenWithTheirTypes) {
    const std::string big(1 << 20, 'q');
    // The explicit length of 5 keeps the zero byte and what follows it. Without it the string
    // would end after "a".
    const std::string binary("a\0b\xff\n", 5);
    const std::vector<std::pair<std::string, int>> ints{{"zero", 0},
                                                        {"neg", -17},
                                                        {"min", std::numeric_limits<int>::min()},
                                                        {"max", std::numeric_limits<int>::max()}};
    // 1e-38f lies below the smallest normal float, about 1.18e-38, so this also covers a subnormal
    // value.
    const std::vector<std::pair<std::string, float>> floats{
        {"pi", 3.14159f}, {"tiny", 1e-38f}, {"negf", -0.5f}, {"inf", std::numeric_limits<float>::infinity()}};
    const std::vector<std::pair<std::string, std::string>> texts{{"empty", ""},
                                                                 {"unicode", "Привет, 🛒"},
                                                                 {"binary", binary},
                                                                 {"big", big},
                                                                 {"quote'; DROP TABLE prefs;--", "x"}};

    for (auto& [k, v] : ints) Preferences::SetInt(k, v);
    for (auto& [k, v] : floats) Preferences::SetFloat(k, v);
    for (auto& [k, v] : texts) Preferences::SetString(k, v);
    // NaN is unequal even to itself, so it cannot go through the comparison loops below and is
    // checked with isnan instead.
    Preferences::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(Preferences::Save());
    EXPECT_EQ(Preferences::FilePath(), File());
    // Drops the values in memory, so the reads below have to come from the file.
    Preferences::Close();

    // Opens lazily at the profile folder again.
    for (auto& [k, v] : ints) EXPECT_EQ(Preferences::GetInt(k, 99), v) << k;
    // None of the stored floats is 99, so a key that got lost shows up as a mismatch and cannot
    // pass by way of the default.
    for (auto& [k, v] : floats) EXPECT_EQ(Preferences::GetFloat(k, 99.0f), v) << k;
    for (auto& [k, v] : texts) EXPECT_EQ(Preferences::GetString(k, "default"), v) << k;
    EXPECT_TRUE(std::isnan(Preferences::GetFloat("nan", 1.0f)));
    EXPECT_TRUE(fs::exists(File()));
}

// A value is returned only through the getter of the type it was set with. Nothing is converted:
// the text "12" does not read as the int 12, nor the int 4 as 4.0f.
TEST_F(PreferencesTest, ReadingAsAnotherTypeGivesTheDefault) {
    Preferences::SetFloat("f", 2.5f);
    Preferences::SetInt("i", 4);
    Preferences::SetString("s", "12");
    // One key with the result expected from each getter. The fields equal to -1, -1.0f or "dflt"
    // are those where the getter falls back to its default.
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        std::string asText;
    };
    const std::vector<Case> cases{{"f", -1, 2.5f, "dflt"},
                                  {"i", 4, -1.0f, "dflt"},
                                  {"s", -1, -1.0f, "12"},
                                  {"missing", -1, -1.0f, "dflt"}};
    // The first pass reads the values just set, the second reads them back from the file after the
    // Save and Close at the end of the first. The types have to hold in both.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& c : cases) {
            EXPECT_EQ(Preferences::GetInt(c.key, -1), c.asInt) << c.key << " pass " << pass;
            EXPECT_EQ(Preferences::GetFloat(c.key, -1.0f), c.asFloat) << c.key << " pass " << pass;
            EXPECT_EQ(Preferences::GetString(c.key, "dflt"), c.asText) << c.key << " pass " << pass;
            // HasKey ignores the type: it is true for a key even where two of the three getters
            // return their default.
            EXPECT_EQ(Preferences::HasKey(c.key), std::string(c.key) != "missing");
        }
        ASSERT_TRUE(Preferences::Save());
        Preferences::Close();
    }
    // Setting another type replaces the entry.
    Preferences::SetString("f", "now text");
    EXPECT_EQ(Preferences::GetFloat("f", -1.0f), -1.0f);
    EXPECT_EQ(Preferences::GetString("f"), "now text");
}

// Changes stay pending until Save, and Close discards them without saving.
TEST_F(PreferencesTest, OnlySavedChangesReachTheFile) {
    Preferences::SetInt("kept", 1);
    ASSERT_TRUE(Preferences::Save());
    Preferences::SetInt("kept", 2);
    Preferences::SetInt("unsaved", 3);
    Preferences::DeleteAll();
    Preferences::Close();  // drops all three changes

    // The value 1 rules out both leaks: the second SetInt would have left 2, and DeleteAll would
    // have left no entry at all.
    EXPECT_EQ(Preferences::GetInt("kept"), 1);
    EXPECT_FALSE(Preferences::HasKey("unsaved"));
}

TEST_F(PreferencesTest, DeleteKeyAndDeleteAll) {
    for (const char* k : {"a", "b", "c"}) Preferences::SetString(k, k);
    ASSERT_TRUE(Preferences::Save());
    Preferences::DeleteKey("a");
    // Deleting a key that does not exist is harmless, and the Save below still succeeds.
    Preferences::DeleteKey("never-there");
    EXPECT_FALSE(Preferences::HasKey("a"));
    ASSERT_TRUE(Preferences::Save());
    Preferences::Close();
    // Asked again after the reopen, to show that the deletion reached the file and not just the
    // values in memory.
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_EQ(Preferences::GetString("b"), "b");

    // DeleteAll then new values in the same save: only the new ones remain.
    Preferences::DeleteAll();
    EXPECT_FALSE(Preferences::HasKey("b"));
    Preferences::SetInt("d", 4);
    // The file still holds "b" as text at this point. The save has to apply the deletion before
    // the new values, or the new "b" would be lost or the old one would stay.
    Preferences::SetInt("b", 5);
    ASSERT_TRUE(Preferences::Save());
    Preferences::Close();
    EXPECT_FALSE(Preferences::HasKey("c"));
    EXPECT_EQ(Preferences::GetInt("d"), 4);
    EXPECT_EQ(Preferences::GetInt("b"), 5);
    EXPECT_EQ(Preferences::GetString("b", "was int"), "was int");
}

// Writes a file that is not ours in some way; the store must move it aside and start over.
struct Damage {
    const char* name;
    // A plain function pointer, so both the Write functions below and a lambda without captures
    // can fill such a field.
    void (*make)(const std::string& file);
};

// The simplest damage: the file does not begin with the SQLite header, so SQLite itself rejects
// it.
void WriteText(const std::string& file) {
    std::ofstream(file, std::ios::binary) << "this is not a database\n";
}

// A sound SQLite database that has no prefs table, as if it belonged to another program.
void WriteForeignSchema(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE scores(name TEXT, points INT); INSERT INTO scores VALUES('x', 1);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The table name is right but the type column is missing, so looking for a table called prefs is
// not enough to accept a file.
void WriteWrongColumns(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE prefs(key TEXT, value);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Makes a file that still has a valid SQLite header but breaks once its table is read. The 400
// values of 200 bytes come to 80,000 bytes, which spreads the table over many pages and makes page
// 2 an inner part of a real tree.
void WriteCorruptPage(const std::string& file) {
    Preferences::Open(file);
    for (int i = 0; i < 400; ++i) Preferences::SetString("key" + std::to_string(i), std::string(200, 'v'));
    Preferences::Save();
    Preferences::Close();  // last connection: the WAL is checkpointed into the file
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char size[2] = {};
    f.seekg(16);  // the page size, big-endian
    f.read(reinterpret_cast<char*>(size), 2);
    // Pages are numbered from 1, so page 2 starts one page size into the file. Size bytes 0x10 and
    // 0x00, for example, give 16 << 8 | 0 = 4096.
    f.seekp(size[0] << 8 | size[1]);  // page 2: the table's root
    std::string junk(3000, '\xA5');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

TEST_F(PreferencesTest, DamagedFileIsMovedAsideAndAFreshOneStarted) {
    const std::vector<Damage> damages{{"text", WriteText},
                                      {"foreign schema", WriteForeignSchema},
                                      {"wrong columns", WriteWrongColumns},
                                      {"corrupt page", WriteCorruptPage}};
    for (auto& d : damages) {
        SCOPED_TRACE(d.name);
        // d refers to an element of the vector, so the pointer difference is its index. The four
        // cases get the folders 0 to 3, and a moved file from one case cannot be counted in the
        // next.
        dir = root + "/" + std::to_string(&d - damages.data());
        fs::create_directories(dir);
        Engine::Application::SetPersistentDataPath(dir);
        d.make(File());
        // Read before the store touches the file, since these bytes are what the moved file is
        // compared with.
        const std::string original = ReadAll(File());

        Engine::LogCapture log;
        // The corrupt-page file was written with a "key1", so false here also shows that nothing
        // is carried over from a file found damaged on opening.
        EXPECT_FALSE(Preferences::HasKey("key1"));  // opens lazily
        auto moved = DamagedFiles();
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_TRUE(ReadAll(moved[0]) == original) << "moved file differs from the damaged one";
        EXPECT_TRUE(log.Contains("moved to " + moved[0], Engine::LogLevel::Warning));

        Preferences::SetInt("fresh", 7);
        ASSERT_TRUE(Preferences::Save());
        Preferences::Close();
        EXPECT_EQ(Preferences::GetInt("fresh"), 7);
        // Still one: the reopened fresh file is accepted as sound and is not moved aside in its
        // turn.
        EXPECT_EQ(DamagedFiles().size(), 1u);
        Preferences::Close();
    }
    dir = root;
}

// Reading only (the save tool): a damaged file is refused with its reason and left exactly where and as it
// is; a sound one is read and never written.
TEST_F(PreferencesTest, ReadingOnlyRefusesADamagedFileAndTouchesNothing) {
    struct Case {
        const char* name;
        void (*make)(const std::string& file);
        const char* reason;  // empty: readable
    };
    // The first four cases pair a kind of damage with a piece of the error text it must produce.
    // The last one is a sound file, marked by its empty reason.
    const std::vector<Case> cases{
        {"text", WriteText, "not a database"},
        {"foreign schema", WriteForeignSchema, "not a preferences file"},
        {"wrong columns", WriteWrongColumns, "not a preferences file"},
        {"corrupt page", WriteCorruptPage, "malformed"},
        {"sound",
         [](const std::string& file) {
             Preferences::Open(file);
             Preferences::SetInt("kept", 5);
             Preferences::Save();
             Preferences::Close();
         },
         ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir = root + "/ro-" + std::to_string(&c - cases.data());
        fs::create_directories(dir);
        c.make(File());
        const std::string original = ReadAll(File());
        Engine::LogCapture log;
        // The expected result follows from the reason: an empty string begins with the terminating
        // zero, so only the sound case expects true.
        EXPECT_EQ(Preferences::OpenReadOnly(File()), *c.reason == '\0');
        if (*c.reason) {
            EXPECT_TRUE(log.Contains("cannot read " + File(), Engine::LogLevel::Error));
            EXPECT_TRUE(log.Contains(c.reason, Engine::LogLevel::Error));
        } else {
            EXPECT_EQ(Preferences::GetInt("kept"), 5);
            // Setting a value is allowed in this mode. It is Save that refuses, and the byte
            // comparison below shows that the file kept the old value.
            Preferences::SetInt("kept", 6);
            EXPECT_FALSE(Preferences::Save()) << "open for reading only";
        }
        Preferences::Close();
        EXPECT_TRUE(DamagedFiles().empty());
        EXPECT_TRUE(ReadAll(File()) == original) << "the file changed";
        // SQLite normally creates these two companions when it works on a database in WAL mode.
        // Reading alone must not leave them behind.
        EXPECT_FALSE(fs::exists(File() + "-wal") || fs::exists(File() + "-shm"));
    }
    dir = root;
}

// The file breaks while open (a disk fault, another program): the save that finds out keeps the broken file
// aside and writes everything held in memory into a fresh one.
TEST_F(PreferencesTest, DamageFoundWhileSavingKeepsEveryValue) {
    const int keys = 40;  // more than the page cache holds, so the save reads pages from the file
    auto key = [](int i) { return std::to_string(i) + "k"; };
    // 40 values of 100,000 bytes make about 4 MB.
    for (int i = 0; i < keys; ++i) Preferences::SetString(key(i), std::string(100000, 'a' + i % 26));
    ASSERT_TRUE(Preferences::Save());
    Preferences::Close();
    // Opened while the file is still sound, so the store has taken in every value before the
    // damage is done. Opening after it would take the path for files found damaged at the start.
    Preferences::Open(File());
    {
        std::fstream f(File(), std::ios::in | std::ios::out | std::ios::binary);
        std::string junk(fs::file_size(File()) - 100, '\x5a');
        // The first 100 bytes are the SQLite database header. It stays intact and the file keeps
        // its length, so only the page contents are broken.
        f.seekp(100);
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    Engine::LogCapture log;
    Preferences::SetString(key(0), "changed");
    // The save reports success although the file was broken, because the values end up in the
    // replacement.
    EXPECT_TRUE(Preferences::Save());
    auto moved = DamagedFiles();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(log.Contains("moved to " + moved[0], Engine::LogLevel::Warning));
    Preferences::Close();
    EXPECT_EQ(Preferences::GetString(key(0)), "changed");
    // Starts at 1 because key 0 now holds "changed".
    for (int i = 1; i < keys; ++i) EXPECT_EQ(Preferences::GetString(key(i)).size(), 100000u) << i;
}

// Both rounds move a file away from the same path in quick succession. If the second reused the
// first one's name, one damaged file would be overwritten and the count would be 1.
TEST_F(PreferencesTest, SecondDamageInTheSameSecondGetsItsOwnName) {
    for (int i = 0; i < 2; ++i) {
        WriteText(File());
        Preferences::Open(File());
        Preferences::Close();
    }
    EXPECT_EQ(DamagedFiles().size(), 2u);
}

TEST_F(PreferencesTest, UnusableLocationKeepsValuesInMemoryAndSaveSaysSo) {
    std::ofstream(dir + "/plain-file") << "x";
    fs::create_directories(dir + "/a-directory");
    // Two places where no database can be made: a path that is itself a directory, and a path that
    // runs through an ordinary file.
    for (const std::string& target : {dir + "/a-directory", dir + "/plain-file/prefs.sqlite3"}) {
        SCOPED_TRACE(target);
        Engine::LogCapture log;
        Preferences::Open(target);
        EXPECT_TRUE(log.Contains("cannot open " + target, Engine::LogLevel::Error));
        Preferences::SetInt("volume", 3);
        EXPECT_EQ(Preferences::GetInt("volume"), 3);
        EXPECT_FALSE(Preferences::Save());
        EXPECT_TRUE(log.Contains("not saved", Engine::LogLevel::Error));
        Preferences::Close();
    }
    // A location that cannot be opened is not a damaged file, so nothing may be moved aside.
    EXPECT_TRUE(DamagedFiles().empty());
}

TEST_F(PreferencesTest, UnreadableRowsAreSkippedNotFatal) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    // Three of the five rows cannot be used: "weird" has an unknown type, "wrong" claims int but
    // holds text, and "huge" exceeds the int maximum of 2147483647. The value column has no
    // declared type, so SQLite stores each value as given.
    sqlite3_exec(
        db,
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
        "INSERT INTO prefs VALUES('good', 'int', 5), ('weird', 'blob', x'00'), ('wrong', 'int', 'text'),"
        "('huge', 'int', 9999999999), ('name', 'text', 'Ann');",
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
    Engine::LogCapture log;
    EXPECT_EQ(Preferences::GetInt("good"), 5);
    EXPECT_EQ(Preferences::GetString("name"), "Ann");
    for (const char* k : {"weird", "wrong", "huge"}) EXPECT_FALSE(Preferences::HasKey(k)) << k;
    EXPECT_TRUE(log.Contains("skipped 3 unreadable entries", Engine::LogLevel::Warning));
    EXPECT_TRUE(DamagedFiles().empty());
    // A later save keeps working on the same file.
    Preferences::DeleteKey("wrong");
    Preferences::SetInt("good", 6);
    ASSERT_TRUE(Preferences::Save());
    Preferences::Close();
    Engine::LogCapture again;
    EXPECT_EQ(Preferences::GetInt("good"), 6);
    // The count falls from 3 to 2: DeleteKey("wrong") removed the row from the file even though
    // HasKey had reported no such key. The other two bad rows were left in place.
    EXPECT_TRUE(again.Contains("skipped 2 unreadable entries", Engine::LogLevel::Warning));
}

// ---- The kill test: a child saves in a tight loop and is killed at random moments. ----

constexpr const char* kKillFileEnv = "CARTS_PREFS_KILL_FILE";
constexpr int kStartedFd = 3;  // the child reports its first save here

// Builds a text that can be recomputed from the counter, so a reader can tell whether both come
// from the same save. The length changes with n: 7 gives "7:" and 60,000 letters, 10 gives just
// "10:". Saves therefore differ in how much they write.
std::string Mirror(int n) {
    return std::to_string(n) + ":" + std::string(static_cast<size_t>(n % 5) * 30000, 'm');
}

// Run only by KillTest below, in a child process.
TEST(PreferencesKillChild, DISABLED_SaveForever) {
    const char* file = std::getenv(kKillFileEnv);
    // Without the variable there is no file to work on, for example when someone runs all disabled
    // tests by hand.
    if (!file) GTEST_SKIP();
    Engine::Debug::SetStderrEnabled(false);
    Preferences::Open(file);
    // Continues from the last saved number, so the counter keeps growing over the parent's rounds
    // and a lost save shows as a step back.
    int n = Preferences::GetInt("counter");
    bool reported = false;
    // A limit for the case that nobody kills this process.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        ++n;
        Preferences::SetInt("counter", n);
        Preferences::SetString("mirror", Mirror(n));
        Preferences::SetFloat("half", static_cast<float>(n) / 2);
        // Ties the presence of a key to the counter: "odd" exists exactly when n is not divisible
        // by 3. The parent can thus check deletions as well as writes for belonging to the same
        // save.
        if (n % 3 == 0) {
            Preferences::DeleteKey("odd");
        } else {
            Preferences::SetInt("odd", n);
        }
        Preferences::Save();
        // Comes after Save, so the byte tells the parent that at least one save has finished.
        if (n % 1000 == 1 || !reported) {
            reported = true;
            [[maybe_unused]] auto written = write(kStartedFd, "s", 1);
        }
    }
}

// Each round starts a child, waits for its first save, kills it after a random delay and opens the
// file it left. All the keys must belong to one and the same save, and the counter may not fall
// below that of the round before.
TEST_F(PreferencesTest, KillAtAnyMomentLeavesTheLastSaveReadable) {
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string env = std::string(kKillFileEnv) + "=" + File();
    // The environment and arguments are complete before the fork, so the child has nothing left to
    // allocate before execve.
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) envs.emplace_back(*e);
    envs.push_back(env);
    std::vector<char*> envp;
    // These pointers lead into the strings of envs, which must not grow or change from here on.
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string a0 = exe, a1 = "--gtest_also_run_disabled_tests",
                a2 = "--gtest_filter=PreferencesKillChild.DISABLED_SaveForever";
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};

    const unsigned seed = std::random_device{}();
    // Prints the seed with any failure, so the same delays can be produced again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 30000);
    int last = 0;
    for (int round = 0; round < 8; ++round) {
        // The store must be closed before the fork, because an SQLite connection may not be
        // carried into a child process.
        Preferences::Close();
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Ends the child if this process dies first. The setting survives execve.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            dup2(started[1], kStartedFd);
            execve(exe.c_str(), argv, envp.data());
            // Reached only if execve failed. _exit leaves out the exit handlers and buffered
            // output copied from the parent.
            _exit(127);
        }
        // With the parent's copy closed, a child that ends early hangs up the pipe and wakes the
        // poll at once. The WIFSIGNALED check below tells that case from a real report.
        close(started[1]);
        // Kill it while it saves, not while it starts up.
        pollfd wait{started[0], POLLIN, 0};
        const bool saving = poll(&wait, 1, 10000) == 1;
        if (saving) std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(pid, SIGKILL);
        close(started[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Checked after the kill and the waitpid, so a failure here leaves no child running.
        ASSERT_TRUE(saving) << "the child never saved";
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;

        Engine::LogCapture log;
        Preferences::Open(File());
        // No warning means that the file was neither moved aside nor had rows skipped. The message
        // is built only on failure, so index 0 is not used on an empty list.
        EXPECT_TRUE(log.Texts(Engine::LogLevel::Warning).empty()) << log.Texts(Engine::LogLevel::Warning)[0];
        const int n = Preferences::GetInt("counter", 0);
        EXPECT_GE(n, last) << "round " << round;
        if (n > 0) {
            // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts, up to 120,000
            // letters each.
            EXPECT_TRUE(Preferences::GetString("mirror") == Mirror(n)) << "mirror torn in round " << round;
            EXPECT_EQ(Preferences::GetFloat("half"), static_cast<float>(n) / 2);
            EXPECT_EQ(Preferences::HasKey("odd"), n % 3 != 0);
            if (n % 3 != 0) {
                EXPECT_EQ(Preferences::GetInt("odd"), n);
            }
        }
        last = n;
    }
    EXPECT_TRUE(DamagedFiles().empty());
    EXPECT_GT(last, 8) << "the child hardly saved anything";
}

}  // namespace

constexpr const char* kExitFileEnv = "CARTS_PREFS_EXIT_FILE";

// Run only by the clean-exit test below, in a fresh child process: saves, then exits; a handler that runs
// after the store's own exit hook (registered before the store opened) saves once more.
TEST(PreferencesExitChild, DISABLED_SaveAndExit) {
    const char* file = std::getenv(kExitFileEnv);
    if (!file) GTEST_SKIP();
    Engine::Debug::SetStderrEnabled(false);
    std::atexit([] {
        Preferences::SetString("late", "saved after the exit hook");
        // The handler reports through the exit status, and std::_Exit ends the process without
        // running further handlers. Status 3 stands for a failed late save, 2 for a failed earlier
        // one.
        std::_Exit(Preferences::Save() ? 0 : 3);
    });
    Preferences::Open(file);
    Preferences::SetInt("counter", 42);
    Preferences::SetString("big", std::string(200000, 'b'));
    if (!Preferences::Save()) std::_Exit(2);
    Preferences::SetInt("counter", 43);
    if (!Preferences::Save()) std::_Exit(2);
    std::exit(0);
}

// After a normal exit the folder must hold the database alone, with the last value of every save
// in it, including the one made while the process was already shutting down.
TEST_F(PreferencesTest, ACleanExitLeavesOnlyTheDatabaseWithEverySave) {
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Set after the fork, so the variable exists in the child alone.
        setenv(kExitFileEnv, File().c_str(), 1);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        execl(exe.c_str(), exe.c_str(), "--gtest_also_run_disabled_tests",
              "--gtest_filter=PreferencesExitChild.DISABLED_SaveAndExit", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::vector<std::string> names;
    // Listed before this process opens the file, since its own connection could create companion
    // files.
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"prefs.sqlite3"}) << "no -wal or -shm beside it";
    Preferences::Open(File());
    EXPECT_EQ(Preferences::GetInt("counter"), 43);
    EXPECT_EQ(Preferences::GetString("big"), std::string(200000, 'b'));
    EXPECT_EQ(Preferences::GetString("late"), "saved after the exit hook");
}
