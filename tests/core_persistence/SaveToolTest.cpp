// The carts-save command line tool, run as the player would run it.
#include <sys/wait.h>

#include "Support.h"
#include "core/persistence/RecordText.h"
#include "core/persistence/UserInfo.h"

using namespace Data;
using SaveTest::StoreTest;
namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string out, err;
};

class SaveToolTest : public StoreTest {
protected:
    Result Tool(const std::string& args, const std::string& input = "") {
        std::string tool = std::string(CARTS_BINARY_DIR) + "/app/carts-save";
        if (!fs::exists(tool)) return Result{-1, "", "carts-save is not built: " + tool};
        std::string base = dir + "/tool" + std::to_string(++runs);
        { std::ofstream(base + ".in", std::ios::binary) << input; }
        std::string cmd =
            "'" + tool + "' " + args + " < '" + base + ".in' > '" + base + ".out' 2> '" + base + ".err'";
        int raw = std::system(cmd.c_str());
        return Result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, SaveTest::ReadFile(base + ".out"),
                      SaveTest::ReadFile(base + ".err")};
    }
    int runs = 0;
};

TEST_F(SaveToolTest, RecordLinesRoundTrip) {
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
    EXPECT_EQ(dec.out,
              "a\\tkey\tSystem.String\tback\\\\slash\\r\\n\nb\tSystem.Byte[]\t00ff\nf\tSystem.Single\t0.3\n"
              "i\tSystem.Int32\t2147483647\nz\tSystem.Int64\t-1\n");
    Result lone = Tool("record-decode", Crypto::ConvertToHex(Crypto::SerializeToBytes(std::string("x"))));
    EXPECT_EQ(lone.out, "\tSystem.String\tx\n");
}

TEST_F(SaveToolTest, MalformedInputGetsOneLineAndStatusOne) {
    std::string valid = RecordText::Encode("k\tSystem.Int32\t1\n");
    struct Case {
        const char* command;
        std::string input;
    };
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
    EXPECT_EQ(kept, 1);
}

}  // namespace
