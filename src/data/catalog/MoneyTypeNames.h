#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "data/catalog/Price.h"

namespace Data {

// The currency's name as tables, scenarios, saves and icons spell it: "Coins", "Hearts", "Energy", "Hard";
// empty for a value outside the enum.
std::string_view MoneyTypeName(MoneyType type);
// The same in lower case ("coins"), as scenario files and run logs write it.
std::string MoneyTypeKey(MoneyType type);
// The currency a name means, in any letter case; none for another word.
std::optional<MoneyType> MoneyTypeFromName(std::string_view name);

}  // namespace Data
