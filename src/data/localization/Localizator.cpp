/*
 * Finds the translation tables on first use, keeps them in one shared state and routes key lookups
 * to them. Tables and GeneralTable trigger the registration, which loads the assets, picks the
 * general table and then initialises each one. A language change goes through the saved
 * preference: it is written or deleted first, then the dictionaries are rebuilt, and last the
 * listeners are told.
 */
#include "data/localization/Localizator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/resources/Resources.h"
#include "engine/storage/Preferences.h"

namespace Data::Localization {

namespace {
// The event is declared first so that it outlives the tables that listen to it.
struct State {
    Engine::Event<> languageChanged;
    std::map<std::string, std::shared_ptr<LocalizationTable>> tables;
    // Points into a table owned by the map above, so it must be cleared whenever the map is.
    LocalizationTable* general = nullptr;
    bool registered = false;
};

State& S() {
    static State state;
    return state;
}

bool IsGeneral(const std::string& name) {
    // The length test comes first because std::equal takes its length from name alone and would
    // otherwise run past "general". "General" matches too.
    return name.size() == 7 && std::equal(name.begin(), name.end(), "general", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

void RegisterTables() {
    auto& s = S();
    if (s.registered) return;
    // Set before the work starts: a listener that looks up a table during Init comes back here and
    // must return at once instead of registering again.
    s.registered = true;
    for (auto& [path, asset] : Engine::Resources::LoadAllJson(Localizator::TablesFolder)) {
        if (!asset.is_object()) continue;
        // An asset without a type is accepted; one with another type, or a type that is not a
        // string, is skipped.
        if (auto type = asset.find("type");
            type != asset.end() && !(type->is_string() && type->get<std::string>() == "LocalizationTable"))
            continue;
        auto slash = path.find_last_of('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (Engine::Strings::IsBlank(name) || s.tables.contains(name)) continue;
        auto table = std::make_shared<LocalizationTable>();
        table->Load(name, asset);
        s.tables.emplace(name, table);
        if (!s.general && IsGeneral(name)) s.general = table.get();
    }
    // Copy: a table's Init may run listeners that look tables up again.
    auto tables = s.tables;
    // Runs after the loop so that listeners find every table registered and the general one
    // chosen.
    for (auto& [name, table] : tables) table->Init();
}
}  // namespace

std::map<std::string, std::shared_ptr<LocalizationTable>>& Localizator::Tables() {
    RegisterTables();
    return S().tables;
}

LocalizationTable* Localizator::GeneralTable() {
    RegisterTables();
    return S().general;
}

// Does not register tables, since they call this from their own Init and destructor.
Engine::Event<>& Localizator::OnLanguageChanged() {
    return S().languageChanged;
}

SystemLanguage Localizator::Language() {
    // The preference holds the enumerator's number, so renumbering SystemLanguage would change the
    // meaning of saved choices.
    if (Engine::Preferences::HasKey(ForceLangKey))
        return static_cast<SystemLanguage>(Engine::Preferences::GetInt(ForceLangKey));
    return LanguageFromIsoCode(Engine::Application::systemLanguage());
}

namespace {
// Labels that subscribed before the tables did would otherwise read the old language's texts.
void RaiseLanguageChanged() {
    RegisterTables();
    auto tables = S().tables;
    for (auto& [name, table] : tables) table->FillDictionary();
    Localizator::OnLanguageChanged().Invoke();
}
}  // namespace

void Localizator::SetLanguage(SystemLanguage language) {
    // Must precede the raise, because FillDictionary asks Language(), which reads this preference.
    Engine::Preferences::SetInt(ForceLangKey, static_cast<int>(language));
    Engine::Preferences::Save();
    RaiseLanguageChanged();
}

void Localizator::LocalizatorSetDefault() {
    Engine::Preferences::DeleteKey(ForceLangKey);
    Engine::Preferences::Save();
    RaiseLanguageChanged();
}

std::string Localizator::Get(const std::string& key, const std::optional<std::string>& tableName) {
    if ((!tableName || tableName->empty()) && GeneralTable()) return (*GeneralTable())[key];
    if (!tableName) return key;
    auto& tables = Tables();
    auto it = tables.find(*tableName);
    return it == tables.end() ? key : (*it->second)[key];
}

std::string Localizator::linebreak(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Only the exact lower-case tag counts: "a<br>b" becomes two lines, while "<BR>" and a
        // cut-off "<br" at the end are copied as they are.
        if (text.compare(i, 4, "<br>") == 0) {
            out += '\n';
            i += 4;
        } else {
            out += text[i++];
        }
    }
    return out;
}

const std::vector<SystemLanguage>* Localizator::Languages() {
    auto* general = GeneralTable();
    return general ? &general->availableLanguages : nullptr;
}

// None means there is no general table; an empty map means the key has no translations in it.
std::optional<std::map<SystemLanguage, std::string>> Localizator::GetAllValuesForKey(const std::string& key) {
    auto* general = GeneralTable();
    if (!general) return std::nullopt;
    return general->GetAll(key);
}

void Localizator::Reset() {
    auto& s = S();
    s.general = nullptr;
    s.tables.clear();
    s.registered = false;
}

}  // namespace Data::Localization
