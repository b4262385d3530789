#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/localization/LocalizationTable.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace Data::Localization {

// Translations by key. The tables are the LocalizationTable assets of content/Localization/; the one
// named "general" serves every lookup of the game.
class Localizator {
public:
    static constexpr const char* ForceLangKey = "localizatorForceLanguage";
    static constexpr const char* TablesFolder = "Localization";

    static std::map<std::string, std::shared_ptr<LocalizationTable>>& Tables();
    static LocalizationTable* GeneralTable();
    static Engine::Event<>& OnLanguageChanged();

    // The forced language when the preference exists, else the system's.
    static SystemLanguage Language();
    static void SetLanguage(SystemLanguage language);
    static void LocalizatorSetEnglish() { SetLanguage(SystemLanguage::English); }
    static void LocalizatorSetRussian() { SetLanguage(SystemLanguage::Russian); }
    static void LocalizatorSetDefault();

    static std::string localized(const std::string& key) { return Get(key, std::nullopt); }
    // No table name: the general table (or the key without one). An empty name also means the general
    // table; any other name: that table, or the key when there is none.
    static std::string Get(const std::string& key, const std::optional<std::string>& tableName);
    static std::string linebreak(std::string text);
    static const std::vector<SystemLanguage>* Languages();
    static std::optional<std::map<SystemLanguage, std::string>> GetAllValuesForKey(const std::string& key);

    // The start-up step: initialises every table in turn and waits until each is ready.
    static Engine::Routine Load();

    // Forgets every table (tests, content reloads); the next use registers them again.
    static void Reset();
};

}  // namespace Data::Localization
