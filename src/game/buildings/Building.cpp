/*
 * Works out a live building's income, interval, stage and upgrade texts from its saved state,
 * catalogue entry and bonus table. Init connects these with the scene object and ends in Refresh,
 * which copies the base figures from the state; after a change of levels Refresh must run again,
 * or the copies stay old. Bonuses are added when the income is asked for and are not stored. An
 * upgrade's description compares the present figures with those for levels raised by one, without
 * touching the saved state.
 */
#include "game/buildings/Building.h"

#include <cmath>

#include "core/persistence/User.h"
#include "core/persistence/WalletInfo.h"
#include "core/persistence/WorldRow.h"
#include "data/catalog/BuildingInfo.h"
#include "data/catalog/MoneyTypeNames.h"
#include "data/format/Extensions.h"
#include "data/format/NumberFormat.h"
#include "data/localization/Localizator.h"
#include "engine/core/Const.h"
#include "engine/core/GameObject.h"
#include "game/buildings/BuildingObject.h"
#include "game/buildings/BuildingPlatform.h"
#include "game/buildings/BuildingPopups.h"
#include "game/progression/bonuses/BonusManager.h"

namespace Game {

std::string CurrencyIcon(Data::MoneyType type) {
    const std::string_view name = Data::MoneyTypeName(type);
    // A type without a name shows the icon of coins.
    return std::string(name.empty() ? Data::MoneyTypeName(Data::MoneyType::Coins) : name);
}

std::string Signed(double delta, const std::string& text) {
    std::string out;
    if (delta > 0) out.push_back('+');
    out.append(text);
    return out;
}

Building::~Building() {
    // The scene object may outlive this building for the rest of a scene unload: no tap may reach it.
    if (BuildingObject* o = buildingObject.get()) o->OnClick = nullptr;
}

// Null when there is no current user, no user info or no wallet, so callers must check.
Data::WalletInfo* Building::Wallet() {
    Data::User* user = Data::User::Current;
    return user && user->UserInfo ? user->UserInfo->Wallet.get() : nullptr;
}

Data::Price Building::Income() const {
    // Bonuses are applied to a copy; applying them to the member would add them again on each
    // call.
    Data::Price p = income;
    if (bonusManager) bonusManager->CalcIncomeBonuses(p);
    return p;
}

Data::Price Building::IPS() const {
    // Built on the income with bonuses and on the virtual Interval(), so a subclass that overrides
    // the interval changes this rate too.
    return Income() / Interval();
}

std::string Building::Name() const {
    return buildingState ? buildingState->Name : std::string();
}

std::optional<Engine::Vector3> Building::Enter() const {
    if (BuildingObject* o = Object()) return o->Enter();
    return std::nullopt;
}

BuildingObject* Building::Object() const {
    return buildingObject.get();
}

std::shared_ptr<Data::BuildingInfo> Building::Info() const {
    return buildingState ? buildingState->BuildingInfo() : nullptr;
}

std::vector<int> Building::Levels() const {
    std::vector<int> levels;
    if (buildingState && buildingState->Upgrades) levels = *buildingState->Upgrades;
    // Stored levels {2, 1} with four upgrades in the catalogue become {2, 1, 0, 0}. A longer
    // stored list is not cut, so an index valid for the catalogue is valid in the result.
    if (auto info = Info(); info && levels.size() < info->Upgrades.size())
        levels.resize(info->Upgrades.size(), 0);
    return levels;
}

int Building::Level(std::size_t index) const {
    if (!buildingState || !buildingState->Upgrades || index >= buildingState->Upgrades->size()) return 0;
    return (*buildingState->Upgrades)[index];
}

// The state, the bonus table and the object are borrowed, not owned. A null object is accepted:
// the building then has figures but nothing to show or tap.
void Building::Init(Data::BuildingState* state, Game::BonusManager* bonuses, BuildingObject* object) {
    buildingState = state;
    bonusManager = bonuses;
    buildingObject = object;
    if (object) {
        // ShowUpgradeShop is virtual, so a tap opens whatever window a subclass provides.
        object->OnClick = [this] { ShowUpgradeShop(); };
        if (object->gameObject()) object->gameObject()->SetActive(true);
        if (BuildingPlatform* platform = object->Platform.get()) platform->SetState(VisualState::Active);
    }
    // Comes last because Refresh reads the state and shows the stage on the object, both set
    // above.
    Refresh();
}

// Without a state the earlier figures stay as they are. Without a catalogue entry the stage falls
// back to 0.
void Building::Refresh() {
    if (!buildingState) return;
    income = buildingState->Income();
    interval = buildingState->Interval();
    auto info = Info();
    const std::vector<int> levels = Levels();
    stage = info ? info->GetStage(levels) : 0;
    // An interval of 4 gives 15; zero or a negative one gives 0 instead of a division by zero.
    carringCapacity = interval > 0 ? 60.f / interval : 0.f;
    if (BuildingObject* o = Object()) o->ShowStage(stage);
}

std::optional<std::vector<int>> Building::NextLevels(int upgradeIndex) const {
    auto info = Info();
    if (upgradeIndex < 0 || !buildingState || !info) return std::nullopt;
    if (static_cast<std::size_t>(upgradeIndex) >= info->Upgrades.size()) return std::nullopt;
    std::vector<int> levels = Levels();
    // Raises a copy: {2, 0} with index 1 gives {2, 1}. Levels() has padded the list to the
    // catalogue's size, so the index checked above is in range.
    levels[static_cast<std::size_t>(upgradeIndex)] += 1;
    return levels;
}

UpgradeDescription Building::UpgradeTexts(const Data::BuildingInfo& info, int upgradeIndex) {
    using Data::Localization::Localizator;
    UpgradeDescription d;
    d.Title = Localizator::localized(Default::Format("{0}_upgrade_{1}", info.Name(), upgradeIndex));
    d.Description =
        Localizator::localized(Default::Format("{0}_upgrade_{1}_descr", info.Name(), upgradeIndex));
    return d;
}

double Building::SetIncomeChange(UpgradeDescription& d, const Data::Price& now, const Data::Price& next) {
    const double delta = next.Value - now.Value;
    d.ValueIcon = CurrencyIcon(now.Type);
    // For a change too small to show, ValueString stays unset, though the icon is already filled
    // in.
    if (std::abs(delta) > Engine::Const::Tiny)
        d.ValueString = Signed(delta, Default::Extensions::ToPostfixNotation(delta, false));
    return delta;
}

std::optional<UpgradeDescription> Building::GetUpgradeDescription(int upgradeIndex) const {
    auto levels = NextLevels(upgradeIndex);
    if (!levels) return std::nullopt;
    // A result from NextLevels means the catalogue entry exists, so info is dereferenced below
    // without another check.
    auto info = Info();
    UpgradeDescription d = UpgradeTexts(*info, upgradeIndex);
    double delta = 0;
    switch (info->Upgrades[static_cast<std::size_t>(upgradeIndex)].ValueTarget) {
        case Data::ValueTargetEnum::Income: {
            Data::Price next = info->GetIncome(*levels);
            // Income() includes the bonuses, so the raised income needs them as well; otherwise
            // the difference would mix figures with and without them.
            if (bonusManager) bonusManager->CalcIncomeBonuses(next);
            delta = SetIncomeChange(d, Income(), next);
            break;
        }
        case Data::ValueTargetEnum::Time:
            // A shorter interval gives a negative change: from 5 to 4.5 it is -0.5, which brings
            // its own minus sign, while an increase gets a "+".
            delta = static_cast<double>(info->GetInterval(*levels) - Interval());
            d.ValueIcon = TimeIcon;
            if (std::abs(delta) > Engine::Const::Tiny)
                d.ValueString = Default::Format("{0}{1:G2} {2}", delta > 0 ? "+" : "", delta,
                                                Data::Localization::Localizator::localized("sec"));
            break;
        // Other targets have no figure to compare: the change stays 0 and no icon is set.
        default:
            d.ValueString = std::string();
            break;
    }
    d.Value = delta;
    return d;
}

void Building::ShowUpgradeShop() {
    BuildingPopups::ShowBuildingsUpgradesWindow(*this);
}

}  // namespace Game
