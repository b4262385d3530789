// Two-way checks against the reference implementation of the record format (Mono's BinaryFormatter).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/persistence/Crypto.h"
#include "core/persistence/Nrbf.h"
#include "core/persistence/RecordText.h"
#include "support/Paths.h"

using namespace Data;
namespace fs = std::filesystem;

namespace {

// The status stays -1 unless the command ran and exited by itself; callers print err when it is
// not 0.
struct PeerResult {
    int status = -1;
    std::string out, err;
};

// Binary mode keeps line ends as they are. A file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The test process's own scratch folder, removed when the process ends (each run of the suite left two).
fs::path Work() {
    // The static is built on the first call and destroyed at normal process exit, so every caller
    // shares one folder.
    static const struct Folder {
        fs::path dir;
        Folder() {
            // A writable array, because mkdtemp replaces the X characters in place.
            char tmpl[] = "/tmp/carts-peer-XXXXXX";
            if (const char* made = mkdtemp(tmpl)) dir = made;
        }
        ~Folder() {
            // Takes the error_code overload so that a failed clean-up is not thrown out of a
            // destructor.
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } folder;
    return folder.dir;
}

PeerResult Shell(const std::string& command, const std::string& input) {
    // Numbers the runs, so that one call never overwrites the input or output files of an earlier
    // one.
    static int n = 0;
    fs::path base = Work() / ("run" + std::to_string(++n));
    { std::ofstream(base.string() + ".in", std::ios::binary) << input; }
    // The input stream above is a temporary, so the file is flushed and closed before the shell
    // opens it. The paths are quoted; the command itself is passed on as it is.
    std::string cmd = command + " < '" + base.string() + ".in' > '" + base.string() + ".out' 2> '" +
                      base.string() + ".err'";
    PeerResult r;
    int raw = std::system(cmd.c_str());
    // Only a normal exit has an exit code; a shell ended by a signal is reported as -1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(base.string() + ".out");
    r.err = Slurp(base.string() + ".err");
    return r;
}

// Builds the peer once per test process (into the build tree, atomically, since tests run in parallel).
const std::string& Peer() {
    static std::string exe = [] {
        fs::path source = fs::path(TestSupport::SourceDir) / "tests/peers/nrbf/NrbfPeer.cs";
        fs::path out = fs::path(TestSupport::BinaryDir) / "peers" / "NrbfPeer.exe";
        std::error_code ec;
        fs::create_directories(out.parent_path(), ec);
        // Rebuilds when the program is missing or older than its source; otherwise a build left by
        // an earlier run is reused.
        if (!fs::exists(out) || fs::last_write_time(out) < fs::last_write_time(source)) {
            // Named after this process's own work folder: under node every process has the same pid.
            fs::path tmp = out.parent_path() / ("NrbfPeer." + Work().filename().string() + ".exe");
            PeerResult r = Shell("mcs -nologo -out:'" + tmp.string() + "' '" + source.string() + "'", "");
            // The leading "!" marks a failure in place of a path. PeerRun looks for it and hands
            // the text on as err, so the tests that need the peer fail with this message.
            if (r.status != 0) return std::string("!mcs failed (install mono-devel): " + r.out + r.err);
            // The temporary file lies in the same folder, so the rename swaps it in as one step
            // and a parallel test never starts a half-written program.
            fs::rename(tmp, out, ec);
        }
        return out.string();
    }();
    return exe;
}

// The arguments go in unquoted, so "write --share" reaches the peer as two.
PeerResult PeerRun(const std::string& args, const std::string& input) {
    if (Peer().starts_with("!")) return PeerResult{-1, "", Peer()};
    return Shell("mono '" + Peer() + "' " + args, input);
}

// Lines with floats compared by value (the two sides may choose different round-trip digits).
void ExpectSameLines(const std::string& ours, const std::string& theirs) {
    std::istringstream a(ours), b(theirs);
    std::string la, lb;
    int n = 0;
    while (std::getline(a, la)) {
        // ASSERT leaves only this helper; the calling test carries on after it.
        ASSERT_TRUE(std::getline(b, lb)) << "peer has fewer lines; ours: " << la;
        ++n;
        // Both lines must be floats to be compared by value. If only one is, the exact comparison
        // below reports the different type.
        if (la.find("\tSystem.Single\t") != std::string::npos &&
            lb.find("\tSystem.Single\t") != std::string::npos) {
            auto ea = RecordText::ParseLine(la), eb = RecordText::ParseLine(lb);
            EXPECT_EQ(ea.first, eb.first);
            float fa = std::get<float>(ea.second), fb = std::get<float>(eb.second);
            // NaN is unequal to itself, so the second half accepts NaN on both sides.
            EXPECT_TRUE(fa == fb || (fa != fa && fb != fb)) << la << " vs " << lb;
        } else {
            EXPECT_EQ(la, lb) << "line " << n;
        }
    }
    EXPECT_FALSE(std::getline(b, lb)) << "peer has more lines: " << lb;
}

// Chosen for the edges: the smallest Int32, the largest Int64, the smallest positive float
// (1e-45), an infinity, escaped and non-ASCII text, and empty text, empty bytes and null as three
// distinct things.
const char* kEveryType =
    "int\tSystem.Int32\t-2147483648\n"
    "long\tSystem.Int64\t9223372036854775807\n"
    "float\tSystem.Single\t0.1\n"
    "tiny\tSystem.Single\t1e-45\n"
    "inf\tSystem.Single\t-Infinity\n"
    "text\tSystem.String\tline\\none\\ttab \\\\ \xc3\xa9\xe2\x82\xac\n"
    "empty\tSystem.String\t\n"
    "bytes\tSystem.Byte[]\t00ff10\n"
    "nobytes\tSystem.Byte[]\t\n"
    "nothing\tnull\t\n";

TEST(Peer, ReadsWhatOurWriterMakes) {
    std::string hex = RecordText::Encode(kEveryType);
    PeerResult r = PeerRun("read", hex);
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectSameLines(RecordText::Decode(hex), r.out);
    // Sizes across the bucket table: the peer must see every entry, not an empty dictionary.
    for (int count : {0, 1, 4, 18, 90, 198, 432}) {
        std::string lines;
        for (int i = 0; i < count; ++i)
            lines += "key" + std::to_string(i) + "\tSystem.Int32\t" + std::to_string(i) + "\n";
        std::string h = RecordText::Encode(lines);
        PeerResult p = PeerRun("read", h);
        ASSERT_EQ(p.status, 0) << p.err;
        EXPECT_EQ(p.out, RecordText::Decode(h)) << count;
        // Without shared texts the reference writer makes the very same bytes.
        PeerResult w = PeerRun("write", lines);
        ASSERT_EQ(w.status, 0) << w.err;
        // The peer ends its output with a line break, which our hex text does not have.
        EXPECT_EQ(w.out, h + "\n") << count;
    }
    for (const char* lone : {"\tSystem.Int32\t7", "\tSystem.Int64\t-7", "\tSystem.Single\t2.5",
                             "\tSystem.String\tx\\ty", "\tSystem.Byte[]\t0a0b"}) {
        // The lines begin with a tab, so the parsed key is empty and only the value is written to
        // the stream.
        auto e = RecordText::ParseLine(lone);
        PeerResult p = PeerRun("read", Crypto::ConvertToHex(Nrbf::WriteValue(e.second)));
        ASSERT_EQ(p.status, 0) << p.err;
        EXPECT_EQ(p.out, std::string(lone) + "\n");
    }
}

TEST(Peer, OurReaderReadsWhatThePeerWrites) {
    // The extra entry repeats the content of "text" under a second key, giving the peer a text it
    // can share.
    PeerResult w =
        PeerRun("write --share", std::string(kEveryType) +
                                     "again\tSystem.String\tline\\none\\ttab \\\\ \xc3\xa9\xe2\x82\xac\n");
    ASSERT_EQ(w.status, 0) << w.err;
    // The peer reads its own stream back, and that result is what our reader has to agree with.
    PeerResult r = PeerRun("read", w.out);
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectSameLines(RecordText::Decode(w.out), r.out);

    for (const char* mode : {"sample", "empty"}) {
        PeerResult s = PeerRun(mode, "");
        ASSERT_EQ(s.status, 0) << s.err;
        PeerResult back = PeerRun("read", s.out);
        ASSERT_EQ(back.status, 0) << back.err;
        ExpectSameLines(RecordText::Decode(s.out), back.out);
    }
    PeerResult s = PeerRun("sample", "");
    // Comparing two outputs would also pass if both lacked this entry, so one known line is
    // checked literally.
    EXPECT_NE(RecordText::Decode(s.out).find("x\tSystem.String\tshared text\n"), std::string::npos);

    for (const char* lone : {"k\tSystem.Int32\t-1", "k\tSystem.Int64\t5", "k\tSystem.Single\t-0.5",
                             "k\tSystem.String\t\\\\", "k\tSystem.Byte[]\t"}) {
        PeerResult v = PeerRun("write-value", lone);
        ASSERT_EQ(v.status, 0) << v.err;
        std::string expected(lone);
        expected.erase(0, 1);  // a lone value prints with an empty key
        EXPECT_EQ(RecordText::Decode(v.out), expected + "\n");
    }
}

}  // namespace
