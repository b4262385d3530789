/*
 * Fills the windows that sell buildings and worlds, and passes a confirmed purchase on to the code
 * that carries it out. The building list keeps a reference to the controller it was opened with,
 * finds a fresh one when that is gone, and rebuilds its rows from it on opening and after a
 * purchase. The world window keeps two indices into the same world list, the player's world and
 * the page on view, and their comparison decides what a page offers. Both windows hook up their
 * buttons in Awake, so the handlers act on state that Show sets later.
 */
#include "ui/windows/PurchaseWindows.h"

#include <algorithm>

#include "core/persistence/User.h"
#include "core/persistence/UserInfo.h"
#include "core/persistence/WalletInfo.h"
#include "core/persistence/WorldsInfo.h"
#include "data/catalog/BuildingInfo.h"
#include "data/catalog/Buildings.h"
#include "data/catalog/World.h"
#include "data/localization/Localizator.h"
#include "engine/core/GameObject.h"
#include "engine/resources/ChildPool.h"
#include "game/buildings/BuildingsController.h"
#include "game/buildings/WalletLink.h"
#include "game/effects/Icons.h"
#include "game/startup/Autoplay.h"
#include "game/startup/WorldPurchase.h"
#include "game/tutorial/FirstTutorial.h"
#include "game/world/WorldController.h"
#include "data/format/NumberFormat.h"
#include "engine/core/Strings.h"
#include "ui/popups/NotePopup.h"
#include "ui/windows/UpgradeLine.h"
#include "ui/windows/UpgradeWindow.h"
#include "ui/widgets/Fields.h"

