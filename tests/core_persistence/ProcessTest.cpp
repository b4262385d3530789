// Saves made by another process: a clean restart, and a child killed at random moments of a save loop.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "Support.h"
#include "core/persistence/UserInfo.h"

using namespace Data;
using SaveTest::StoreTest;

namespace {

using ProcessTest = StoreTest;

// Runs `body` in a child process that writes its lines to the returned pipe end.
pid_t Child(int& readEnd, const std::function<void(int)>& body) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    Engine::Preferences::Close();
    SavePrefs::Reset();
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Engine::Debug::SetStderrEnabled(false);
        body(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    readEnd = fds[0];
    return pid;
}

void Send(int fd, const std::string& line) {
    std::string s = line + "\n";
    if (write(fd, s.data(), s.size()) < 0) _exit(3);
}

std::string ReadAllFrom(int fd) {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return out;
}

TEST_F(ProcessTest, ProfileWrittenByOneProcessLoadsInTheNext) {
    int fd = -1;
    pid_t pid = Child(fd, [](int out) {
        UserInfo user;
        user.LoadLocal();
        user.Main->Name = "Shopkeeper";
        user.Statistics->Add(ParamType::CustomersServiced, 77);
        user.Statistics->AddServiced("department_bread", 70);
        user.Wallet->Set(MoneyType::Hard, 12.5);
        user.Keys->AddKey("k");
        user.Worlds->CurrentWorldsState()->BuyBuilding(SaveTest::Building("department_bread").get());
        user.Worlds->CurrentWorldsState()->BuyUpgrade(SaveTest::Building("department_bread").get(), 2);
        user.Bonuses->AddTalent("t");
        user.Bonuses->AddBuff("b", 300);
        user.Quests->SetCurrentQuest(3);
        user.Quests->CompleteQuest();
        user.Quests->SetCurrentQuest(5);
        if (!user.SaveLocal()) _exit(2);
        for (auto* s : user.Infos) Send(out, s->SerializedData());
    });
    ASSERT_GT(pid, 0);
    std::string expected = ReadAllFrom(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    UserInfo user;
    user.LoadLocal();
    std::string loaded;
    for (auto* s : user.Infos) loaded += s->SerializedData() + "\n";
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(user.Wallet->Get(MoneyType::Hard), 12.5);
}

// Reads up to and including the first line (the child's first confirmed save).
std::string ReadFirstLineFrom(int fd) {
    std::string out;
    char c;
    while (read(fd, &c, 1) == 1) {
        out += c;
        if (c == '\n') break;
    }
    return out;
}

TEST_F(ProcessTest, KillDuringSaveLoopNeverLeavesAnUnreadableProfile) {
    double before = 0;  // what the profile held when the round began
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        int fd = -1;
        pid_t pid = Child(fd, [](int out) {
            UserInfo user;
            user.LoadLocal();
            // Enough data that a save takes a while: many buildings, counters, quests.
            auto row = user.Worlds->CurrentWorldsState();
            for (int i = 0; i < 100; ++i)
                row->BuyBuilding(
                    std::make_shared<Data::BuildingInfo>("department_" + std::to_string(i)).get());
            for (int i = 0; i < 500; ++i) {
                user.Quests->SetCurrentQuest(i);
                user.Quests->CompleteQuest();
            }
            for (int i = 1;; ++i) {
                user.Wallet->Set(MoneyType::Coins, i);
                if (!user.SaveLocal()) _exit(2);
                Send(out, std::to_string(i));
            }
        });
        ASSERT_GT(pid, 0);
        // The first round is killed at once, most likely before its first save; the others once a save has
        // landed, so a slow machine still kills them in the middle of the loop.
        std::string saved = round == 0 ? std::string() : ReadFirstLineFrom(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(round == 0 ? 0 : 10 + 37 * round));
        kill(pid, SIGKILL);
        saved += ReadAllFrom(fd);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;

        long confirmed = 0;
        if (auto last = saved.rfind('\n', saved.size() >= 2 ? saved.size() - 2 : 0); !saved.empty())
            confirmed = std::stol(saved.substr(last == std::string::npos ? 0 : last + 1));
        Engine::LogCapture log;
        UserInfo user;
        user.LoadLocal();
        EXPECT_TRUE(SavePrefs::DamagedCopy().empty());
        EXPECT_TRUE(log.Texts(Engine::LogLevel::Warning).empty())
            << log.Texts(Engine::LogLevel::Warning).front();
        double coins = user.Wallet->Get(MoneyType::Coins);
        // The last confirmed save, or the one in flight when the kill came; killed before its first save, the
        // profile is what the round began with.
        EXPECT_TRUE(coins == confirmed || coins == confirmed + 1 || (confirmed == 0 && coins == before))
            << coins << " vs " << confirmed << " (the round began with " << before << ")";
        if (round > 0) {
            EXPECT_GT(confirmed, 0);
        }
        if (confirmed > 0) {
            EXPECT_EQ(user.Quests->CompletedQuestsCount(), 500);
        }
        before = coins;
        Engine::Preferences::Close();
        SavePrefs::Reset();
    }
}

}  // namespace
