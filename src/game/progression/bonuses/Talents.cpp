/*
 * Loads the talent shop's catalogue, applies a talent's level to a BonusManager and takes level
 * values and prices from a balance table. Talents::Instance finds the list asset, and
 * TalentsList::ReadAsset builds the talents from it through their Read. OnData then groups table
 * rows by talent and passes each group to FillBalance, which overwrites what Read stored, so
 * talents have to be loaded before a table arrives. Levels count from 1 and sit at index level - 1
 * in both prices and Values.
 */
#include "game/progression/bonuses/Talents.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "data/catalog/MoneyTypeNames.h"
#include "data/format/NumberFormat.h"
#include "data/localization/Localizator.h"
#include "engine/core/FloatChars.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/resources/Resources.h"
#include "game/progression/bonuses/BonusManager.h"
#include "game/progression/bonuses/Text.h"

namespace Data {
namespace {
using Data::Localization::Localizator;

// There is one holder for the whole run and it is never deleted, so the catalogue is not torn down
// at program exit.
std::unique_ptr<Talents>& Slot() {
    static std::unique_ptr<Talents>* s = new std::unique_ptr<Talents>();
    return *s;
}

// Numbers in the device culture: its decimal separator, else the invariant point.
bool ParseNumber(std::string_view text, double& out) {
    const std::string& sep = Default::NumberCulture::Current().decimalSeparator;
    std::string s;
    s.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // With "," as separator "1,5" becomes "1.5"; with "." the text is copied unchanged.
        if (sep != "." && !sep.empty() && text.substr(i, sep.size()) == sep) {
            s += '.';
            i += sep.size();
        } else {
            s += text[i++];
        }
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    size_t start = 0;
    while (start < s.size() && (s[start] == ' ' || s[start] == '\t')) ++start;
    // std::from_chars takes no leading plus, so it is stepped over here.
    if (start < s.size() && s[start] == '+') ++start;
    const char* b = s.data() + start;
    const char* e = s.data() + s.size();
    if (b == e) return false;
    auto r = Engine::FloatFromChars(b, e, out);
    // The whole text has to be a number: "12abc" stops before the end and fails, as do infinity
    // and NaN. On failure out may already have been written.
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

bool ReadPrices(const nlohmann::json& j, std::vector<Price>& out, const std::string& context) {
    out.clear();
    auto it = j.find("prices");
    // No "prices" is valid and leaves the list empty, which makes MaxLevel 0.
    if (it == j.end()) return true;
    if (!it->is_array()) {
        Engine::Debug::LogWarning(context + ": \"prices\" must be a list.");
        return false;
    }
    for (const auto& p : *it) {
        Price price;
        if (p.is_number()) {
            price.Value = p.get<double>();
        } else if (p.is_object()) {
            auto t = p.find("Type");
            if (t != p.end()) {
                // A numeric type is forced into 0..3, so 7 becomes 3 and -1 becomes 0; an unknown
                // name counts as Coins.
                if (t->is_number_integer())
                    price.Type = static_cast<MoneyType>(std::clamp(t->get<int>(), 0, 3));
                else if (t->is_string()) {
                    price.Type = Data::MoneyTypeFromName(t->get<std::string>()).value_or(MoneyType::Coins);
                }
            }
            price.Value = p.value("Value", 0.0);
        } else {
            Engine::Debug::LogWarning(context + ": a price is neither a number nor an object; skipped.");
            // A skipped entry leaves no gap: [10, "x", 30] becomes two levels priced 10 and 30.
            continue;
        }
        out.push_back(price);
    }
    return true;
}

struct ParamTalentFields {
    ParamTalent* talent;
    void Serialize(Engine::FieldReader& f) { f("Name", talent->Name)("Icon", talent->Icon)("Values", talent->Values); }
};
struct BaseTalentFields {
    BaseTalent* talent;
    void Serialize(Engine::FieldReader& f) { f("Name", talent->Name)("Icon", talent->Icon); }
};
}  // namespace

std::optional<Price> BaseTalent::GetPrice(int level) const {
    // Has to come first, because the branch for levels below 1 reads prices[0].
    if (prices.empty()) return std::nullopt;
    if (level < 1) return prices[0];
    if (level <= MaxLevel()) return prices[static_cast<size_t>(level - 1)];
    return std::nullopt;
}

std::string BaseTalent::GetInfo(Game::BonusManager&, int level) const {
    if (level == MaxLevel()) return Localizator::localized("max_lvl");
    const std::string lvl = Localizator::localized("lvl");
    return Default::Format("{0} {1} -> {2} {3}", lvl, level, lvl, level + 1);
}
void BaseTalent::Add(Game::BonusManager&, int) {}
void BaseTalent::Remove(Game::BonusManager&, int) {}
void BaseTalent::Read(const nlohmann::json& j, const std::string& context) {
    BaseTalentFields f{this};
    // The prices are kept out of the field list because an entry may be a bare number or an
    // object; ReadPrices handles both.
    Engine::ReadFields(WithoutType(j, "prices"), f, context);
    ReadPrices(j, prices, context);
}

std::string ParamTalent::GetInfo(Game::BonusManager& manager, int level) const {
    if (level == static_cast<int>(Values.size())) return Localizator::localized("max_lvl");
    if (level >= 0 && level < static_cast<int>(Values.size()) && !Values.empty() && Values[0].Values.size() == 1 &&
        Values[0].Values[0].Type == ParamTypes::MoneyBoxSize) {
        // The manager's total is taken to include this talent's current level, so that share is
        // replaced, not added to. With a total of 10800, a level value of 3600 and a next value of
        // 7200, without is 7200 and nextValue 14400, shown as 3.0 -> 4.0 after division by 3600.
        const double current = manager.Item(ParamTypes::MoneyBoxSize);
        double without = current;
        if (level >= 1 && !Values[static_cast<size_t>(level - 1)].Values.empty())
            without = current - Values[static_cast<size_t>(level - 1)].Values[0].Value;
        const auto& next = Values[static_cast<size_t>(level)].Values;
        const double nextValue = without + (next.empty() ? 0.0 : next[0].Value);
        const std::string h = Localizator::localized("h");
        return Default::Format("{0:N1} {1} -> {2:N1} {3}", current / 3600.0, h, nextValue / 3600.0, h);
    }
    return BaseTalent::GetInfo(manager, level);
}

namespace {
// A stored level beyond the table (the table shrank since): the talent counts at its last level.
const LevelValues* LevelOf(const ParamTalent& t, int level) {
    // Null makes Add and Remove do nothing, as for a talent still at level 0. Both go through
    // here, so a level stored as 7 in a table of 5 adds and removes the same Values[4].
    if (level < 1 || t.Values.empty()) return nullptr;
    if (level > static_cast<int>(t.Values.size())) {
        Engine::Debug::LogWarning("Talent " + t.Name + " is stored at level " + std::to_string(level) +
                                  " but has " + std::to_string(t.Values.size()) + " levels; the last one counts.");
        level = static_cast<int>(t.Values.size());
    }
    return &t.Values[static_cast<size_t>(level - 1)];
}
}  // namespace

void ParamTalent::Add(Game::BonusManager& manager, int level) {
    if (const LevelValues* lv = LevelOf(*this, level)) manager.AddParams(&lv->Values);
}
void ParamTalent::Remove(Game::BonusManager& manager, int level) {
    if (const LevelValues* lv = LevelOf(*this, level))
        for (const auto& v : lv->Values) manager.AddParams(-v);
}

void ParamTalent::FillBalance(const std::vector<std::string>& values, const std::vector<Price>& levelPrices) {
    // Surplus entries of the longer list are dropped, and an empty list leaves the talent with no
    // levels.
    const size_t n = std::min(values.size(), levelPrices.size());
    // Copied before the resize, which may move or drop Values[0]. New levels start from this copy
    // to get their parameter Type; only the first entry's Value is then replaced.
    const std::vector<ParamValue> first = Values.empty() ? std::vector<ParamValue>{} : Values[0].Values;
    if (prices.size() != n) prices.resize(n);
    if (Values.size() != n) Values.resize(n);
    for (size_t i = 0; i < n; ++i) {
        prices[i] = levelPrices[i];
        if (Values[i].Values.empty()) Values[i].Values = first;
        std::string text = values[i];
        // The percent sign is only dropped: "15%" is stored as 15, not 0.15.
        std::erase(text, '%');
        double v = 0;
        // ParseNumber may leave a partial result in v, so a failure sets it back to 0.
        if (!ParseNumber(text, v)) v = 0;
        if (Values[i].Values.empty()) {
            Engine::Debug::LogWarning("Talent " + Name + " has no first level to copy; level values ignored.");
            continue;
        }
        Values[i].Values[0].Value = static_cast<float>(v);
    }
}

void ParamTalent::Read(const nlohmann::json& j, const std::string& context) {
    ParamTalentFields f{this};
    Engine::ReadFields(WithoutType(j, "prices"), f, context);
    ReadPrices(j, prices, context);
}

std::optional<Price> TalentsList::TryGetPrice(const std::string& text) {
    if (SimpleTSVRemoteData::IsBlank(text)) return std::nullopt;
    std::vector<std::string> pieces;
    size_t start = 0;
    // Cuts at each single space: "250 cr" gives "250" and "cr", hence 250 in Hard. Pieces after
    // the second are ignored.
    for (size_t p = text.find(' '); ; p = text.find(' ', start)) {
        pieces.push_back(text.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    double value = 0;
    if (pieces.empty() || !ParseNumber(pieces[0], value)) return std::nullopt;
    MoneyType type = MoneyType::Coins;
    if (pieces.size() > 1) {
        static const char* hard[] = {"кр", "кр.", "hard", "crystal", "cr"};
        for (const char* h : hard)
            if (pieces[1] == h) type = MoneyType::Hard;
    }
    return Price(type, value);
}

void TalentsList::ReadAsset(const nlohmann::json& asset) {
    SimpleTSVRemoteData::ReadAsset(asset);
    // Cleared before the list is looked up, so an asset without a valid "Talents" keeps no talents
    // from an earlier read.
    Talents.clear();
    auto it = asset.find("Talents");
    if (it == asset.end()) return;
    if (!it->is_array()) {
        Engine::Debug::LogError(name + ": \"Talents\" must be a list.");
        return;
    }
    const std::string context = name + ".json";
    for (const auto& entry : *it) {
        // Asset paths (the talent is named after its file) or inline objects with a Name.
        nlohmann::json item = entry;
        if (entry.is_string()) {
            const std::string path = entry.get<std::string>();
            auto loaded = Engine::Resources::LoadJson(path);
            if (!loaded || !loaded->is_object()) continue;
            item = *loaded;
            // A Name inside the file wins; otherwise "Data/Talents/speed" is named "speed".
            if (!item.contains("Name"))
                item["Name"] = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
        }
        if (!item.is_object()) continue;
        std::string type = item.value("type", std::string("ParamTalent"));
        std::shared_ptr<BaseTalent> t;
        if (type == "ParamTalent")
            t = std::make_shared<ParamTalent>();
        else if (type == "BaseTalent")
            t = std::make_shared<BaseTalent>();
        else {
            Engine::Debug::LogWarning(context + ": unknown talent type \"" + type + "\"; skipped.");
            continue;
        }
        t->Read(item, context);
        if (t->Name.empty()) {
            Engine::Debug::LogWarning(context + ": a talent without a Name; skipped.");
            continue;
        }
        Talents.push_back(std::move(t));
    }
}

void TalentsList::OnData(const TSVTable& table) {
    if (table.empty() || Talents.size() < 2) {
        Engine::Debug::LogWarning("TalentsList table is empty");
        return;
    }
    std::map<std::string, size_t> columns;
    for (size_t c = 0; c < table[0].size(); ++c) {
        if (IsBlank(table[0][c])) continue;
        std::string key = Engine::Strings::ToLower(table[0][c]);
        // Header names are compared in lower case, so "ID" and "id" are the same column and the
        // leftmost counts.
        if (columns.count(key)) {
            Engine::Debug::LogWarning("TalentsList duplicate keys " + key);
            continue;
        }
        columns[key] = c;
    }
    if (!columns.count("id") || !columns.count("value") || !columns.count("price")) return;
    const size_t idCol = columns["id"], valueCol = columns["value"], priceCol = columns["price"];
    // A row may be shorter than the header; its absent cells read as blank.
    auto cell = [](const TSVRow& row, size_t c) -> std::string { return c < row.size() ? row[c] : std::string(); };

    // A talent's levels are its id row plus the rows below it with a blank id. For the rows
    // (speed, 10, 100) and (blank, 20, 200 cr), the talent speed gets values 10 and 20 with prices
    // 100 Coins and 200 Hard. current is null while rows belong to no known or still open talent.
    BaseTalent* current = nullptr;
    std::vector<std::string> values;
    std::vector<Price> levelPrices;
    auto apply = [&] {
        if (current) current->FillBalance(values, levelPrices);
        values.clear();
        levelPrices.clear();
    };
    for (size_t r = 1; r < table.size(); ++r) {
        const TSVRow& row = table[r];
        const std::string id = cell(row, idCol);
        if (!IsBlank(id)) {
            // Hands the collected levels to the previous talent before current changes.
            apply();
            current = nullptr;
            for (auto& t : Talents)
                if (Bonuses::EqualsIgnoreCase(t->Name, id)) {
                    current = t.get();
                    break;
                }
        }
        if (!current) continue;
        const std::string value = cell(row, valueCol);
        if (!IsBlank(value)) {
            if (auto price = TryGetPrice(cell(row, priceCol))) {
                values.push_back(value);
                levelPrices.push_back(*price);
                continue;
            }
        }
        // A blank value or unreadable price closes the talent; later rows are passed over until
        // the next id.
        apply();
        current = nullptr;
    }
    // A talent still open at the end of the table has no following row to close it.
    apply();
}

Talents& Talents::Instance() {
    auto& s = Slot();
    if (!s) {
        s = std::make_unique<Talents>();
        std::string listPath = "Data/Bonuses/TalentsList";
        if (auto json = Engine::Resources::LoadJson("Data/Bonuses/Talents")) {
            // If both keys hold a string, "TalentsList" is tried last and wins.
            for (const char* key : {"list", "TalentsList"})
                if (json->is_object() && json->contains(key) && (*json)[key].is_string())
                    listPath = (*json)[key].get<std::string>();
        } else {
            Engine::Debug::LogError("Talents cannot be instanced.");
        }
        s->List = std::make_shared<TalentsList>();
        s->List->LoadFromResources(listPath);
    }
    return *s;
}

const std::vector<std::shared_ptr<BaseTalent>>& Talents::AllTalents() const {
    // Gives the returned reference something to refer to when List is null.
    static const std::vector<std::shared_ptr<BaseTalent>> none;
    return List ? List->Talents : none;
}

BaseTalent* Talents::Get(const std::string& name) const {
    for (auto& t : AllTalents())
        if (t && Bonuses::EqualsIgnoreCase(t->Name, name)) return t.get();
    return nullptr;
}

void Talents::Reset() { Slot().reset(); }
void Talents::SetForTests(std::shared_ptr<TalentsList> list) {
    Slot() = std::make_unique<Talents>();
    Slot()->List = std::move(list);
}

}  // namespace Data