namespace Game {

using Data::Localization::Localizator;
using Default::SetActive;
using Default::SetText;

// Only the name is lowered, so the word has to be passed in lower case: "department" matches a
// name containing "Department", but "Department" as the word would match nothing.
bool NameHas(const Data::BuildingInfo& info, const char* word) {
    return Engine::Strings::ToLower(info.Name()).find(word) != std::string::npos;
}

// The held controller is used only while it is not being destroyed and still has a world.
// Otherwise the shown world is asked, and the result is null when there is no shown world or its
// controller is of another type, so callers have to check it.
BuildingsController* SceneBuildingsController(BuildingsController* held) {
    if (held && !held->IsDestroying() && held->World()) return held;
    WorldController* world = ShownWorld();
    return world ? dynamic_cast<BuildingsController*>(world->BuildingsController()) : nullptr;
}

std::vector<std::shared_ptr<Data::BuildingInfo>> DepartmentsByPrice() {
    std::vector<std::shared_ptr<Data::BuildingInfo>> rows;
    for (const std::shared_ptr<Data::BuildingInfo>& info : Data::Buildings::Instance().AllBuildings())
        if (info && NameHas(*info, "department")) rows.push_back(info);
    // Only the amount is compared, the currency plays no part. The stable sort also keeps row
    // positions the same between two refreshes, so a field keeps showing the same department.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a->Cost.Value < b->Cost.Value; });
    return rows;
}

void BindClose(Engine::UI::Button* button, std::function<void()> hide) {
    if (button) button->onClick.Add(std::move(hide));
}

// ---------------------------------------------------------------- buy rows

void BuildingBuyRow::Show(const std::shared_ptr<Data::BuildingInfo>& info, BuildingBuyAction onBuy) {
    // Both lambdas hold their own shared pointer to the building, so it outlives the caller's
    // reference. The -1 stands where an upgrade line passes its upgrade index, because this is the
    // purchase of the building itself.
    if (auto* b = button.get()) {
        b->Show(info->Cost, [info, onBuy] { if (onBuy) onBuy(info); }, false, false);
        b->Held = [info] { return FirstTutorial::Holds(info->Name(), -1, info->Cost); };
    }
    if (gameObject()) gameObject()->SetActive(true);
}

void BuildingBuyRow::Hide() {
    if (gameObject()) gameObject()->SetActive(false);
}

// The base call takes over the action and shows the price button; after that only the two texts
// are replaced, with the same wording for whichever building is passed.
void CashierBuyRow::Show(const std::shared_ptr<Data::BuildingInfo>& info, BuildingBuyAction onBuy) {
    BuildingBuyRow::Show(info, std::move(onBuy));
    SetText(title, Localizator::localized("cashier_new"));
    SetText(description, Localizator::localized("cashier_new_description"));
}

// Fields are reused between refreshes, so both branches set the bought flag and the button
// explicitly. Leaving one out would let the look of an earlier state show through after a
// purchase.
void BuildingsBuyField::Show(const std::shared_ptr<Data::BuildingInfo>& info, bool bought, bool locked,
                             BuildingBuyAction onBuy) {
    shown = info;
    SetText(nameText, Localizator::localized(info->Name()));
    SetText(descriptionText, Localizator::localized(info->Name() + "_descr"));
    ShowIcon(icon.get(), info->Icon);
    if (bought) {
        if (auto* b = button.get()) b->Hide();
        SetActive(boughtFlag.get(), true);
    } else {
        if (auto* b = button.get()) {
            b->Show(info->Cost, [info, onBuy] { if (onBuy) onBuy(info); }, false, locked);
            b->Held = [info] { return FirstTutorial::Holds(info->Name(), -1, info->Cost); };
        }
        SetActive(boughtFlag.get(), false);
    }
    // The colour depends on locked alone, not on bought.
    if (auto* c = colorSetter.get()) c->Set(locked ? "locked" : "default");
    if (gameObject()) gameObject()->SetActive(true);
}

// ---------------------------------------------------------------- the building list

void BuildingsBuyWindow::Awake() {
    SingletonPopup::Awake();
    // A duplicate leaves before any listener is added, so only the instance that stays reacts to
    // its buttons.
    if (isDuplicate()) return;
    Engine::Ref<BuildingsBuyWindow> self(this);
    BindClose(closeButton.get(), [self] { if (self) self->Hide(); });
    if (Engine::UI::Button* b = upgradesButton.get()) b->onClick.Add([self] { if (self) self->ShowUpgrades(); });
}

// The controller is looked up before hiding: with none to show upgrades for, the list stays open
// instead of closing onto nothing.
void BuildingsBuyWindow::ShowUpgrades() {
    BuildingsController* controller = SceneBuildingsController(buildingsController.get());
    if (!controller) return;
    Hide();
    if (BuildingsUpgradesWindow* w = BuildingsUpgradesWindow::Instance()) w->Show(controller);
}

// Fields come from the container's children, or from the window's own object when no container is
// set, and are cloned when the index goes past the existing ones.
BuildingsBuyField* BuildingsBuyWindow::Field(int index) {
    return Engine::GetChildOrClone<BuildingsBuyField>(fieldsContainer ? fieldsContainer.get() : gameObject(), index,
                                                      buildingsBuyFields);
}

// The rows are filled before the popup is shown, so it does not open with the content of the
// previous visit.
void BuildingsBuyWindow::Show(BuildingsController* controller) {
    buildingsController = Engine::Ref<BuildingsController>(controller);
    ShowRows();
    SingletonPopup::Show();
}

// Stores the controller it resolved, so later calls start from a live one. With no controller at
// all the list still appears, each row unbought and locked.
void BuildingsBuyWindow::ShowRows() {
    BuildingsController* controller = SceneBuildingsController(buildingsController.get());
    buildingsController = Engine::Ref<BuildingsController>(controller);
    const std::vector<std::shared_ptr<Data::BuildingInfo>> rows = DepartmentsByPrice();
    int owned = 0;
    Engine::Ref<BuildingsBuyWindow> self(this);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool bought = controller && controller->Item(rows[i].get());
        const bool locked = !controller || !controller->IsAvailable(*rows[i]);
        owned += bought ? 1 : 0;
        if (BuildingsBuyField* field = Field(static_cast<int>(i)))
            field->Show(rows[i], bought, locked, [self](const std::shared_ptr<Data::BuildingInfo>& info) {
                if (self) self->OnBuySuccess(info);
            });
    }
    // The counter is owned out of listed departments: with two of five bought it ends in "2/5". If
    // the text cannot be formatted, the title is left empty.
    SetText(title, Default::TryFormat("{0} {1}/{2}", std::vector<Default::FormatArg>{
                                                         Localizator::localized("buy_window_title"), owned,
                                                         static_cast<int>(rows.size())})
                       .value_or(""));
    // Hides fields left over from a longer list: with 5 rows and 8 fields, indices 5 to 7 are
    // switched off.
    if (buildingsBuyFields)
        for (std::size_t i = rows.size(); i < buildingsBuyFields->size(); ++i)
            SetActive((*buildingsBuyFields)[i]->gameObject(), false);
}

// Runs when the button fires and makes the purchase itself. The rows are rebuilt whatever the
// outcome, because one purchase can change the counter and the locks of other rows.
void BuildingsBuyWindow::OnBuySuccess(const std::shared_ptr<Data::BuildingInfo>& info) {
    if (BuildingsController* controller = SceneBuildingsController(buildingsController.get()))
        controller->BuyBuilding(info);
    ShowRows();
}

// ---------------------------------------------------------------- the new-world window

void NewWorldWindow::Awake() {
    SingletonPopup::Awake();
    if (isDuplicate()) return;
    Engine::Ref<NewWorldWindow> self(this);
    BindClose(closeButton.get(), [self] { if (self) self->Hide(); });
    if (auto* b = prevWorld.get()) b->onClick.Add([self] { if (self) self->Prev(); });
    if (auto* b = nextWorld.get()) b->onClick.Add([self] { if (self) self->Next(); });
}

