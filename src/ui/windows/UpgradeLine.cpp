/*
 * Draws upgrade rows for a building and decides when an upgrade can be bought. A field creates one
 * line per upgrade of its building, and each line works out its next price, level and texts, then
 * keeps its button in step with the wallet. A purchase travels upwards through callbacks, from the
 * line to its field and on to the field's owner, after which the field redraws its lines. The line
 * and field kinds call the base Show first and then add figures of their own, some of them renewed
 * in Update.
 */
#include "ui/windows/UpgradeLine.h"

#include <cmath>

#include "core/persistence/WalletInfo.h"
#include "data/balance/BalanceTables.h"
#include "data/catalog/BuildingInfo.h"
#include "data/localization/Localizator.h"
#include "engine/core/Const.h"
#include "engine/core/GameObject.h"
#include "engine/resources/ChildPool.h"
#include "engine/ui/Layout.h"
#include "game/buildings/Cash.h"
#include "game/buildings/Department.h"
#include "game/buildings/Parking.h"
#include "game/buildings/WalletLink.h"
#include "game/effects/Icons.h"
#include "game/tutorial/FirstTutorial.h"
#include "data/format/Extensions.h"
#include "data/format/NumberFormat.h"
#include "engine/core/Strings.h"
#include "ui/widgets/Fields.h"

