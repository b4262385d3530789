#pragma once
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/localization/SystemLanguage.h"
#include "data/remote/SimpleTSVRemoteData.h"
#include "engine/core/Event.h"

namespace Data::Localization {

struct LocalizationRow {
    std::string Key;
    std::vector<std::string> Values;  // the cells after the key, one per language column
};

// A translation table: a key column and one column per language. Row 0 is the header; its first cell
// must not be blank ("key"), the others name the languages ("en", "ru", "English", ...).
// Asset: content/Localization/<name>.json with "type": "LocalizationTable" (see RemoteData).
class LocalizationTable : public SimpleTSVRemoteData {
public:
    ~LocalizationTable() override;

    std::vector<LocalizationRow> table;
    std::unordered_map<std::string, std::string> dictionary;
    std::vector<SystemLanguage> availableLanguages;
    bool initialized = false;

    const std::string& TableName() const { return name; }

    void Init() override;
    void OnData(const TSVTable& rows) override;
    using SimpleTSVRemoteData::OnData;
    // Rebuilds the dictionary for the current language from the rows.
    void FillDictionary();

    // The text of the current language; the key itself when missing, blank or not built yet.
    std::string operator[](const std::string& key) const;
    bool TranslationExist(const std::string& key) const;
    std::map<SystemLanguage, std::string> GetAll(const std::string& key) const;

    static std::optional<SystemLanguage> TryGetLanguage(const std::string& cell);

private:
    bool dictionaryBuilt = false;
    Engine::ListenerId languageListener = 0;
};

}  // namespace Data::Localization
