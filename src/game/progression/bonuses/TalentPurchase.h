#pragma once
#include <optional>

#include "data/catalog/Price.h"

namespace Data {
class BaseTalent;
class BonusesInfo;
class WalletInfo;
}  // namespace Data

namespace Game {

// The price of a talent's next level for a profile; none at its last level or where the table has no price.
std::optional<Data::Price> NextTalentPrice(const Data::BonusesInfo& bonuses, const Data::BaseTalent& talent);

// Buys a talent's next level: the price leaves the wallet and the level joins the bonuses (a shown
// world's table follows them at once). Returns the price paid; none, with nothing changed, when there is no
// next level or the wallet cannot pay. Saving is the caller's: a balance run's profile is never written.
std::optional<Data::Price> PayForTalent(Data::WalletInfo& wallet, Data::BonusesInfo& bonuses,
                                        const Data::BaseTalent& talent);

// The same for the player's profile, saved at once so a crash cannot give the price back or lose the level.
std::optional<Data::Price> BuyTalent(const Data::BaseTalent& talent);

}  // namespace Game