void NewWorldWindow::Show() {
    SingletonPopup::Show();
    const auto& worlds = Data::Worlds::Instance().AllWorlds();
    playerWorldIndex = 0;
    // Without a user or a current world the index stays 0, and a negative result from the lookup
    // is raised to 0 as well.
    if (Data::User* user = Data::User::Current; user && user->UserInfo && user->UserInfo->Worlds)
        if (std::shared_ptr<Data::World> current = user->UserInfo->Worlds->CurrentWorld())
            playerWorldIndex = std::max(0, Data::Worlds::Instance().IndexOf(current->Name));
    // Opens on the world after the player's, if there is one. With 4 worlds, index 1 opens page 2,
    // while index 3 stays on 3 because 3 + 1 is not below 4.
    currentWorldIndex = playerWorldIndex + 1 < static_cast<int>(worlds.size()) ? playerWorldIndex + 1 : playerWorldIndex;
    Refresh();
    // Refresh ends with this call too, but returns before it when the index is outside the list;
    // the arrows and the number are updated here in that case as well.
    RefreshBottom();
}

// Draws one page and sets the buy button, the bought mark and the "you are here" field together in
// each branch, since the same objects serve all pages. Worlds before the player's count as bought
// purely by their position in the list.
void NewWorldWindow::Refresh() {
    const auto& worlds = Data::Worlds::Instance().AllWorlds();
    if (currentWorldIndex < 0 || currentWorldIndex >= static_cast<int>(worlds.size())) return;
    const std::shared_ptr<Data::World>& world = worlds[static_cast<std::size_t>(currentWorldIndex)];
    ShowIcon(icon.get(), world->Icon);
    SetText(worldName, Localizator::localized(world->Name));
    SetText(worldDescription, Localizator::localized(world->Name + "_descr"));
    if (auto* bar = incomeMultiplier.get()) bar->ShowRight(Default::Format("X{0:F0}", world->Multiplier), false);
    if (auto* p = worldPrice.get()) p->Show(world->Cost);
    auto* button = buyButton.get();
    if (currentWorldIndex == playerWorldIndex) {
        if (button) button->Hide();
        SetActive(boughtWorld.get(), false);
        SetActive(urhereField.get(), true);
    } else if (currentWorldIndex > playerWorldIndex) {
        Engine::Ref<NewWorldWindow> self(this);
        if (button) button->Show(world->Cost, [self] { if (self) self->OnBuy(); }, false, false);
        SetActive(boughtWorld.get(), false);
        SetActive(urhereField.get(), false);
    } else {
        if (button) button->Hide();
        SetActive(boughtWorld.get(), true);
        SetActive(urhereField.get(), false);
    }
    RefreshBottom();
}

// Indices count from 0 but the label from 1: index 0 of 4 shows "1/4" with the back arrow off,
// index 3 shows "4/4" with the forward arrow off.
void NewWorldWindow::RefreshBottom() {
    const int count = static_cast<int>(Data::Worlds::Instance().AllWorlds().size());
    if (auto* b = prevWorld.get()) b->interactable = currentWorldIndex > 0;
    if (auto* b = nextWorld.get()) b->interactable = currentWorldIndex < count - 1;
    SetText(worldNumber, std::to_string(currentWorldIndex + 1) + "/" + std::to_string(count));
}

// Checks the bound itself, so a call that does not come through the disabled arrow cannot leave
// the list either.
void NewWorldWindow::Prev() {
    if (currentWorldIndex <= 0) return;
    --currentWorldIndex;
    Refresh();
}

void NewWorldWindow::Next() {
    if (currentWorldIndex + 1 >= static_cast<int>(Data::Worlds::Instance().AllWorlds().size())) return;
    ++currentWorldIndex;
    Refresh();
}

// Tests the page again at the moment of buying, so only a world after the player's can reach the
// purchase. The local shared pointer keeps the world alive while BuyWorld runs.
void NewWorldWindow::OnBuy() {
    const auto& worlds = Data::Worlds::Instance().AllWorlds();
    if (currentWorldIndex <= playerWorldIndex || currentWorldIndex >= static_cast<int>(worlds.size())) return;
    const std::shared_ptr<Data::World> world = worlds[static_cast<std::size_t>(currentWorldIndex)];
    switch (BuyWorld(*world)) {
        case WorldPurchaseResult::Bought:
            Hide();
            break;
        case WorldPurchaseResult::NotEnoughMoney:
            if (auto* note = Default::NotePopup::Instance()) {
                // The note appears at the price field, or at the origin when the window has none.
                // The window stays open so the player can page on.
                Engine::Vector3 at = worldPrice ? worldPrice->transform().position() : Engine::Vector3{0, 0, 0};
                note->Show(at, {0, 0, 0}, Default::Allow::CenterBottom, Localizator::localized("no_money"));
            }
            break;
        case WorldPurchaseResult::NotForSale:
            break;
    }
}

}  // namespace Game
