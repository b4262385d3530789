// Save and load of a large profile: 100 buildings, 500 completed quests, 50 talents and 50 buffs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/persistence/Nrbf.h"
#include "core/persistence/SavePrefs.h"
#include "core/persistence/UserInfo.h"
#include "data/catalog/BuildingInfo.h"
#include "data/catalog/World.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"

namespace {

// Times saving and loading a big user profile, and the binary dictionary format on its own.
// Profile gives a case its own data folder and a one-world catalogue, and Fill then loads a user
// with progress through the ordinary game calls. The save case keeps one user alive and saves it
// repeatedly, while the load case saves once and rebuilds a user from storage in each pass. The
// catalogue and the data path are process-wide, so Profile has to be constructed before the user.
struct Profile {
    std::filesystem::path dir;
    Profile() {
        char tmpl[] = "/tmp/carts-bench-save-XXXXXX";
        dir = mkdtemp(tmpl);
        Engine::Debug::SetStderrLevel(Engine::LogLevel::Error);
        Engine::Application::SetPersistentDataPath(dir.string());
        auto worlds = std::make_shared<Data::Worlds>();
        worlds->worlds.push_back(std::make_shared<Data::World>("World1"));
        Data::Worlds::SetInstance(worlds);
    }
    ~Profile() {
        Engine::Preferences::Close();
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void Fill(Data::UserInfo& u) {
    auto row = u.Worlds->CurrentWorldsState();
    for (int i = 0; i < 100; ++i) {
        Data::BuildingInfo b("department_" + std::to_string(i));
        // Four upgrade slots must exist before the loop below addresses them by k from 0 to 3.
        b.Upgrades.resize(4);
        row->BuyBuilding(&b);
        // Levels vary with i: department_10 gets 10 % 7 = 3 purchases in each of its four slots,
        // and multiples of 7 get none.
        for (int k = 0; k < 4; ++k)
            for (int n = 0; n < i % 7; ++n) row->BuyUpgrade(&b, k);
        u.Statistics->AddServiced(b.Name(), i * 13);
    }
    for (int i = 0; i < 500; ++i) {
        u.Quests->SetCurrentQuest(i);
        u.Quests->CompleteQuest();
    }
    for (int i = 0; i < 50; ++i) {
        u.Bonuses->AddTalent("talent_" + std::to_string(i));
        u.Bonuses->AddBuff("buff_" + std::to_string(i), 3600 + i);
    }
    u.Wallet->Set(Data::MoneyType::Coins, 1.5e12);
}

void BM_SaveLargeProfile(benchmark::State& state) {
    Profile p;
    Data::UserInfo user;
    user.LoadLocal();
    Fill(user);
    for (auto _ : state) {
        // One more coin each pass, so the profile being saved is not the same as last time.
        user.Wallet->Add(Data::MoneyType::Coins, 1);
        if (!user.SaveLocal()) state.SkipWithError("save failed");
    }
    // Read after the loop, so fetching the text is not part of the measured time.
    state.counters["record_bytes"] =
        static_cast<double>(Engine::Preferences::GetString("SavePrefsData").size());
}
BENCHMARK(BM_SaveLargeProfile)->Unit(benchmark::kMillisecond);

void BM_LoadLargeProfile(benchmark::State& state) {
    Profile p;
    {
        Data::UserInfo user;
        user.LoadLocal();
        Fill(user);
        user.SaveLocal();
    }
    for (auto _ : state) {
        Engine::Preferences::Close();
        // Runs together with the Close above, before the new user is made, so that LoadLocal does
        // not start from state left by the previous pass.
        Data::SavePrefs::Reset();
        Data::UserInfo user;
        user.LoadLocal();
        benchmark::DoNotOptimize(user.Quests->CompletedQuestsCount());
    }
}
BENCHMARK(BM_LoadLargeProfile)->Unit(benchmark::kMillisecond);

// The record alone, without sections or disk: a dictionary of 1000 entries written and read back.
void BM_RecordWriteRead(benchmark::State& state) {
    Data::Nrbf::Entries entries;
    // The fill byte wraps at 256, so key256 holds 64 zero bytes just as key0 does; the payloads
    // come to 64,000 bytes.
    for (int i = 0; i < 1000; ++i)
        entries.emplace_back("key" + std::to_string(i), Data::Nrbf::Bytes(64, static_cast<std::uint8_t>(i)));
    for (auto _ : state) {
        auto bytes = Data::Nrbf::WriteDictionary(entries);
        benchmark::DoNotOptimize(Data::Nrbf::ReadDictionary(bytes).size());
    }
}
BENCHMARK(BM_RecordWriteRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
