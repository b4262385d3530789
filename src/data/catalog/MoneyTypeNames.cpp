/*
 * Converts currencies to and from their names through one table, which each lookup scans from the
 * top, so a spelling is kept in a single place.
 */
#include "data/catalog/MoneyTypeNames.h"

#include "engine/core/Strings.h"

namespace Data {

namespace {
struct Named {
    MoneyType type;
    std::string_view name;
};
// A currency added to the enum needs a row here; without one its name comes back empty.
constexpr Named kNames[] = {{MoneyType::Coins, "Coins"},
                            {MoneyType::Hearts, "Hearts"},
                            {MoneyType::Energy, "Energy"},
                            {MoneyType::Hard, "Hard"}};
}  // namespace

std::string_view MoneyTypeName(MoneyType type) {
    for (const Named& n : kNames)
        if (n.type == type) return n.name;
    return {};
}

std::string MoneyTypeKey(MoneyType type) {
    return Engine::Strings::ToLower(MoneyTypeName(type));
}

std::optional<MoneyType> MoneyTypeFromName(std::string_view name) {
    for (const Named& n : kNames)
        if (Engine::Strings::EqualsIgnoreCase(n.name, name)) return n.type;
    return std::nullopt;
}

}  // namespace Data
