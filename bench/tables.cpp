// Parsing a 10,000-row table: the splitter alone, and the balance and translation parsers on top.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "data/balance/BalanceTable.h"
#include "data/localization/LocalizationTable.h"
#include "data/remote/SimpleTSVRemoteData.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace {

// Builds two synthetic tab-separated tables in memory and times how fast they are parsed. Each
// text is generated before its loop, so only the parsing is measured, and each pass feeds the same
// text again. The parser cases keep one table object across passes and end with a lookup, whose
// result is handed to DoNotOptimize to keep the work from being discarded.
constexpr int kRows = 10000;

// Header and rows both have five cells, with the cells after cashier_1 and department_1 left
// unnamed in the header. Cost grows by 0.01% a row, from 10.001 at level 1 to about 27.18 at level
// 10,000, so the numbers differ in their digits.
std::string BalanceText() {
    std::string text = "level\tcashier_1\t\tdepartment_1\t\n";
    double cost = 10;
    for (int i = 1; i <= kRows; ++i) {
        cost *= 1.0001;
        text += std::to_string(i) + "\t" + std::to_string(cost) + "\t1.5\t" + std::to_string(cost * 2) +
                "\t2,5\n";
    }
    return text;
}

std::string TranslationText() {
    std::string text = "key\ten\tru\n";
    for (int i = 0; i < kRows; ++i)
        text += "key_" + std::to_string(i) + "\tSome text " + std::to_string(i) + "\tНекий текст\n";
    return text;
}

void BM_SplitTable(benchmark::State& state) {
    const std::string text = BalanceText();
    for (auto _ : state) benchmark::DoNotOptimize(Data::SimpleTSVRemoteData::Split(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SplitTable)->Unit(benchmark::kMillisecond);

void BM_ParseBalanceTable(benchmark::State& state) {
    // Keeps log output to stderr from being timed along with the parsing.
    Engine::Debug::SetStderrEnabled(false);
    const std::string text = BalanceText();
    Data::BalanceTables::BalanceTableBase table;
    table.name = "bench";
    for (auto _ : state) {
        table.OnData(text);
        benchmark::DoNotOptimize(table.MaxLevel("cashier_1"));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}
BENCHMARK(BM_ParseBalanceTable)->Unit(benchmark::kMillisecond);

void BM_ParseTranslationTable(benchmark::State& state) {
    Engine::Debug::SetStderrEnabled(false);
    // The language lookup opens the preferences: keep them away from the player's profile.
    Engine::Application::SetPersistentDataPath(
        (std::filesystem::temp_directory_path() / "carts-bench-tables").string());
    const std::string text = TranslationText();
    Data::Localization::LocalizationTable table;
    table.name = "bench";
    for (auto _ : state) {
        table.OnData(text);
        table.FillDictionary();
        // Keys run from key_0 to key_9999, so this asks for the last row of the text.
        benchmark::DoNotOptimize(table["key_9999"]);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}
BENCHMARK(BM_ParseTranslationTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
