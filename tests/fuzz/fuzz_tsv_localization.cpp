// Translation table texts from outside: any bytes parse or are refused, and lookups stay sound.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "data/localization/LocalizationTable.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetStderrEnabled(false);
    // The language lookup opens the preferences: keep them away from the player's profile.
    Engine::Application::SetPersistentDataPath(
        (std::filesystem::temp_directory_path() / "carts-fuzz-tsv-localization").string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Data::Localization::LocalizationTable table;
    table.name = "fuzz";
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        table.OnData(text);
    } catch (const Data::TableParseError&) {
        return 0;
    }
    table.FillDictionary();
    for (const auto& row : table.table) {
        table[row.Key];
        table.GetAll(row.Key);
        table.TranslationExist(row.Key);
    }
    return 0;
}
