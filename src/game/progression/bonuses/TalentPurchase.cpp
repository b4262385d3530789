/*
 * Sells the next level of a talent. PayForTalent takes the price from NextTalentPrice, checks it
 * against the wallet and only then changes wallet and bonuses; BuyTalent does this on the current
 * user and saves after a purchase.
 */
#include "game/progression/bonuses/TalentPurchase.h"

#include "core/persistence/ProgressSections.h"
#include "core/persistence/User.h"
#include "core/persistence/UserInfo.h"
#include "core/persistence/WalletInfo.h"
#include "game/progression/bonuses/Talents.h"

namespace Game {

std::optional<Data::Price> NextTalentPrice(const Data::BonusesInfo& bonuses, const Data::BaseTalent& talent) {
    const int level = bonuses.GetTalent(talent.Name);
    // At stored level 2 of 3 the price is GetPrice(3), which is prices[2]; at level 3, or for a
    // talent without prices, there is none.
    if (level >= talent.MaxLevel()) return std::nullopt;
    return talent.GetPrice(level + 1);
}

std::optional<Data::Price> PayForTalent(Data::WalletInfo& wallet, Data::BonusesInfo& bonuses,
                                        const Data::BaseTalent& talent) {
    const std::optional<Data::Price> price = NextTalentPrice(bonuses, talent);
    if (!price || !wallet.Check(*price)) return std::nullopt;
    wallet.Add(price->Type, -price->Value);
    bonuses.AddTalent(talent.Name);
    return price;
}

std::optional<Data::Price> BuyTalent(const Data::BaseTalent& talent) {
    Data::User* user = Data::User::Current;
    if (!user || !user->UserInfo || !user->UserInfo->Wallet || !user->UserInfo->Bonuses) return std::nullopt;
    std::optional<Data::Price> paid = PayForTalent(*user->UserInfo->Wallet, *user->UserInfo->Bonuses, talent);
    if (paid) Data::User::Save();
    return paid;
}

}  // namespace Game
