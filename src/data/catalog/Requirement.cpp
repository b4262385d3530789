/*
 * Reads a purchase condition from a line of text and tests it against a list of owned building
 * names. Text it does not recognise raises no error: the fields keep their defaults, and
 * CheckOwned lets that state pass.
 */
#include "data/catalog/Requirement.h"

#include <fmt/format.h>

#include "data/localization/Localizator.h"
#include "engine/core/Strings.h"

namespace Data {

namespace {
std::vector<std::string> SplitAtSpaces(const std::string& text) {
    std::vector<std::string> words;
    std::string current;
    for (char c : text) {
        if (c == ' ') {
            // Each space ends a word, so two spaces in a row put an empty word between them, and
            // the constructor then finds words[1] blank.
            words.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // Pushed even when empty, so the result has at least one word and words[0] can be read.
    words.push_back(current);
    return words;
}
}  // namespace

Requirement::Requirement(const std::string& text) {
    if (Engine::Strings::IsBlank(text)) return;
    auto words = SplitAtSpaces(text);
    std::string first = Engine::Strings::ToLower(words[0]);
    if ((first == "building" || first == "buildingbought") && words.size() > 1 &&
        !Engine::Strings::IsBlank(words[1])) {
        type = RequirementType::BuildingBought;
        // Stored as written; CheckOwned ignores case when comparing.
        data = words[1];
    }
}

bool Requirement::CheckOwned(const std::vector<std::string>& ownedBuildingNames) const {
    if (type != RequirementType::BuildingBought) return true;
    for (const auto& owned : ownedBuildingNames)
        if (Engine::Strings::EqualsIgnoreCase(owned, data)) return true;
    return false;
}

std::string Requirement::ToString() const {
    if (type == RequirementType::BuildingBought) {
        auto* general = Localization::Localizator::GeneralTable();
        if (!general || !general->TranslationExist("department_lock")) return std::string();
        return Localization::Localizator::localized("department_lock");
    }
    return fmt::format("{} {}", "Unknown", data);
}

void Requirement::SetUnknown() {
    type = RequirementType::Unknown;
    data.clear();
}

}  // namespace Data