namespace Game {

using Data::Localization::Localizator;
using Default::SetActive;
using Default::SetText;

namespace {

// An empty string counts as blank. The cast is needed because std::isspace is undefined for
// negative char values, which bytes of non-ASCII text can be.
bool Blank(const std::string& s) {
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

namespace UpgradeTexts {

// Below 100 three significant digits are kept, above that no decimals: 12.345 becomes "12.3" and
// 250.4 becomes "250".
std::string Rate(double perMinute) {
    return Default::ToString(perMinute, perMinute < 100 ? "G3" : "F0");
}

std::string CapacityRate(double perMinute, const std::string& min) {
    const double fraction = perMinute - std::floor(perMinute);
    // Rounded to one decimal, half to even: 2.96 has the fraction 1.0 and shows as "3.0".
    const double rounded = std::nearbyint(fraction * 10) / 10;
    // The rounded fraction is a multiple of 0.1, so comparing with 0.09 separates 0.1 from 0
    // without an exact floating-point test. A rate of 2.04 rounds to 0 and shows as "2", 2.5 shows
    // as "2.5".
    return Default::Format(rounded > 0.09 ? "{0:F1}/{1}" : "{0:F0}/{1}", perMinute, min);
}

// Gives the occupied share: 3 of 10 places is 1 - 7/10, or 30 percent. The dash for no capacity
// also avoids dividing by zero.
std::string Occupancy(int capacity, int occupied) {
    if (capacity <= 0) return "-";
    const double share = 1.0 - static_cast<double>(capacity - occupied) / capacity;
    return Default::ToString(share, "P0");
}

// Falls back to the bare number when the localized pattern cannot be formatted.
std::string Level(int level) {
    return Default::TryFormat(Localizator::localized("lvl_habitat"), std::vector<Default::FormatArg>{level})
        .value_or(std::to_string(level));
}

// Turns the time between two events into events per minute: an interval of 2 gives 30. An interval
// at or near zero gives 0 instead of a huge or infinite rate.
double PerMinute(double interval) {
    return interval > Engine::Const::Tiny ? 60.0 / interval : 0.0;
}

}  // namespace UpgradeTexts

void ShowIcon(Engine::UI::Image* image, const std::string& icon) {
    if (!image) return;
    const std::string sprite = IconSpriteName(icon);
    image->sprite = sprite;
    // An empty sprite name hides the whole object, and a later icon brings it back, which reused
    // rows depend on.
    if (image->gameObject()) image->gameObject()->SetActive(!sprite.empty());
}

// Prices the step from the given level to the next. If the table ends at level 10, level 9 asks
// for the price of 10 and level 10 gives nothing. An unknown upgrade index or a missing table
// gives nothing too, so callers cannot tell these cases from a finished upgrade.
std::optional<Data::Price> NextUpgradePrice(const Data::BuildingInfo& info, int upgradeType, int level) {
    if (upgradeType < 0 || upgradeType >= static_cast<int>(info.Upgrades.size())) return std::nullopt;
    const Data::UpgradesInfo& up = info.Upgrades[static_cast<std::size_t>(upgradeType)];
    Data::BalanceTables::BalanceTable* table = Data::BalanceTables::BalanceTables::Find(up.BalanceTable);
    if (!table || level >= table->MaxLevel(up.BalanceTableKey)) return std::nullopt;
    return Data::Price(up.Currency, table->GetPrice(up.BalanceTableKey, level + 1));
}

// ---------------------------------------------------------------- ParamBar

void ParamBar::SetLeft(const std::string& left, std::optional<Engine::Color> color) {
    if (color)
        if (auto* g = barGraphic.get()) g->color = *color;
    SetText(leftText, left);
}

void ParamBar::Show(const std::string& left, const std::string& iconSprite, const std::string& right,
                    std::optional<Engine::Color> color) {
    SetLeft(left, color);
    if (auto* p = priceField.get()) p->Show(iconSprite, right);
}

void ParamBar::Show(const std::string& left, const Data::Price& price, std::optional<Engine::Color> color) {
    SetLeft(left, color);
    Show(price);
}

void ParamBar::ShowText(const std::string& left, const std::string& right, std::optional<Engine::Color> color) {
    SetLeft(left, color);
    ShowRight(right, true);
}

// With hideIcon false the icon is left as it is, not switched on. The text is activated explicitly
// because it may have been hidden before.
void ParamBar::ShowRight(const std::string& right, bool hideIcon) {
    auto* p = priceField.get();
    if (!p) return;
    if (hideIcon) SetActive(p->Image(), false);
    if (auto* t = p->Text()) {
        t->text = right;
        SetActive(t, true);
    }
}

void ParamBar::Show(const Data::Price& price) {
    if (auto* p = priceField.get()) p->Show(price);
}

// ---------------------------------------------------------------- UpgradeLine

void UpgradeLine::Awake() {
    // The listener id is kept in the member, and 0 remains when the line has no button. Purchases
    // are tied to the button's tick, so each tick goes through the checks in Buy again.
    tickListener = 0;
    if (auto* b = buyButton.get()) {
        Engine::Ref<UpgradeLine> self(this);
        tickListener = b->onTick.Add([self] {
            if (self) self->Buy();
        });
    }
}

// Levels are stored from 0 but shown from 1, so a fresh upgrade reads as level 1.
std::string UpgradeLine::GetLevelString(int lvl) const {
    return UpgradeTexts::Level(lvl + 1);
}

// Stores the row and the callback before anything can fail, then hides the line if the building
// has no description for this upgrade.
void UpgradeLine::Show(const BuildingRow& row, int type, UpgradeBuyAction onBuy) {
    building = row;
    upgradeType = type;
    onBuySuccess = std::move(onBuy);
    std::optional<UpgradeDescription> description;
    if (row.Building && row.Building->Info()) description = row.Building->GetUpgradeDescription(type);
    if (!description) {
        // Dropping the old price matters on a reused line: without it, Update and CanBuy would go
        // on working with the previous building's price.
        upgradePrice.reset();
        if (gameObject()) gameObject()->SetActive(false);
        return;
    }
    if (gameObject()) gameObject()->SetActive(true);
    const std::shared_ptr<Data::BuildingInfo> info = row.Building->Info();
    level = row.Building->Level(static_cast<std::size_t>(type));
    // The index is used here without a range check, so GetUpgradeDescription must return nothing
    // for an upgrade that has no entry in this list.
    const Data::UpgradesInfo& up = info->Upgrades[static_cast<std::size_t>(type)];
    ShowIcon(icon.get(), up.Icon);
    SetText(nameText, description->Title);
    SetText(levelText, GetLevelString(level));

    // No next price is shown as the upper-case "max" word with the button off. Update then leaves
    // the line alone, so the button stays off until the next Show.
    upgradePrice = NextUpgradePrice(*info, type, level);
    auto* p = price.get();
    if (!upgradePrice) {
        if (p) p->ShowWord(Engine::Strings::ToUpper(Localizator::localized("max")));
        if (auto* b = buyButton.get()) b->SetInteractable(false);
    } else {
        if (p) p->Show(*upgradePrice);
        if (auto* b = buyButton.get()) b->SetInteractable(CanBuy());
    }

    if (auto* d = incomeDelta.get()) {
        const std::string value = description->ValueString.value_or("");
        d->text = value;
        // A missing or blank value hides the text object instead of leaving an empty label.
        SetActive(d, !Blank(value));
    }
    SetText(incomeDecription, description->Description);
}

// Needs a price, an unlocked line and a wallet that covers the price; the tutorial is asked last
// and can still hold the purchase back. The checks before it also guarantee that the price can be
// dereferenced there.
bool UpgradeLine::CanBuy() const {
    const Data::WalletInfo* wallet = WalletLink::Current();
    if (!upgradePrice || Locked || !wallet || !wallet->Check(*upgradePrice)) return false;
    const std::shared_ptr<Data::BuildingInfo> info = building.Building ? building.Building->Info() : nullptr;
    return !info || !FirstTutorial::Holds(info->Name(), upgradeType, *upgradePrice);
}

// The wallet, the lock and the tutorial can change while the line is on screen, so the button is
// checked again here and not only in Show.
void UpgradeLine::Update() {
    if (!upgradePrice) return;
    if (auto* b = buyButton.get()) b->SetInteractable(CanBuy());
}

// Repeats the check, since the button's state may be older than the wallet. The line itself
// neither takes money nor raises the level; that is left to the callback, and without one nothing
// happens.
void UpgradeLine::Buy() {
    if (!CanBuy() || !building.Building) return;
    if (onBuySuccess) onBuySuccess(building.Building->Info(), upgradeType);
}

// ---------------------------------------------------------------- the line kinds

void CashUpgradeLine::SetCircleText(const std::string& text) {
    SetText(circleText, text);
}

void CashUpgradeLine::Show(const BuildingRow& row, int type, UpgradeBuyAction onBuy) {
    UpgradeLine::Show(row, type, std::move(onBuy));
    // The cast is stored even when it fails, so a line reused for another kind of building gets
    // null here and Update stops showing the old queue.
    cash = dynamic_cast<Cash*>(row.Building);
    if (!cash) return;
    const std::shared_ptr<Data::BuildingInfo> info = cash->Info();
    const double rate = UpgradeTexts::PerMinute(info->GetInterval(cash->Levels()));
    if (auto* bar = capacityBar.get()) bar->ShowRight(UpgradeTexts::Rate(rate) + "/" + Localizator::localized("min"), false);
    if (auto* bar = queueBar.get()) bar->ShowRight(std::to_string(cash->Queue()), false);
}

// Only the queue is renewed, as it changes while the line is open; the rate depends on the levels
// and is set in Show.
void CashUpgradeLine::Update() {
    UpgradeLine::Update();
    if (cash)
        if (auto* bar = queueBar.get()) bar->ShowRight(std::to_string(cash->Queue()), false);
}

// Shows the stored level unchanged, without the one that the base line adds.
std::string ParkingUpgradeLine::GetLevelString(int lvl) const {
    return UpgradeTexts::Level(lvl);
}

void ParkingUpgradeLine::Show(const BuildingRow& row, int type, UpgradeBuyAction onBuy) {
    UpgradeLine::Show(row, type, std::move(onBuy));
    auto* parking = dynamic_cast<Parking*>(row.Building);
    auto* info = infoText.get();
    if (!info || !parking) return;
    // The flag picks which figure this line explains: customers per minute, worked out from the
    // interval at the current levels, or the number of places.
    if (showIncome) {
        const double rate = UpgradeTexts::PerMinute(parking->Info()->GetInterval(parking->Levels()));
        info->text = UpgradeTexts::Rate(rate) + " " + Localizator::localized("customers/min");
    } else {
        info->text = std::to_string(parking->Capacity()) + " " + Localizator::localized("places");
    }
}

void DepartmentUpgradeLine::Show(const BuildingRow& row, int type, UpgradeBuyAction onBuy) {
    UpgradeLine::Show(row, type, std::move(onBuy));
    // The base has already hidden the line when there is no building, so only the extra figures
    // are skipped.
    if (!row.Building) return;
    if (auto* p = productPrice.get()) p->Show(row.Building->Income());
    SetText(capacity, Default::Extensions::ToSignificantDigits(row.Building->CarringCapacity(), 1) + " " +
                          Localizator::localized("customers_per_min"));
}

// ---------------------------------------------------------------- UpgradeField

UpgradeLine* UpgradeField::Line(int index) {
    Engine::GameObject* container = linesContainer ? linesContainer.get() : gameObject();
    return Engine::GetChildOrClone<UpgradeLine>(container, index, upgradeLines);
}

// Keeps the row even when it has no building; Refresh tests for that itself and does nothing.
void UpgradeField::Show(const BuildingRow& row, UpgradeBuyAction onBuy) {
    Line(0);  // fills the pool
    building = row;
    onBuySuccess = std::move(onBuy);
    if (!row.Building || !row.Building->Info()) {
        if (gameObject()) gameObject()->SetActive(false);
        return;
    }
    if (gameObject()) gameObject()->SetActive(true);
    const std::shared_ptr<Data::BuildingInfo> info = row.Building->Info();
    ShowIcon(iconImage.get(), info->Icon);
    SetText(nameText, Localizator::localized(info->Name()));
    SetText(descriptionText, Localizator::localized(info->Name() + "_description"));
    Refresh();
}

// Gives every line a callback into this field instead of the owner's directly. That way a purchase
// on one line redraws its siblings too, whose prices and levels may have changed with it.
void UpgradeField::Refresh() {
    if (!building.Building || !building.Building->Info()) return;
    const int count = static_cast<int>(building.Building->Info()->Upgrades.size());
    Engine::Ref<UpgradeField> self(this);
    for (int i = 0; i < count; ++i)
        if (UpgradeLine* line = Line(i))
            line->Show(building, i, [self](const std::shared_ptr<Data::BuildingInfo>& info, int type) {
                if (self) self->OnBuySuccess(info, type);
            });
    // Lines are kept for reuse, so those beyond the current building's upgrades are hidden: after
    // a building with 3 upgrades, one with 2 switches off index 2.
    if (upgradeLines)
        for (std::size_t i = static_cast<std::size_t>(count); i < upgradeLines->size(); ++i)
            SetActive((*upgradeLines)[i], false);
}

// The owner's callback has to run first, because Refresh reads the levels and prices that the
// purchase changes.
void UpgradeField::OnBuySuccess(const std::shared_ptr<Data::BuildingInfo>& info, int type) {
    if (onBuySuccess) onBuySuccess(info, type);
    Refresh();
}

void UpgradeFieldWithCapacity::Show(const BuildingRow& row, UpgradeBuyAction onBuy) {
    UpgradeField::Show(row, std::move(onBuy));
    if (!row.Building || !row.Building->Info()) return;
    const double rate = UpgradeTexts::PerMinute(row.Building->Info()->GetInterval(row.Building->Levels()));
    if (auto* bar = capacityBar.get())
        bar->ShowRight(UpgradeTexts::CapacityRate(rate, Localizator::localized("min")), false);
}

void TablesUpgradeField::Show(const BuildingRow& row, UpgradeBuyAction onBuy) {
    UpgradeField::Show(row, std::move(onBuy));
    // Null for other kinds of building, which also stops Update from showing figures of a parking
    // shown earlier.
    parking = dynamic_cast<Parking*>(row.Building);
    if (!parking) return;
    const double rate = UpgradeTexts::PerMinute(parking->Info()->GetInterval(parking->Levels()));
    if (auto* bar = capacityBar.get())
        bar->ShowRight("+" + UpgradeTexts::Rate(rate) + "/" + Localizator::localized("min"), false);
    if (auto* bar = occupiedPlacesBar.get())
        bar->ShowRight(UpgradeTexts::Occupancy(parking->Capacity(), parking->Occupied()), false);
}

// Occupancy changes while the field is open and is renewed here, while the rate keeps the value
// from the last Show.
void TablesUpgradeField::Update() {
    if (!parking) return;
    if (auto* bar = occupiedPlacesBar.get())
        bar->ShowRight(UpgradeTexts::Occupancy(parking->Capacity(), parking->Occupied()), false);
}

}  // namespace Game
