// The carts-save command line tool, run as the player would run it.
#include <sys/wait.h>

#include <functional>
#include <map>

#include "Support.h"
#include "core/persistence/RecordText.h"
#include "core/persistence/UserInfo.h"
#include "support/Paths.h"

using namespace Data;
using SaveTest::StoreTest;
namespace fs = std::filesystem;

namespace {

// What one run of the tool left behind. A status of -1 means the tool was not found or did not end
// by a normal exit, so it cannot be taken for the 0 or 1 the tests expect.
struct Result {
    int status = -1;
    std::string out, err;
};

// Runs the tool as a separate process through the shell, so a test sees its exit status, its
// output and the files it leaves. Profiles are prepared in the test process with the save classes,
// and Restart comes between such a save and the next tool run.
class SaveToolTest : public StoreTest {
protected:
    // The args text goes into the command as it stands, so callers quote paths themselves. Each
    // run gets its own numbered files, such as tool1.in, tool1.out and tool1.err; Snapshot relies
    // on the "tool" prefix to leave them out.
    Result Tool(const std::string& args, const std::string& input = "") {
        std::string tool = std::string(TestSupport::BinaryDir) + "/app/carts-save";
        if (!fs::exists(tool)) return Result{-1, "", "carts-save is not built: " + tool};
        std::string base = dir + "/tool" + std::to_string(++runs);
        { std::ofstream(base + ".in", std::ios::binary) << input; }
        std::string cmd =
            "'" + tool + "' " + args + " < '" + base + ".in' > '" + base + ".out' 2> '" + base + ".err'";
        // std::system returns a wait status, not the exit code: on Linux an exit with 1 comes back
        // as 256, which WEXITSTATUS turns into 1. The macro has a meaning only when WIFEXITED
        // holds.
        int raw = std::system(cmd.c_str());
        return Result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, SaveTest::ReadFile(base + ".out"),
                      SaveTest::ReadFile(base + ".err")};
    }
    int runs = 0;
};

TEST_F(SaveToolTest, RecordLinesRoundTrip) {
    // The doubled backslashes are C++ escapes: the tool receives a backslash and a "t" inside the
    // key, which keeps it apart from the real tabs between key, type and value.
    const std::string lines =
        "z\tSystem.Int64\t-1\n"
        "a\\tkey\tSystem.String\tback\\\\slash\\r\\n\n"
        "f\tSystem.Single\t0.3\n"
        "b\tSystem.Byte[]\t00ff\n"
        "i\tSystem.Int32\t2147483647\n";
    Result enc = Tool("record-encode", lines);
    ASSERT_EQ(enc.status, 0) << enc.err;
    EXPECT_EQ(enc.out, RecordText::Encode(lines) + "\n");
    Result dec = Tool("record-decode", enc.out);
    ASSERT_EQ(dec.status, 0) << dec.err;
    // Decoding sorts by key: the lines went in starting with z, a, f, b, i and come back as a, b,
    // f, i, z.
    EXPECT_EQ(dec.out,
              "a\\tkey\tSystem.String\tback\\\\slash\\r\\n\nb\tSystem.Byte[]\t00ff\nf\tSystem.Single\t0.3\n"
              "i\tSystem.Int32\t2147483647\nz\tSystem.Int64\t-1\n");
    // A lone value has no key, so its line starts with an empty first field.
    Result lone = Tool("record-decode", Crypto::ConvertToHex(Crypto::SerializeToBytes(std::string("x"))));
    EXPECT_EQ(lone.out, "\tSystem.String\tx\n");
}

