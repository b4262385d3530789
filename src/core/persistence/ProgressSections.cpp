/*
 * Keeps talents, buffs and quest progress in memory and converts them to and from the JSON of
 * their sections. Lists are stored as JSON text inside a string member, so reading parses twice:
 * first the section, then the list in it. Buff expiries are absolute synchronised times, which is
 * why adding, reading and dropping buffs all consult Clock::SyncedTime. A finished quest moves
 * from currentQuest into completedQuests and rewardQueue, where its ID waits until the reward is
 * removed.
 */
#include "core/persistence/ProgressSections.h"

#include <algorithm>

#include "core/persistence/Clock.h"
#include "engine/core/JsonNumber.h"
#include "engine/core/Log.h"

namespace Data {

using namespace JsonForms;

namespace {

// Returns null both for an unset list and for an unknown name. The pointer leads into the vector,
// so use it before anything is added or erased.
template <class T>
T* FindIn(std::optional<std::vector<std::pair<std::string, T>>>& map, const std::string& name) {
    if (!map) return nullptr;
    for (auto& [k, v] : *map)
        if (k == name) return &v;
    return nullptr;
}

template <class T, class Format>
OrderedJson EntryList(const std::optional<std::vector<std::pair<std::string, T>>>& map, Format format) {
    // Unset and empty lists are both written as null, so the stored form does not tell them apart.
    if (!map || map->empty()) return nullptr;
    nlohmann::json list = nlohmann::json::array();
    // A talent "Cook" at level 3 becomes the entry "Cook|3".
    for (const auto& [k, v] : *map) list.push_back(k + "|" + format(v));
    // The replace handler substitutes invalid UTF-8 in a name; the default handler would throw and
    // the section could not be written.
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Entries "name|value"; malformed ones are skipped with a warning.
template <class T, class Parse>
std::optional<std::vector<std::pair<std::string, T>>> ReadEntries(const std::optional<std::string>& text,
                                                                  Parse parse, const char* member) {
    if (!text || text->empty()) return std::nullopt;
    nlohmann::json list = ParseJson(*text);
    std::vector<std::pair<std::string, T>> out;
    for (const auto& item : list) {
        std::string s = item.get<std::string>();
        // Splitting at the last bar lets a name contain bars itself: "a|b|3" is the name "a|b"
        // with the value 3.
        auto bar = s.rfind('|');
        std::optional<T> value;
        // A bar at position 0 means an empty name, so "|3" is skipped like an entry without a bar.
        if (bar != std::string::npos && bar > 0) value = parse(s.substr(bar + 1));
        if (!value) {
            Engine::Debug::LogWarning(std::string("Section \"bonuses\": entry of ") + member +
                                      " skipped: " + s);
            continue;
        }
        std::string name = s.substr(0, bar);
        // For a repeated name the last value wins but the first position stays: a|1, b|2, a|5
        // gives a=5, then b=2.
        auto it = std::find_if(out.begin(), out.end(), [&](auto& p) { return p.first == name; });
        if (it == out.end())
            out.emplace_back(name, *value);
        else
            it->second = *value;
    }
    return out;
}

// Unlike EntryList, this keeps unset and empty apart: unset gives empty text, which ReadIds turns
// back into unset, while an empty list gives "[]".
std::string IdList(const std::optional<std::vector<int>>& ids) {
    if (!ids) return "";
    return nlohmann::json(*ids).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::vector<int>> ReadIds(const std::optional<std::string>& text, bool unique) {
    if (!text || text->empty()) return std::nullopt;
    std::vector<int> ids;
    // With unique set, a repeated ID keeps its first place, so 4, 7, 4 becomes 4, 7. Otherwise
    // repeats stay.
    for (int id : Engine::Json::Numbers<int>(ParseJson(*text), "an id list"))
        if (!unique || std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    return ids;
}

}  // namespace

// ---- bonuses ----

void BonusesInfo::AddTalent(const std::string& talentName) {
    if (!talents) talents.emplace();
    if (int* level = FindIn(talents, talentName))
        ++*level;
    else
        talents->emplace_back(talentName, 1);
    RaiseChanged();
}

void BonusesInfo::AddBuff(const std::string& buffName, double seconds) {
    if (!buffs) buffs.emplace();
    // A second buff of the same name restarts the time rather than extending it: at time 1000,
    // adding 30 seconds to a buff due at 1050 moves its expiry to 1030.
    double expiry = Clock::SyncedTime() + seconds;
    if (double* e = FindIn(buffs, buffName))
        *e = expiry;
    else
        buffs->emplace_back(buffName, expiry);
    RaiseChanged();
}

int BonusesInfo::GetTalent(const std::string& name) const {
    // FindIn takes a non-const list. The cast only serves the lookup; the result is read through a
    // pointer to const.
    auto* self = const_cast<BonusesInfo*>(this);
    const int* level = FindIn(self->talents, name);
    return level ? *level : 0;
}

double BonusesInfo::GetBuff(const std::string& name) const {
    auto* self = const_cast<BonusesInfo*>(this);
    const double* e = FindIn(self->buffs, name);
    // With now as the fallback, expiry minus current time comes to about 0 for an absent buff. A
    // buff that has run out but is still listed returns its past expiry.
    return e ? *e : Clock::SyncedTime();
}

void BonusesInfo::SetValues(const StoredInfo* storedInfo) {
    auto* o = dynamic_cast<const BonusesInfo*>(storedInfo);
    // Null or a section of another type changes nothing and raises no change.
    if (!o) return;
    talents = o->talents;
    buffs = o->buffs;
    CheckFields();  // a buff that ran out while the game was closed is not restored
    RaiseChanged();
}

std::string BonusesInfo::SerializedData() const {
    OrderedJson j;
    j["talentsData"] = EntryList(talents, [](int v) { return std::to_string(v); });
    j["buffsData"] = EntryList(buffs, [](double v) { return FormatG15(v); });
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void BonusesInfo::ReadJson(const nlohmann::json& j) {
    // A missing member leaves the current list as it is, while a member with empty text unsets it.
    if (j.contains("talentsData"))
        talents = ReadEntries<int>(
            Text(j, "talentsData"), [](const std::string& s) { return ParseInt(s); }, "talentsData");
    if (j.contains("buffsData"))
        buffs = ReadEntries<double>(
            Text(j, "buffsData"), [](const std::string& s) { return ParseDouble(s); }, "buffsData");
}

void BonusesInfo::CheckFields() {
    if (!buffs) return;
    double now = Clock::SyncedTime();
    auto before = buffs->size();
    // The comparison is strict, so a buff that expires exactly now is still kept.
    std::erase_if(*buffs, [&](const auto& p) { return p.second < now; });
    if (buffs->size() != before) RaiseChanged();
}

// ---- quests ----

void QuestsInfo::SetCurrentQuest(std::optional<int> id) {
    // Setting a quest starts it over, even when the same ID is already active.
    if (id)
        currentQuest = QuestData{*id, 0, 0};
    else
        currentQuest.reset();
    RaiseChanged();
}

void QuestsInfo::SetCurrentQuestProgress(int value) {
    // Without an active quest the value is dropped; the change is raised either way.
    if (currentQuest) currentQuest->Progress = value;
    RaiseChanged();
}

void QuestsInfo::SetCurrentQuestAdditionalValue(int value) {
    if (currentQuest) currentQuest->AdditionalValue = value;
    RaiseChanged();
}

std::optional<int> QuestsInfo::FirstRewardQuest() const {
    if (!rewardQueue || rewardQueue->empty()) return std::nullopt;
    int id = rewardQueue->front();
    // An ID the catalogue does not know yields nothing but stays at the front, so RewardQueue()
    // can be above 0 while this returns nullopt.
    if (QuestExists && !QuestExists(id)) return std::nullopt;
    return id;
}

bool QuestsInfo::IsComplete(int id) const {
    return completedQuests &&
           std::find(completedQuests->begin(), completedQuests->end(), id) != completedQuests->end();
}

// Returns true only when the quest was newly completed. The active quest is cleared in every case.
bool QuestsInfo::CompleteQuest() {
    bool done = false;
    // This test keeps completedQuests free of repeats and stops a quest from queueing its reward a
    // second time.
    if (currentQuest && !IsComplete(currentQuest->ID)) {
        if (!completedQuests) completedQuests.emplace();
        if (!rewardQueue) rewardQueue.emplace();
        completedQuests->push_back(currentQuest->ID);
        rewardQueue->push_back(currentQuest->ID);
        done = true;
    }
    currentQuest.reset();
    RaiseChanged();
    return done;
}

void QuestsInfo::RemoveFirstReward() {
    if (rewardQueue && !rewardQueue->empty()) rewardQueue->erase(rewardQueue->begin());
}

void QuestsInfo::SetValues(const StoredInfo* storedInfo) {
    auto* o = dynamic_cast<const QuestsInfo*>(storedInfo);
    if (!o) return;
    currentQuest = o->currentQuest;
    completedQuests = o->completedQuests;
    rewardQueue = o->rewardQueue;
    // Runs before the change is raised, so listeners do not see an active quest that the catalogue
    // rejects.
    CheckFields();
    RaiseChanged();
}

std::string QuestsInfo::SerializedData() const {
    OrderedJson j;
    // The order is ID, progress, baseline: quest 12 with progress 3 and baseline 40 is "12|3|40".
    // ReadJson relies on it.
    j["currentQuestData"] = currentQuest ? std::to_string(currentQuest->ID) + "|" +
                                               std::to_string(currentQuest->Progress) + "|" +
                                               std::to_string(currentQuest->AdditionalValue)
                                         : std::string();
    j["completedQuestsData"] = IdList(completedQuests);
    j["rewardQueueData"] = IdList(rewardQueue);
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void QuestsInfo::ReadJson(const nlohmann::json& j) {
    if (j.contains("currentQuestData")) {
        // Cleared first, so text that is empty or malformed ends with no active quest instead of
        // the previous one.
        currentQuest.reset();
        auto text = Text(j, "currentQuestData");
        if (text && !text->empty()) {
            std::vector<int> parts;
            std::size_t start = 0;
            bool ok = true;
            // Each pass parses the piece up to the next bar. "12|3|40" yields 12, 3 and 40, and
            // the piece without a following bar ends the loop; a piece that is no integer rejects
            // the whole text.
            while (ok) {
                auto bar = text->find('|', start);
                auto n = ParseInt(std::string_view(*text).substr(
                    start, bar == std::string::npos ? std::string::npos : bar - start));
                if (!n)
                    ok = false;
                else
                    parts.push_back(*n);
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
            // Fields after the third are ignored. Without a catalogue any ID passes here, and a
            // later CheckFields drops an unknown one once QuestExists is set.
            if (ok && parts.size() >= 3 && (!QuestExists || QuestExists(parts[0])))
                currentQuest = QuestData{parts[0], parts[1], parts[2]};
        }
    }
    if (j.contains("completedQuestsData")) completedQuests = ReadIds(Text(j, "completedQuestsData"), true);
    if (j.contains("rewardQueueData")) rewardQueue = ReadIds(Text(j, "rewardQueueData"), false);
}

void QuestsInfo::CheckFields() {
    // Only the active quest is checked. Completed and queued IDs stay even if unknown;
    // FirstRewardQuest filters the queue when it is read.
    if (currentQuest && QuestExists && !QuestExists(currentQuest->ID)) currentQuest.reset();
}

}  // namespace Data
