/*
 * Stores translation rows and answers key lookups in one language at a time. OnData checks the
 * incoming cells and keeps them as rows, FillDictionary copies one language column of them into a
 * key-to-text map, and operator[] and TranslationExist read that map, while GetAll goes back to
 * the rows. Init subscribes FillDictionary to data arrival and to language changes, so either
 * event rebuilds the map from the stored rows.
 */
#include "data/localization/LocalizationTable.h"

#include <cctype>

#include "data/localization/Localizator.h"
#include "engine/core/Strings.h"

namespace Data::Localization {

LocalizationTable::~LocalizationTable() {
    // The listener captures this, so it must be gone before the table is; 0 means Init never
    // subscribed.
    if (languageListener) Localizator::OnLanguageChanged().Remove(languageListener);
}

void LocalizationTable::Init() {
    // Init runs again when Localizator::Load follows registration; the flag keeps that second run
    // from subscribing twice.
    if (!initialized) {
        OnDataReady.Add([this](bool) { FillDictionary(); });
        languageListener = Localizator::OnLanguageChanged().Add([this] { FillDictionary(); });
        FillDictionary();
        initialized = true;
    }
    SimpleTSVRemoteData::Init();
}

void LocalizationTable::OnData(const TSVTable& rows) {
    if (rows.empty()) return;
    std::vector<LocalizationRow> parsed;
    parsed.reserve(rows.size());
    for (const auto& row : rows) {
        if (row.size() <= 1 || IsBlank(row[0])) continue;
        bool any = false;
        for (std::size_t i = 1; i < row.size() && !any; ++i) any = !IsBlank(row[i]);
        if (!any) continue;
        parsed.push_back({row[0], std::vector<std::string>(row.begin() + 1, row.end())});
    }
    // A text without a language header or without translations would blank every label: refuse it.
    bool anyLanguage = false;
    // Reads header cells up to the first blank one and needs a single known language: "en", "xx"
    // passes, while a blank first cell ends the search and fails.
    if (!parsed.empty())
        for (std::size_t i = 0; i < parsed[0].Values.size() && !IsBlank(parsed[0].Values[i]) && !anyLanguage;
             ++i)
            anyLanguage = TryGetLanguage(parsed[0].Values[i]).has_value();
    if (!anyLanguage) throw TableParseError{"no language named in the header"};
    if (parsed.size() < 2) throw TableParseError{"no translations below the header"};
    // Reached only after both checks, so a throw leaves the former rows in place.
    table = std::move(parsed);
}

std::optional<SystemLanguage> LocalizationTable::TryGetLanguage(const std::string& cell) {
    if (auto language = LanguageFromName(cell)) return language;
    const std::string lower = Engine::Strings::ToLower(cell);
    if (lower == "en" || lower == "eng") return SystemLanguage::English;
    if (lower == "ru" || lower == "rus") return SystemLanguage::Russian;
    return std::nullopt;
}

void LocalizationTable::FillDictionary() {
    if (table.empty()) return;
    const SystemLanguage current = Localizator::Language();
    // Stays 0 when no header cell names the current language, so the first value column serves:
    // with "en", "ru" and German current, the texts are English.
    std::size_t column = 0;
    std::vector<SystemLanguage> languages;
    const auto& header = table[0].Values;
    for (std::size_t i = 0; i < header.size() && !IsBlank(header[i]); ++i) {
        if (auto language = TryGetLanguage(header[i])) {
            languages.push_back(*language);
            if (*language == current) column = i;
        }
    }
    if (languages.empty()) return;

    std::unordered_map<std::string, std::string> fresh;
    fresh.reserve(table.size());
    for (std::size_t r = 1; r < table.size(); ++r) {
        const auto& row = table[r];
        // Blank cells are left out so that operator[] returns the key for them; among duplicate
        // keys the first row with text wins.
        if (column < row.Values.size() && !IsBlank(row.Values[column]))
            fresh.try_emplace(row.Key, row.Values[column]);
    }
    dictionary = std::move(fresh);
    availableLanguages = std::move(languages);
    dictionaryBuilt = true;
}

std::string LocalizationTable::operator[](const std::string& key) const {
    if (!dictionaryBuilt || IsBlank(key)) return key;
    auto it = dictionary.find(key);
    return it == dictionary.end() ? key : it->second;
}

bool LocalizationTable::TranslationExist(const std::string& key) const {
    auto it = dictionary.find(key);
    return it != dictionary.end() && !IsBlank(it->second);
}

std::map<SystemLanguage, std::string> LocalizationTable::GetAll(const std::string& key) const {
    std::map<SystemLanguage, std::string> all;
    if (IsBlank(key)) return all;
    for (const auto& row : table) {
        if (row.Key != key) continue;
        for (std::size_t i = 0; i < row.Values.size() && i < availableLanguages.size(); ++i)
            if (!IsBlank(row.Values[i])) all.emplace(availableLanguages[i], row.Values[i]);
        break;
    }
    return all;
}

}  // namespace Data::Localization