TEST_F(SaveToolTest, MalformedInputGetsOneLineAndStatusOne) {
    std::string valid = RecordText::Encode("k\tSystem.Int32\t1\n");
    struct Case {
        const char* command;
        std::string input;
    };
    // The inputs fail at different stages. Cutting valid at 40 leaves an even number of hex
    // digits, so that case passes the hex check and fails as a truncated record. ABCD is refused
    // because byte values must be in lower case.
    for (const Case& c :
         {Case{"record-decode", "abc"}, Case{"record-decode", "ZZ"},
          Case{"record-decode", valid.substr(0, 40)}, Case{"record-decode", "7b7d"},
          Case{"record-encode", "k\tSystem.Int32\tseven\n"}, Case{"record-encode", "no tabs here\n"},
          Case{"record-encode", "k\tSystem.Decimal\t1\n"},
          Case{"record-encode", "k\tSystem.Byte[]\tABCD\n"}}) {
        Result r = Tool(c.command, c.input);
        EXPECT_EQ(r.status, 1) << c.command << " " << c.input;
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_EQ(Tool("unknown").status, 1);
}

TEST_F(SaveToolTest, ExportImportAndShowTheProfile) {
    {
        UserInfo user;
        user.LoadLocal();
        user.Wallet->Set(MoneyType::Coins, 777);
        ASSERT_TRUE(user.SaveLocal());
    }
    Restart();
    const std::string profile = " --profile-dir '" + dir + "'";
    Result exp = Tool("export '" + dir + "/backup.txt'" + profile);
    ASSERT_EQ(exp.status, 0) << exp.err;
    {
        UserInfo user;
        user.LoadLocal();
        // The saved coins must differ from the 777 in the backup, or the check after the import
        // would pass even if nothing had been imported.
        user.Wallet->Set(MoneyType::Coins, 5);
        ASSERT_TRUE(user.SaveLocal());
    }
    Restart();
    { std::ofstream(dir + "/junk.txt") << "0011zz"; }
    Result bad = Tool("import '" + dir + "/junk.txt'" + profile);
    EXPECT_EQ(bad.status, 1);
    Result imp = Tool("import '" + dir + "/backup.txt'" + profile);
    ASSERT_EQ(imp.status, 0) << imp.err;
    Result show = Tool("show" + profile);
    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_NE(show.out.find("wallet\t{\"values\":[777.0,0.0,0.0,0.0]}\n"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("main\t{\"Name\":\"Player#"), std::string::npos);
    // The record replaced by the import is kept next to the profile.
    int kept = 0;
    for (auto& e : fs::directory_iterator(dir))
        kept += e.path().filename().string().find("before-import") != std::string::npos;
    // Exactly one copy: the refused junk import must not leave one, and the good import must.
    EXPECT_EQ(kept, 1);
}

// Every file of the profile folder and its bytes (the tool's own stdin/stdout files left out).
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    // rfind with position 0 can match only at the start of the name, so this is a prefix test.
    // Comparing two of these maps catches added, removed and changed files alike.
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind("tool", 0) != 0)
            files[e.path().filename().string()] = SaveTest::ReadFile(e.path());
    return files;
}

// An inspector reads only: whatever it finds, it writes nothing into the profile, and a folder without a
// profile is said plainly, never shown as a fresh one.
TEST_F(SaveToolTest, ShowReadsOnlyAndSaysWhenThereIsNoProfile) {
    const std::string missing = dir + "/no/such/folder";
    Result none = Tool("show --profile-dir '" + missing + "'");
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(none.out.empty()) << none.out;
    EXPECT_NE(none.err.find("there is no profile folder " + missing), std::string::npos) << none.err;
    // Looks at the topmost missing folder, so creating even a part of the path would fail the
    // test.
    EXPECT_FALSE(fs::exists(dir + "/no"));
    Result exported = Tool("export '" + dir + "/x.txt' --profile-dir '" + missing + "'");
    EXPECT_EQ(exported.status, 1);
    EXPECT_FALSE(fs::exists(dir + "/no"));

    const std::string empty = dir + "/empty";
    fs::create_directories(empty);
    Result bare = Tool("show --profile-dir '" + empty + "'");
    EXPECT_EQ(bare.status, 1);
    EXPECT_NE(bare.err.find("there is no profile in " + empty), std::string::npos) << bare.err;
    EXPECT_TRUE(fs::is_empty(empty));

    // A good profile, one whose record is damaged, one saved with another key.
    {
        UserInfo user;
        user.LoadLocal();
        user.Wallet->Set(MoneyType::Coins, 321);
        ASSERT_TRUE(user.SaveLocal());
    }
    Restart();
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int status;
        const char* says;
    };
    // The order matters: the damaged record stays on disk, so that case has to come last, while
    // the key is changed only in the environment and can be undone.
    const Case cases[] = {
        {"good", [] {}, 0, ""},
        {"other key",
         [] { setenv("CARTS_SAVE_B_KEY", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff", 1); },
         1, "these sections cannot be read (another save key, or damaged): main, stats, wallet"},
        {"damaged record",
         [this] {
             Engine::Preferences::Open((fs::path(dir) / "prefs.sqlite3").string());
             Engine::Preferences::SetString(SavePrefs::Settings().StoreKey, "0001zz");
             // ASSERT_TRUE returns from the enclosing function, which must return void. Here that
             // is the lambda, so a failure does not stop the test body itself.
             ASSERT_TRUE(Engine::Preferences::Save());
             Restart();
         },
         1, "the saved record cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preparation may change the profile files, so it has to run before the snapshot is taken.
        c.prepare();
        const auto before = Snapshot(dir);
        // The second run shows that the first left nothing behind that changes the answer.
        for (int run = 0; run < 2; ++run) {
            Result show = Tool("show --profile-dir '" + dir + "'");
            EXPECT_EQ(show.status, c.status) << show.err;
            EXPECT_NE(show.err.find(c.says), std::string::npos) << show.err;
            if (c.status == 0) {
                EXPECT_NE(show.out.find("wallet\t{\"values\":[321.0,"), std::string::npos) << show.out;
            }
        }
        EXPECT_EQ(Snapshot(dir), before) << "the inspector wrote into the profile";
        // The tool inherits this process's environment, so the key must be removed before the next
        // case runs.
        unsetenv("CARTS_SAVE_B_KEY");
    }
}

}  // namespace
