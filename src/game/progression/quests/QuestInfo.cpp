/*
 * Gives a quest's bare progress number its meaning: the text, the bar's fraction and whether the
 * quest is done. The base class treats progress as yes or no, the value quests compare it with a
 * target read from the table cells, and the upgrade quests shift what is displayed by one for the
 * parking. Name builds the translation key that Description looks up, so overriding Name also
 * changes the description.
 */
#include "game/progression/quests/QuestInfo.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "data/localization/Localizator.h"

namespace Data {

namespace {

using Localization::Localizator;

// The quest texts are composite formats with one placeholder: "{0}" or "{0:...}" takes the count.
std::string FillCount(const std::string& format, int value) {
    // Anything after the colon is dropped, not applied: "Serve {0:N0} guests" with 5 gives "Serve
    // 5 guests". A placeholder that is never closed is copied as it stands.
    std::string out;
    const std::string number = std::to_string(value);
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format.compare(i, 2, "{0") == 0) {
            auto close = format.find('}', i);
            // The found brace lies at i + 2 or later, because i and i + 1 hold "{0", so this index
            // stays inside the string.
            if (close != std::string::npos && (format[i + 2] == '}' || format[i + 2] == ':')) {
                out += number;
                // The loop's own increment then steps past the closing brace.
                i = close;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

// The whole cell as an integer, or nothing.
bool ReadInt(const std::string& cell, int& out) {
    std::string_view s = cell;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // std::from_chars does not accept a leading plus.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    // For "12a" the parse succeeds and sets out to 12 but stops early, so callers must go by the
    // result and not by out.
    return !s.empty() && res.ec == std::errc() && res.ptr == s.data() + s.size();
}

}  // namespace

const char* QuestTypeName(QuestType type) {
    switch (type) {
        case QuestType::Build:
            return "Build";
        case QuestType::Upgrade:
            return "Upgrade";
        case QuestType::Service:
            return "Service";
    }
    // Reached only by a value outside the enum.
    return "Build";
}

std::string QuestInfo::Name() const {
    return fmt::format("quest_{}_{}", QuestTypeName(Type), BuildingName);
}
std::string QuestInfo::Description() const {
    return Localizator::localized(Name() + "_descr");
}
void QuestInfo::SetData(const std::vector<std::string>&) {}
std::string QuestInfo::GetProgressString(int progress) const {
    return progress < 1 ? "0/1" : "1/1";
}
bool QuestInfo::IsComplete(int progress) const {
    return progress > 0;
}
float QuestInfo::GetProgress(int progress) const {
    return progress <= 0 ? 0.f : 1.f;
}

std::string ValueQuestInfo::Description() const {
    return FillCount(QuestInfo::Description(), Value);
}

void ValueQuestInfo::SetData(const std::vector<std::string>& cells) {
    int v = 0;
    // A missing or unreadable first cell makes the target 1.
    Value = !cells.empty() && ReadInt(cells[0], v) ? v : 1;
}

// The count shown stays within 0 and the target: the world may pass the target a moment before the quest
// is checked and completed ("2/1" would read as a fault).
std::string ValueQuestInfo::GetProgressString(int progress) const {
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds are reversed.
    return fmt::format("{}/{}", std::clamp(progress, 0, std::max(Value, 0)), Value);
}
bool ValueQuestInfo::IsComplete(int progress) const {
    return progress >= Value;
}
float ValueQuestInfo::GetProgress(int progress) const {
    return static_cast<float>(progress) / static_cast<float>(Value);
}

std::string UpgradeQuestInfo::Name() const {
    return fmt::format("quest_{}_{}_{}", QuestTypeName(Type), UpgradeIndex, BuildingName);
}

std::string UpgradeQuestInfo::Description() const {
    // With a Value of 4 the parking's text asks for 3.
    if (IsParking()) return FillCount(QuestInfo::Description(), Value - 1);
    return ValueQuestInfo::Description();
}

void UpgradeQuestInfo::SetData(const std::vector<std::string>& cells) {
    ValueQuestInfo::SetData(cells);
    int v = 0;
    UpgradeIndex = cells.size() > 1 && ReadInt(cells[1], v) ? v : 0;
}

std::string UpgradeQuestInfo::GetProgressString(int progress) const {
    // Parking with a Value of 4 and a progress of 2 reads "1/3". IsComplete is not shifted: it
    // still needs a progress of 4, which is when this reads "3/3".
    if (IsParking()) return fmt::format("{}/{}", std::clamp(progress - 1, 0, std::max(Value - 1, 0)), Value - 1);
    return ValueQuestInfo::GetProgressString(progress);
}

float UpgradeQuestInfo::GetProgress(int progress) const {
    if (IsParking()) return static_cast<float>(progress - 1) / static_cast<float>(Value - 1);
    return ValueQuestInfo::GetProgress(progress);
}

}  // namespace Data
