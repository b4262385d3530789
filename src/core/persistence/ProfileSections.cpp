/*
 * Keeps three parts of a player profile (identity, statistics and collected market keys) in memory
 * and turns each one into JSON text and back. SetValues copies another section of the same type,
 * repairs the result through CheckFields and then raises the change notification. ReadJson raises
 * no notification, and for the main and statistics sections it doesn't run CheckFields either, so
 * whoever loads those has to call it afterwards. The serviced counts and the market keys are
 * stored as JSON text inside a string member, so they are encoded and parsed twice.
 */
#include "core/persistence/ProfileSections.h"

#include <algorithm>

#include "core/persistence/Clock.h"
#include "engine/core/JsonNumber.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Strings.h"

namespace Data {

using namespace JsonForms;

// ---- main ----

MainInfo::MainInfo() : Name(GenerateName()), PremiumExpires(DateTime::Now()), LastActivity(DateTime::Now()) {}

std::string MainInfo::GenerateName() {
    std::string name = "Player#" + std::to_string(Engine::Random::Range(2759, 98462));
    std::erase_if(name, [](char c) { return c == '\r' || c == '\n' || c == '\t'; });
    return name;
}

// A null pointer or a section of another type fails the cast and leaves this one untouched, with
// no notification. The repair comes before RaiseChanged so that listeners see the corrected
// fields.
void MainInfo::SetValues(const StoredInfo* storedInfo) {
    auto* o = dynamic_cast<const MainInfo*>(storedInfo);
    if (!o) return;
    Name = o->Name;
    Rating = o->Rating;
    Level = o->Level;
    PremiumExpires = o->PremiumExpires;
    LastActivity = o->LastActivity;
    PlayedTime = o->PlayedTime;
    CheckFields();
    RaiseChanged();
}

std::string MainInfo::SerializedData() const {
    OrderedJson j;
    j["Name"] = Name;
    j["Rating"] = Rating;
    j["Level"] = Level;
    j["PremiumExpires"] = FormatDateTime(PremiumExpires);
    j["LastActivity"] = FormatDateTime(LastActivity);
    j["PlayedTime"] = FormatTimeSpan(PlayedTime);
    // Compact output. The replace handler swaps invalid UTF-8 in the name for the replacement
    // character; the default handler would throw and the section could not be written.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {
// Keeps the fallback when there is no text to read, but throws when the text is there and does not
// parse. The error is a JSON library exception, so a handler for nlohmann::json::exception catches
// it along with ordinary parse errors.
DateTime DateMember(const nlohmann::json& j, const char* name, DateTime fallback) {
    auto text = Text(j, name);
    if (!text) return fallback;
    auto t = ParseDateTime(*text);
    if (!t)
        throw nlohmann::json::other_error::create(501, std::string("\"") + name + "\" is not a date-time",
                                                  nullptr);
    return *t;
}
}  // namespace

// Members that are not found keep their current values, so a partial object acts as an update.
// Fields are assigned one at a time: if a later one throws, the earlier ones have already been
// replaced.
void MainInfo::ReadJson(const nlohmann::json& j) {
    if (auto n = Member(j, "Name")) Name = n->get<std::string>();
    if (auto r = Member(j, "Rating")) Rating = Engine::Json::Number<int>(*r, "Rating");
    if (auto l = Member(j, "Level")) Level = Engine::Json::Number<int>(*l, "Level");
    PremiumExpires = DateMember(j, "PremiumExpires", PremiumExpires);
    LastActivity = DateMember(j, "LastActivity", LastActivity);
    if (auto text = Text(j, "PlayedTime")) {
        auto t = ParseTimeSpan(*text);
        if (!t) throw nlohmann::json::other_error::create(501, "\"PlayedTime\" is not a time span", nullptr);
        PlayedTime = *t;
    }
}

// A name of up to two characters is replaced by a generated one: "Al" goes, "Ann" stays. Negative
// played time becomes zero.
void MainInfo::CheckFields() {
    if (Engine::Strings::Utf8Length(Name) <= 2) Name = GenerateName();  // characters, not bytes
    if (PlayedTime.Ticks < 0) PlayedTime = TimeSpan{};
}

// ---- stats ----

int StatisticsInfo::Get(ParamType type) const {
    auto i = static_cast<std::size_t>(type);
    return i < values.size() ? values[i] : 0;
}

void StatisticsInfo::Add(ParamType type, int value) {
    auto i = static_cast<std::size_t>(type);
    // A type beyond the stored counters is ignored, though the notification is still raised. A
    // negative value turns into a huge index in the cast and fails the same test.
    if (i < values.size()) values[i] += value;
    RaiseChanged();
}

int StatisticsInfo::GetServiced(const std::string& key) const {
    if (!customerServiced) return 0;
    for (const auto& [k, v] : *customerServiced)
        if (k == key) return v;
    return 0;
}

// New keys go to the end, so the list, and the text written from it, keeps the order in which keys
// were first seen.
void StatisticsInfo::AddServiced(const std::string& key, int value) {
    if (!customerServiced) customerServiced.emplace();
    auto it = std::find_if(customerServiced->begin(), customerServiced->end(),
                           [&](auto& p) { return p.first == key; });
    if (it == customerServiced->end())
        customerServiced->emplace_back(key, value);
    else
        it->second += value;
    RaiseChanged();
}

void StatisticsInfo::SetValues(const StoredInfo* storedInfo) {
    auto* o = dynamic_cast<const StatisticsInfo*>(storedInfo);
    if (!o) return;
    values = o->values;
    PlayStarts = o->PlayStarts;
    customerServiced = o->customerServiced;
    CheckFields();
    RaiseChanged();
}

// Each pair becomes one "key|count" string, so key a with count 3 gives ["a|3"]. A missing list
// and an empty one both give empty text, which reads back as a missing list.
std::string StatisticsInfo::CustomerServicedData() const {
    if (!customerServiced || customerServiced->empty()) return "";
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [k, v] : *customerServiced) list.push_back(k + "|" + std::to_string(v));
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void StatisticsInfo::SetCustomerServicedData(const std::optional<std::string>& data) {
    if (!data || data->empty()) {
        customerServiced.reset();
        return;
    }
    nlohmann::json list = ParseJson(*data);
    // Filled separately and moved in at the end, so an exception during parsing leaves the current
    // counts as they were.
    std::vector<std::pair<std::string, int>> counts;
    for (const auto& item : list) {
        if (!item.is_string()) continue;
        std::string text = item.get<std::string>();
        auto bar = text.find('|');
        // Items without a bar or with nothing before it are skipped, as are non-strings and
        // unreadable counts.
        if (bar == std::string::npos || bar == 0) continue;
        std::string name = text.substr(0, bar);
        std::string rest = text.substr(bar + 1);
        // Only the part up to a second bar is the count: "bob|4|x" gives bob and 4.
        rest = rest.substr(0, rest.find('|'));
        auto count = ParseInt(rest);
        if (!count) continue;
        // The first entry for a name wins; later duplicates are dropped.
        if (std::any_of(counts.begin(), counts.end(), [&](auto& p) { return p.first == name; })) continue;
        counts.emplace_back(name, *count);
    }
    customerServiced = std::move(counts);
}

std::string StatisticsInfo::SerializedData() const {
    OrderedJson j;
    j["values"] = values;
    j["PlayStarts"] = PlayStarts;
    j["customerServicedData"] = CustomerServicedData();
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void StatisticsInfo::ReadJson(const nlohmann::json& j) {
    if (auto v = Member(j, "values")) values = Engine::Json::Numbers<int>(*v, "values");
    if (auto p = Member(j, "PlayStarts")) PlayStarts = Engine::Json::Number<double>(*p, "PlayStarts");
    // Testing contains first separates a missing member, which keeps the current counts, from one
    // that yields no text, which clears them.
    if (j.contains("customerServicedData")) SetCustomerServicedData(Text(j, "customerServicedData"));
}

void StatisticsInfo::CheckFields() {
    // Loaded data may hold fewer or more counters than Count: missing ones are added as zero,
    // surplus ones are cut from the end.
    if (values.size() != Count) values.resize(Count, 0);
    // Written as a negation so that NaN is replaced too, as well as zero and negative times.
    if (!(PlayStarts > 0)) PlayStarts = Clock::SyncedTime();
}

// ---- market ----

bool KeysInfo::KeyExist(const std::string& key) const {
    return Items && Items->count(key) > 0;
}

int KeysInfo::KeyCount(const std::string& key) const {
    if (!Items) return 0;
    auto it = Items->find(key);
    return it == Items->end() ? 0 : it->second.Count;
}

// Repeated adds raise the count of one entry and restart its age, so KeyOld measures from the
// latest add.
void KeysInfo::AddKey(const std::string& key) {
    if (!Items) Items.emplace();
    auto& item = (*Items)[key];
    item.Key = key;
    item.Count += 1;
    item.LastUpdate = Clock::SyncedTime();
    RaiseChanged();
}

// A key that is not held reports the largest double, so it passes any "older than" test without a
// separate check for existence.
double KeysInfo::KeyOld(const std::string& key) const {
    if (!Items) return std::numeric_limits<double>::max();
    auto it = Items->find(key);
    if (it == Items->end()) return std::numeric_limits<double>::max();
    return Clock::SyncedTime() - it->second.LastUpdate;
}

void KeysInfo::SetValues(const StoredInfo* storedInfo) {
    auto* o = dynamic_cast<const KeysInfo*>(storedInfo);
    if (!o) return;
    Items = o->Items;
    CheckFields();
    RaiseChanged();
}

std::optional<std::string> KeysInfo::ItemsData() const {
    if (!Items || Items->empty()) return std::nullopt;
    OrderedJson list = OrderedJson::array();
    for (const auto& [k, item] : *Items) {
        OrderedJson e;
        e["Key"] = item.Key;
        e["LastUpdate"] = item.LastUpdate;
        e["Count"] = item.Count;
        list.push_back(std::move(e));
    }
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Merges into the current items: an entry with the same key is overwritten, other items stay, and
// absent or empty data changes nothing.
void KeysInfo::SetItemsData(const std::optional<std::string>& data) {
    if (!data || data->empty()) return;
    if (!Items) Items.emplace();
    try {
        nlohmann::json list = ParseJson(*data);
        for (const auto& e : list) {
            KeyInfo k;
            if (auto v = Text(e, "Key")) k.Key = *v;
            if (auto v = Member(e, "LastUpdate")) k.LastUpdate = Engine::Json::Number<double>(*v, "LastUpdate");
            if (auto v = Member(e, "Count")) k.Count = Engine::Json::Number<int>(*v, "Count");
            (*Items)[k.Key] = k;
        }
    } catch (const nlohmann::json::exception& e) {
        // JSON errors end here in the log, so bad key data does not stop the caller from loading.
        Engine::Debug::LogError(std::string("Section \"market\": ItemsData not read: ") + e.what());
    }
    // Also runs after a failed read, because entries taken before the error remain in Items.
    CheckFields();
}

std::string KeysInfo::SerializedData() const {
    OrderedJson j;
    auto data = ItemsData();
    // The list is stored as a string holding JSON, not as a nested array; with no items the member
    // is written as null.
    j["ItemsData"] = data ? OrderedJson(*data) : OrderedJson(nullptr);
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void KeysInfo::ReadJson(const nlohmann::json& j) {
    SetItemsData(Text(j, "ItemsData"));
}

void KeysInfo::CheckFields() {
    if (Items) Items->erase("");
}

}  // namespace Data
