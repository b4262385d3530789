// Save of the preference storage: one large text (a profile record) and a handful of small values.
#include "engine/storage/Preferences.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/Application.h"

namespace {

// Times saving and opening the key-value preference storage in a throwaway folder. A TempProfile
// declared first in every case points the storage at a fresh directory and deletes it at the end,
// so runs start empty. The two save cases change values before each Save, and the open case writes
// one record, then closes and reopens the storage in the loop.
struct TempProfile {
    TempProfile() {
        char tmpl[] = "/tmp/carts-bench-prefs-XXXXXX";
        dir = mkdtemp(tmpl);
        Engine::Application::SetPersistentDataPath(dir);
        // Closing after the path is set makes the next access open the storage in the new folder.
        Engine::Preferences::Close();
    }
    ~TempProfile() {
        Engine::Preferences::Close();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
};

void BM_SaveLargeText(benchmark::State& state) {
    TempProfile profile;
    std::string value(static_cast<size_t>(state.range(0)), 'a');
    Engine::Preferences::SetInt("sessions", 1);
    Engine::Preferences::Save();
    size_t i = 0;
    for (auto _ : state) {
        // Flips the lowest bit of one byte, 'a' to '`', moving one place a pass; after a full
        // round the bytes flip back, yet each text still differs from the one saved just before.
        value[i++ % value.size()] ^= 1;  // a real change every time
        Engine::Preferences::SetString("SavePrefsData", value);
        if (!Engine::Preferences::Save()) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SaveLargeText)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_SaveSmallValues(benchmark::State& state) {
    TempProfile profile;
    int n = 0;
    for (auto _ : state) {
        ++n;
        Engine::Preferences::SetInt("VideoAdsWatched", n);
        // The cast comes before the division, so n = 13 gives 0.3 and not 0.
        Engine::Preferences::SetFloat("soundLevel", static_cast<float>(n % 10) / 10);
        Engine::Preferences::SetString("localizatorForceLanguage", n % 2 ? "en" : "ru");
        if (!Engine::Preferences::Save()) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveSmallValues)->Unit(benchmark::kMicrosecond);

// Opening reads and checks the whole file: the cost at boot with a large record inside.
void BM_OpenWithLargeText(benchmark::State& state) {
    TempProfile profile;
    Engine::Preferences::SetString("SavePrefsData", std::string(1 << 20, 'a'));
    Engine::Preferences::Save();
    for (auto _ : state) {
        Engine::Preferences::Close();
        benchmark::DoNotOptimize(Engine::Preferences::HasKey("SavePrefsData"));
    }
}
BENCHMARK(BM_OpenWithLargeText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
