// Balance table texts from outside: any bytes, any of the three layouts, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/balance/BalanceTable.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* layouts[] = {"BalanceTableBase", "BalanceTableCommonValues", "BalanceTableOneValues"};
    auto table = Data::BalanceTables::BalanceTable::Create(layouts[data[0] % 3]);
    table->name = "fuzz";
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        table->OnData(text);
    } catch (const Data::TableParseError&) {
        // Refused: the previous rows stay.
    }
    for (const auto& row : table->Rows()) {
        const int max = table->MaxLevel(row.Key);
        if (max > 0) {
            auto p = table->GetPair(row.Key, max);
            if (p.Price < 0 || p.Value < 0) __builtin_trap();
        }
        table->GetPair(row.Key, max + 1);
    }
    return 0;
}
