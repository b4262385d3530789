/*
 * Fills the department, cash-desk and parking popups, with the cards, product carousel and worker
 * icons inside them. Showing a popup finds the scene's BuildingsController, opens the window,
 * draws the content with Refresh and then moves the camera to the building that was looked up. A
 * purchase runs the other way: the widget calls the callback it was given, the popup hands the
 * purchase to the controller and refreshes itself, so levels and prices are read anew. These
 * callbacks hold a Ref to their popup and test it before use.
 */
#include "ui/windows/BuildingPopupWindows.h"

#include <algorithm>
#include <cmath>

#include "data/catalog/BuildingInfo.h"
#include "data/catalog/Buildings.h"
#include "data/localization/Localizator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/resources/ChildPool.h"
#include "engine/ui/Canvas.h"
#include "game/buildings/BuildingObject.h"
#include "game/buildings/BuildingsController.h"
#include "game/buildings/Cash.h"
#include "game/buildings/Department.h"
#include "game/buildings/Parking.h"
#include "game/tutorial/FirstTutorial.h"
#include "game/buildings/ParkingObject.h"
#include "game/effects/Icons.h"
#include "data/format/Extensions.h"
#include "data/format/NumberFormat.h"
#include "engine/core/Strings.h"
#include "ui/windows/PurchaseWindows.h"
#include "ui/windows/WindowCamera.h"
#include "ui/widgets/Fields.h"

namespace Game {

using Data::Localization::Localizator;
using Default::SetActive;
using Default::SetText;

namespace {

// Matches the catalog entry by pointer, not by name. An entry that is not built gives an empty
// row, and its null Building is what Refresh reads as "not owned".
BuildingRow RowOf(BuildingsController& controller, const Data::BuildingInfo* info) {
    for (const BuildingRow& row : controller.AllBuildings())
        if (row.Building && row.Building->Info().get() == info) return row;
    return {};
}
std::string FirstOf(const std::vector<std::string>& data) {
    return data.empty() ? std::string() : data.front();
}
// Only `data` is folded to lower case, so `word` has to be written in lower case: "Workers"
// matches "workers", but nothing matches "Workers" as the word.
bool Is(const std::string& data, const char* word) {
    return Engine::Strings::ToLower(data) == word;
}
// Income of the entry at one level of its first upgrade.
double IncomeAt(const Data::BuildingInfo& info, int level) {
    // The other upgrades count as level 0, which leaves the first one's effect alone: with three
    // upgrades and level 4 the list is {4, 0, 0}. An entry without upgrades passes an empty list.
    std::vector<int> levels(info.Upgrades.size(), 0);
    if (!levels.empty()) levels[0] = level;
    return info.GetIncome(levels).Value;
}
int Level0(const BuildingRow& row) {
    return row.Building ? row.Building->Level(0) : 0;
}

}  // namespace

// ---------------------------------------------------------------- cards

void BaseTitle::Show(const std::string& iconName, const std::string& name, const std::string& text, int lvl) {
    ShowIcon(icon.get(), iconName);
    SetText(nameField, name);
    SetText(description, text);
    // levelAdd changes only the number on the card; the callers go on counting without it.
    SetText(level, UpgradeTexts::Level(lvl + levelAdd));
}

void DepartmentProductField::Show(int index, const Data::Product& product, int lvl, float progress, int nextLevel,
                                  double multiplier) {
    // `progress` picks the card's look: 1 or more is a finished product, 0 up to 1 the current
    // one, below 0 one not reached yet. So 0.4 shows the current field, 1.3 the done field, and
    // -0.3 the hidden icon and, except on the first product, the future field.
    shownIndex = index;
    shownProgress = progress;
    BaseTitle::Show(product.Icon, Localizator::localized(product.Name), Localizator::localized(product.Description), lvl);
    // The share can lie far outside 0 to 1, and is infinite for the last product, so the bar gets
    // a clamped copy.
    if (auto* bar = progressBar.get()) bar->fillAmount = std::clamp(progress, 0.f, 1.f);
    if (auto* m = incomeMultiplier.get()) {
        // Rounded to a whole number first, halves going to the even side in the default rounding
        // mode: 2.5 gives "X2" and 3.5 gives "X4".
        m->Show("", Default::Format("X{0:F0}", std::nearbyint(multiplier)));
        // Hidden after Show and not before it, because showing a price switches the icon on.
        if (auto* i = m->Image()) SetActive(i, false);
        SetActive(m, true);
    }
    SetText(nextProductLevel, UpgradeTexts::Level(nextLevel + levelAdd));
    SetActive(doneField.get(), progress >= 1);
    SetActive(hiddenIcon.get(), progress < 0);
    SetActive(futureField.get(), index > 0 && progress < 0);
    SetActive(currentField.get(), progress >= 0 && progress < 1);
}

// ---------------------------------------------------------------- the product carousel

float DepartmentProductsList::CardWidth() const {
    if (auto* c = current.get())
        if (auto* rt = c->gameObject()->GetComponent<Engine::UI::RectTransform>()) return rt->rect().width;
    return 0;
}

// Screen pixels per canvas unit, taken from the root canvas. Without a canvas it is 1, so dividing
// by it leaves a drag unchanged.
float DepartmentProductsList::CanvasScale() const {
    if (!gameObject()) return 1;
    if (auto* canvas = gameObject()->GetComponentInParent<Engine::UI::Canvas>())
        if (auto* root = canvas->rootCanvas()) return root->scaleFactor();
    return 1;
}

int DepartmentProductsList::ProductCount() const {
    return productsSet ? static_cast<int>(productsSet->Set().size()) : 0;
}

void DepartmentProductsList::Place(DepartmentProductField* card, float x) {
    if (!card) return;
    if (auto* rt = card->gameObject()->GetComponent<Engine::UI::RectTransform>()) rt->anchoredPosition = {x, 0};
}

float DepartmentProductsList::X(DepartmentProductField* card) const {
    if (!card) return 0;
    auto* rt = card->gameObject()->GetComponent<Engine::UI::RectTransform>();
    return rt ? rt->anchoredPosition.x : 0;
}

void DepartmentProductsList::Show(const std::shared_ptr<Data::BuildingInfo>& entry, int lvl) {
    buildingInfo = entry;
    level = lvl;
    auto* department = dynamic_cast<Data::DepartmentInfo*>(entry.get());
    // An entry that is not a department has no set: the count is then 0 and InitFields hides all
    // three cards.
    productsSet = department ? department->ProductsSet : nullptr;
    currentProduct = 0;
    if (productsSet) {
        const auto& set = productsSet->Set();
        // The last product whose level has been reached wins, which needs the set in rising order:
        // with levels 0, 10 and 25, level 12 gives index 1. A level below all of them, such as the
        // -1 of a department not bought yet, leaves index 0.
        for (std::size_t i = 0; i < set.size(); ++i)
            if (set[i].RequiredLevel <= level) currentProduct = static_cast<int>(i);
    }
    // A snap left running from the entry shown before would let Update drag the new cards away
    // from their places.
    snapping = false;
    dragSpeed = 0;
    InitFields();
}

// Three cards stand for the whole list: the current one at 0 and its neighbours one card width to
// either side. At an end of the list the neighbour without a product is only hidden, and keeps its
// old content until it is used again.
void DepartmentProductsList::InitFields() {
    const float width = CardWidth();
    const int count = ProductCount();
    if (auto* c = current.get()) {
        RefreshField(c, currentProduct);
        Place(c, 0);
        SetActive(c, count > 0);
    }
    if (auto* p = prev.get()) {
        const bool has = currentProduct > 0;
        if (has) RefreshField(p, currentProduct - 1), Place(p, -width);
        SetActive(p, has);
    }
    if (auto* n = next.get()) {
        const bool has = currentProduct + 1 < count;
        if (has) RefreshField(n, currentProduct + 1), Place(n, width);
        SetActive(n, has);
    }
}

void DepartmentProductsList::RefreshField(DepartmentProductField* card, int index) {
    if (!card || !productsSet || !buildingInfo) return;
    const auto& set = productsSet->Set();
    if (index < 0 || index >= static_cast<int>(set.size())) return;
    const int required = set[static_cast<std::size_t>(index)].RequiredLevel;
    const int nextLevel = index + 1 < static_cast<int>(set.size()) ? set[static_cast<std::size_t>(index) + 1].RequiredLevel : required;
    const double below = IncomeAt(*buildingInfo, required - 1);
    // How much the product's own level multiplies the income: 300 at that level against 150 one
    // level below gives 2. With no income below there is nothing to divide by, and the factor is
    // 1.
    const double multiplier = below != 0 ? IncomeAt(*buildingInfo, required) / below : 1;
    // The last product: the next level is its own, so the share is infinite on either side of it.
    const float progress = 1.f - static_cast<float>(nextLevel - level) / static_cast<float>(nextLevel - required);
    int shown = level;
    // The card names a level of its own product, not always the building's: with products at 10
    // and 25, the first shows 10 while it is still ahead and 24 once it is finished.
    if (progress < 0) shown = required;
    else if (progress >= 1) shown = nextLevel - 1;
    // Exactly at the last product's level the share is 0/0, which is NaN. Sent on as 0, it makes
    // that card the current one with an empty bar; NaN also fails both comparisons above, so the
    // building's real level stays.
    card->Show(index, productsSet->GetByIndex(index), shown, std::isnan(progress) ? 0.f : progress, nextLevel, multiplier);
}

void DepartmentProductsList::OnBeginDrag(Engine::UI::PointerEventData&) {
    // Ends a snap under way, or Update would pull the cards against the finger.
    snapping = false;
    dragSpeed = 0;
}

void DepartmentProductsList::OnDrag(Engine::UI::PointerEventData& e) {
    // The pointer moves in pixels and the cards in canvas units: 30 pixels at a scale of 1.5 move
    // them by 20.
    const float dx = e.delta.x / CanvasScale();
    // The lower bound keeps the division below finite in a frame that took no time.
    const float dt = static_cast<float>(std::max(Engine::Time::unscaledDeltaTime(), 1e-4));
    Move(dx);
    // Written after Move, because a change of product in there resets the speed. Half the
    // momentary speed is kept: 20 units in 0.02 s give 500.
    dragSpeed = dx / dt * 0.5f;
}

void DepartmentProductsList::Move(float dx) {
    const float width = CardWidth();
    float cx = X(current.get());
    if (dx > 0) {
        // The product changes once the current card passes half a width, without a jump: at width
        // 200, a card at 90 moved by 20 would reach 110, so Prev makes the card at -110 current,
        // and the shift below takes it to -90.
        if (currentProduct > 0 && cx + dx > width * 0.5f) {
            Prev();
            cx = X(current.get());
        } else if (currentProduct == 0) {
            // Before the first product the cards give way by a fifth of a width at most: at width
            // 200, a card already at 30 can move only 10 further.
            dx = std::min(dx, width * 0.2f - cx);
        }
    } else if (dx < 0) {
        const int last = ProductCount() - 1;
        if (currentProduct < last && cx + dx < -width * 0.5f) {
            Next();
            cx = X(current.get());
        } else if (currentProduct >= last) {
            // The same limit at the other end, with the signs turned.
            dx = std::max(dx, -width * 0.2f - cx);
        }
    }
    for (DepartmentProductField* card : {current.get(), prev.get(), next.get()})
        if (card) Place(card, X(card) + dx);
}

void DepartmentProductsList::OnEndDrag(Engine::UI::PointerEventData&) {
    // A quick release changes the product even when the card has not passed half a width; moving
    // right goes back, moving left goes forward.
    if (dragSpeed > swipeSensitive) Prev();
    else if (dragSpeed < -swipeSensitive) Next();
    const float width = CardWidth();
    // Read after Prev or Next, since these exchange the cards. The order (current, previous, next)
    // must match `targets` and `cards` in Update.
    snapFrom[0] = X(current.get());
    snapFrom[1] = X(prev.get());
    snapFrom[2] = X(next.get());
    // The time follows from the way left, one card width at most: 150 units at a moveSpeed of 1000
    // take 0.15 s. The lower bound on the speed avoids a division by zero.
    snapDuration = std::min(width, std::abs(snapFrom[0])) / std::max(moveSpeed, 1e-3f);
    snapTime = 0;
    snapping = true;
}

void DepartmentProductsList::Update() {
    // The speed fades even while the finger rests, so a card held still before the release counts
    // less and less as a swipe. Unscaled time keeps this, and the snap, going while the game's
    // time stands still.
    dragSpeed *= 1.f - static_cast<float>(Engine::Time::unscaledDeltaTime());
    if (!snapping) return;
    snapTime += static_cast<float>(Engine::Time::unscaledDeltaTime());
    // A card that is already at its place gives a duration of 0, and the snap then ends in this
    // frame instead of dividing by zero.
    const float t = snapDuration <= 0 ? 1.f : std::min(1.f, snapTime / snapDuration);
    const float width = CardWidth();
    const float targets[3] = {0, -width, width};
    DepartmentProductField* cards[3] = {current.get(), prev.get(), next.get()};
    for (int i = 0; i < 3; ++i)
        if (cards[i]) Place(cards[i], snapFrom[i] + (targets[i] - snapFrom[i]) * t);
    if (t >= 1) snapping = false;
}

// The three cards turn as a ring: the left one becomes current, the current one moves to the
// right, and the old right one is used again on the left. Only that last one needs new content,
// since the other two already show their products: going from product 2 to 1 loads product 0.
void DepartmentProductsList::Prev() {
    if (currentProduct <= 0) return;
    const float width = CardWidth();
    // current <- prev, prev <- old next (recycled), next <- old current
    Engine::Ref<DepartmentProductField> oldCurrent = current, oldPrev = prev, oldNext = next;
    current = oldPrev;
    next = oldCurrent;
    prev = oldNext;
    --currentProduct;
    if (auto* p = prev.get()) {
        const bool has = currentProduct > 0;
        if (has) {
            RefreshField(p, currentProduct - 1);
            // Placed from the current card and not at -width, because in the middle of a drag the
            // current card is not at 0.
            Place(p, X(current.get()) - width);
        }
        SetActive(p, has);
    }
    if (auto* n = next.get()) SetActive(n, true);
    // Cleared so that the speed of one swipe does not count for a second change.
    dragSpeed = 0;
}

// Prev mirrored: the old left card goes to the right end and gets the product after the new
// current one, or is hidden when there is none.
void DepartmentProductsList::Next() {
    if (currentProduct + 1 >= ProductCount()) return;
    const float width = CardWidth();
    Engine::Ref<DepartmentProductField> oldCurrent = current, oldPrev = prev, oldNext = next;
    current = oldNext;
    prev = oldCurrent;
    next = oldPrev;
    ++currentProduct;
    if (auto* n = next.get()) {
        const bool has = currentProduct + 1 < ProductCount();
        if (has) {
            RefreshField(n, currentProduct + 1);
            Place(n, X(current.get()) + width);
        }
        SetActive(n, has);
    }
    if (auto* p = prev.get()) SetActive(p, true);
    dragSpeed = 0;
}

// ---------------------------------------------------------------- workers

void DepartmentWorkersList::Show(const BuildingRow& row, UpgradeBuyAction onBuy) {
    buildingRow = row;
    onBuySuccess = std::move(onBuy);
    if (!row.Building || !row.Building->Info()) return;
    const std::shared_ptr<Data::BuildingInfo> info = row.Building->Info();
    const int level2 = row.Building->Level(2);
    // Upgrade 2 counts the workers after the first, so level 2 shows three icons.
    shownWorkers = level2 + 1;
    auto* department = dynamic_cast<Data::DepartmentInfo*>(info.get());
    Engine::GameObject* container = iconsContainer ? iconsContainer.get() : gameObject();
    for (int i = 0; i < shownWorkers; ++i)
        if (WorkerIcon* worker = Engine::GetChildOrClone<WorkerIcon>(container, i, workers)) {
            SetActive(worker, true);
            ShowIcon(worker->icon.get(), department ? department->WorkerIcon : "");
        }
    // Icons cloned for a fuller department stay in the pool: with five there and three needed, the
    // ones at 3 and 4 are hidden.
    if (workers)
        for (std::size_t i = static_cast<std::size_t>(shownWorkers); i < workers->size(); ++i) SetActive((*workers)[i], false);

    upgradePrice = NextUpgradePrice(*info, 2, level2);
    auto* button = buyNextWorker.get();
    if (!button) return;
    // No price means there is no further worker to buy, so the button goes away instead of showing
    // a last level.
    if (!upgradePrice) {
        button->Hide();
        return;
    }
    Engine::Ref<DepartmentWorkersList> self(this);
    button->Show(*upgradePrice, [self] { if (self) self->Buy(); }, false, false);
    // Set after Show, which clears Held. The name and the price are copied, so the test does not
    // read this list, which may show another department by then.
    button->Held = [name = info->Name(), price = *upgradePrice] { return FirstTutorial::Holds(name, 2, price); };
    // Makes the button the last sibling, so icons cloned into the same parent stay in front of it.
    if (Engine::GameObject* go = button->gameObject(); go && go->parent())
        go->SetSiblingIndex(static_cast<int>(go->parent()->childCount()) - 1);
}

void DepartmentWorkersList::Buy() {
    const Data::WalletInfo* wallet = WalletLink::Current();
    // The wallet is asked again at the moment of the tap, against the same price that the button
    // shows.
    if (!upgradePrice || !wallet || !wallet->Check(*upgradePrice) || !buildingRow.Building) return;
    if (onBuySuccess) onBuySuccess(buildingRow.Building->Info(), 2);
}

void DepartmentWorkers::Show(const BuildingRow& row, UpgradeBuyAction onBuy) {
    // The page sells two upgrades, type 2 through the list and type 1 through the line; type 0
    // belongs to the popup's own upgradeLine.
    if (auto* list = workersList.get()) list->Show(row, onBuy);
    if (auto* line = upgradeLine.get()) line->Show(row, 1, onBuy);
}

// ---------------------------------------------------------------- the department popup

void DepartmentsUpgradesPopup::Awake() {
    SingletonPopup::Awake();
    if (isDuplicate()) return;
    Engine::Ref<DepartmentsUpgradesPopup> self(this);
    BindClose(closeButton.get(), [self] { if (self) self->Hide(); });
    if (auto* b = prevBuildingButton.get()) b->onClick.Add([self] { if (self) self->PrevBuilding(); });
    if (auto* b = nextBuildingButton.get()) b->onClick.Add([self] { if (self) self->NextBuilding(); });
}

void DepartmentsUpgradesPopup::Show(const Data::BuildingInfo* department) {
    // Gathered on the first show and kept. The catalog's order is the order in which the arrow
    // buttons step through the departments.
    if (allDepartmentsInfo.empty())
        for (const auto& info : Data::Buildings::Instance().AllBuildings())
            if (info && NameHas(*info, "department")) allDepartmentsInfo.push_back(info);
    buildingsController = Engine::Ref<BuildingsController>(SceneBuildingsController(buildingsController.get()));
    // With null, or with a department that is not in the list, currentIndex stays, and the popup
    // opens on the one it showed last.
    if (department)
        for (std::size_t i = 0; i < allDepartmentsInfo.size(); ++i)
            if (allDepartmentsInfo[i].get() == department || allDepartmentsInfo[i]->Name() == department->Name())
                currentIndex = static_cast<int>(i);
    SingletonPopup::Show();
    Engine::Ref<DepartmentsUpgradesPopup> self(this);
    if (auto* tabs = tabsController.get()) {
        currentTabData = FirstOf(tabs->Init([self](const std::vector<std::string>& data) {
            if (self) self->OnTabClick(data);
        }));
    }
    const bool workers = Is(currentTabData, "workers");
    // The right page is set at once here; the animated change in OnTabClick is for a tab chosen
    // while the popup is open.
    if (auto* s = serviceField.get()) workers ? s->InstantHide() : s->InstantShow();
    if (auto* w = workersField.get()) workers ? w->InstantShow() : w->InstantHide();
    // Has to come before MoveCamera, which flies to the object of the row found here.
    Refresh();
    MoveCamera();
}

// Draws one of three states: an owned department with income, upgrades and workers, one that can
// be bought with its price, or a closed one with its requirement. Each branch also hides what the
// other states may have left on the screen.
void DepartmentsUpgradesPopup::Refresh() {
    if (allDepartmentsInfo.empty()) return;
    currentIndex = std::clamp(currentIndex, 0, static_cast<int>(allDepartmentsInfo.size()) - 1);
    const std::shared_ptr<Data::BuildingInfo> entry = allDepartmentsInfo[static_cast<std::size_t>(currentIndex)];
    BuildingsController* controller = SceneBuildingsController(buildingsController.get());
    buildingsController = Engine::Ref<BuildingsController>(controller);
    currentBuildingRow = controller ? RowOf(*controller, entry.get()) : BuildingRow{};

    const std::string name = Localizator::localized(entry->Name());
    SetText(topTitle, Engine::Strings::ToUpper(name));
    // The second of five departments reads as its name and "2/5"; if the formatting fails, the
    // name stands alone.
    SetText(bottomTitle, Default::TryFormat("{0} {1}/{2}", std::vector<Default::FormatArg>{
                                                               name, currentIndex + 1,
                                                               static_cast<int>(allDepartmentsInfo.size())})
                             .value_or(name));
    if (auto* b = prevBuildingButton.get()) b->interactable = currentIndex > 0;
    if (auto* b = nextBuildingButton.get()) b->interactable = currentIndex + 1 < static_cast<int>(allDepartmentsInfo.size());

    Engine::Ref<DepartmentsUpgradesPopup> self(this);
    UpgradeBuyAction onUpgrade = [self](const std::shared_ptr<Data::BuildingInfo>& info, int type) {
        if (!self) return;
        if (BuildingsController* c = SceneBuildingsController(self->buildingsController.get())) c->BuyBuildingUpgrade(info, type);
        // Drawn again whether or not the controller carried out the purchase, so the page shows
        // the state as it is.
        self->Refresh();
    };
    auto* tabs = tabsController.get();
    if (Building* building = currentBuildingRow.Building) {
        // The qualified call takes Building's own IPS even when the object's class overrides it.
        const Data::Price ips = building->Building::IPS();
        // Turned from seconds to a minute and scaled by how far the building is used: 5 a second
        // at a Loading of 0.5 gives 150.
        const double income = ips.Value * 60 * building->Loading;
        if (auto* bar = incomeBar.get()) {
            const std::string incomeKey = "total_income_" + entry->Name();
            bar->Show(Engine::Strings::ToUpper(Localizator::localized(incomeKey)),
                      IconSpriteName(CurrencyIcon(ips.Type)),
                      Default::Extensions::ToPostfixNotation(income, false) + "/" + Localizator::localized("min"));
            SetActive(bar, true);
        }
        if (auto* line = upgradeLine.get()) line->Show(currentBuildingRow, 0, onUpgrade);
        if (auto* list = productsList.get()) {
            SetActive(list, true);
            list->Show(entry, Level0(currentBuildingRow));
        }
        if (auto* w = departmentWorkers.get()) w->Show(currentBuildingRow, onUpgrade);
        if (auto* b = buildingBuyButton.get()) b->Hide();
        SetActive(buildingBuyRequest.get(), false);
        // Takes away the lock that a department not yet bought has put on the workers tab.
        if (tabs && !tabs->LockedTabs.empty()) tabs->LockedTabs.clear();
        return;
    }
    SetActive(upgradeLine.get(), false);
    SetActive(incomeBar.get(), false);
    if (controller && controller->IsAvailable(*entry)) {
        SetActive(buildingBuyRequest.get(), false);
        if (auto* b = buildingBuyButton.get()) {
            b->Show(entry->Cost, [self, entry] {
                if (!self) return;
                if (BuildingsController* c = SceneBuildingsController(self->buildingsController.get())) c->BuyBuilding(entry);
                self->Refresh();
            }, false, false);
            b->Held = [entry] { return FirstTutorial::Holds(entry->Name(), -1, entry->Cost); };
        }
        if (auto* list = productsList.get()) {
            SetActive(list, true);
            // Level -1 lies below the first product even when that one starts at 0, so it counts
            // as not reached: with the next product at 10 the share is 1 - 11/10 = -0.1.
            list->Show(entry, -1);
        }
    } else {
        if (auto* t = buildingBuyRequest.get()) {
            t->text = Engine::Strings::ToUpper(entry->Requirement ? Localizator::localized(entry->Requirement->ToString()) : "");
            SetActive(t, true);
        }
        if (auto* b = buildingBuyButton.get()) b->Hide();
        SetActive(productsList.get(), false);
    }
    if (tabs) {
        // A department that is not owned has no workers to show, so the popup goes back to the
        // first tab. OnTabClick then changes the page, and does nothing if that page is already
        // up.
        if (tabs->CurrentTab() != 0) {
            tabs->SetCurrentTab(0);
            OnTabClick(tabs->CurrentTabData());
        }
        // Locks the second tab only when the list has at most one entry; a longer one is left as
        // it stands.
        if (tabs->LockedTabs.size() <= 1) tabs->LockedTabs = {false, true};
    }
}

void DepartmentsUpgradesPopup::OnTabClick(const std::vector<std::string>& data) {
    const std::string tab = FirstOf(data);
    if (data.empty() || tab == currentTabData) return;
    auto* service = serviceField.get();
    auto* workers = workersField.get();
    // Held by a Ref because it is used only when the other page has finished hiding. The pages
    // follow one another and do not overlap; without a page to hide, the new one is shown at once.
    Engine::Ref<Default::ElementAnimator> show(Is(tab, "workers") ? workers : service);
    if (Is(tab, "workers")) {
        if (service) service->Hide([show] { if (show) show->Show(); });
        else if (workers) workers->Show();
    } else {
        if (workers) workers->Hide([show] { if (show) show->Show(); });
        else if (service) service->Show();
    }
    currentTabData = tab;
}

void DepartmentsUpgradesPopup::PrevBuilding() {
    if (currentIndex <= 0) return;
    --currentIndex;
    Refresh();
    MoveCamera();
}

void DepartmentsUpgradesPopup::NextBuilding() {
    if (currentIndex + 1 >= static_cast<int>(allDepartmentsInfo.size())) return;
    ++currentIndex;
    Refresh();
    MoveCamera();
}

void DepartmentsUpgradesPopup::MoveCamera() {
    BuildingsController* controller = buildingsController.get();
    if (!controller || allDepartmentsInfo.empty()) return;
    BuildingObject* target = currentBuildingRow.Object.get();
    const auto& entry = allDepartmentsInfo[static_cast<std::size_t>(currentIndex)];
    // A department that is not owned has no object in its row. If it can be bought, the controller
    // is asked for one; for a closed department the camera stays where it is.
    if (!target && controller->IsAvailable(*entry)) controller->TryGetBuildingObject(entry.get(), target);
    if (target) WindowCamera::FlyTo(target->Center(), 3.5f, 8.5f);
}

// ---------------------------------------------------------------- the cash-desk popup

void CashierField::ShowUpgrade(const BuildingRow& row, std::function<void(const std::shared_ptr<Data::BuildingInfo>&)> onUpgrade) {
    if (!row.Building || !row.Building->Info()) return;
    forHire = false;
    buildingInfo = row.Building->Info();
    ShowIcon(icon.get(), buildingInfo->Icon);
    SetActive(hideImage.get(), false);
    const int lvl = row.Building->Level(0);
    // Levels are stored from 0 and shown from 1.
    SetText(levelText, UpgradeTexts::Level(lvl + 1));
    SetActive(levelField.get(), true);
    const double rate = UpgradeTexts::PerMinute(buildingInfo->GetInterval(row.Building->Levels()));
    SetText(speedText, UpgradeTexts::Rate(rate) + " " + Localizator::localized("customers/min"));
    SetActive(speedField.get(), true);
    SetText(buttonText, Engine::Strings::ToUpper(Localizator::localized("upgrade")));
    const std::optional<Data::Price> price = NextUpgradePrice(*buildingInfo, 0, lvl);
    std::shared_ptr<Data::BuildingInfo> info = buildingInfo;
    if (auto* b = button.get())
        b->Show(price.value_or(Data::Price()), [info, onUpgrade] { if (onUpgrade) onUpgrade(info); }, !price, !price);
    if (gameObject()) gameObject()->SetActive(true);
}

void CashierField::ShowBuy(const std::shared_ptr<Data::BuildingInfo>& entry,
                           std::function<void(const std::shared_ptr<Data::BuildingInfo>&)> onBuy) {
    forHire = true;
    buildingInfo = entry;
    ShowIcon(icon.get(), entry->Icon);
    SetActive(hideImage.get(), true);
    SetActive(levelField.get(), false);
    SetActive(speedField.get(), false);
    if (auto* b = button.get()) {
        b->Show(entry->Cost, [entry, onBuy] { if (onBuy) onBuy(entry); }, false, false);
        // Set after Show, which clears it. When the field is used later for an owned desk,
        // ShowUpgrade's own call of Show drops this hold.
        b->Held = [entry] { return FirstTutorial::Holds(entry->Name(), -1, entry->Cost); };
    }
    SetText(buttonText, Engine::Strings::ToUpper(Localizator::localized("hire")));
    if (gameObject()) gameObject()->SetActive(true);
}

void CashesUpgradesPopup::Awake() {
    SingletonPopup::Awake();
    if (isDuplicate()) return;
    Engine::Ref<CashesUpgradesPopup> self(this);
    BindClose(closeButton.get(), [self] { if (self) self->Hide(); });
}

// Fields are pooled in cashierFields: an index already there is used again, the next one is
// cloned.
CashierField* CashesUpgradesPopup::Field(int index) {
    return Engine::GetChildOrClone<CashierField>(fieldsContainer ? fieldsContainer.get() : gameObject(), index, cashierFields);
}

void CashesUpgradesPopup::Show() {
    buildingsController = Engine::Ref<BuildingsController>(SceneBuildingsController(buildingsController.get()));
    SingletonPopup::Show();
    Refresh();
    MoveCamera();
}

void CashesUpgradesPopup::Refresh() {
    BuildingsController* controller = SceneBuildingsController(buildingsController.get());
    buildingsController = Engine::Ref<BuildingsController>(controller);
    // The desks owned take the first fields, one desk for hire may follow them, and the rest of
    // the pool is hidden. With two owned and one for hire, fields 0 and 1 show upgrades, field 2
    // the hire, and hiding starts at 3.
    const std::size_t owned = controller ? controller->Cashes().size() : 0;
    SetActive(noCashiersWarning.get(), owned == 0);
    Engine::Ref<CashesUpgradesPopup> self(this);
    int used = 0;
    if (controller)
        for (Cash* cash : controller->Cashes()) {
            BuildingRow row;
            for (const BuildingRow& r : controller->AllBuildings())
                if (r.Building == cash) row = r;
            if (CashierField* field = Field(used++))
                field->ShowUpgrade(row, [self](const std::shared_ptr<Data::BuildingInfo>& info) {
                    if (!self) return;
                    if (BuildingsController* c = SceneBuildingsController(self->buildingsController.get())) c->BuyBuildingUpgrade(info, 0);
                    self->Refresh();
                });
        }
    int total = 0;
    bool hire = false;
    buildingObject = {};
    for (const auto& info : Data::Buildings::Instance().AllBuildings()) {
        if (!info || !NameHas(*info, "cashier")) continue;
        ++total;
        BuildingObject* object = nullptr;
        // The camera's target is the first cashier entry for which the controller finds an object,
        // whether or not that desk is owned.
        if (!buildingObject && controller && controller->TryGetBuildingObject(info.get(), object) && object)
            buildingObject = Engine::Ref<Engine::GameObject>(object->gameObject());
        if (controller && !controller->Item(info.get()) && controller->IsAvailable(*info)) {
            // `used` does not move on inside this loop, so there is at most one field for hire;
            // with several desks available, the last one in the catalog stays in it.
            if (CashierField* field = Field(used))
                field->ShowBuy(info, [self](const std::shared_ptr<Data::BuildingInfo>& bought) {
                    if (!self) return;
                    if (BuildingsController* c = SceneBuildingsController(self->buildingsController.get())) c->BuyBuilding(bought);
                    self->Refresh();
                });
            hire = true;
        }
    }
    if (hire) ++used;
    if (cashierFields)
        for (std::size_t i = static_cast<std::size_t>(used); i < cashierFields->size(); ++i)
            SetActive((*cashierFields)[i], false);
    // Two owned desks out of four entries read "2/4" after the heading; the total also counts
    // desks that cannot be hired yet.
    SetText(title, Default::TryFormat("{0} {1}/{2}", std::vector<Default::FormatArg>{
                                                         Engine::Strings::ToUpper(Localizator::localized("cashes")),
                                                         static_cast<int>(owned), total})
                       .value_or(""));
}

void CashesUpgradesPopup::MoveCamera() {
    Engine::GameObject* go = buildingObject.get();
    if (!go) return;
    if (auto* object = go->GetComponent<BuildingObject>()) WindowCamera::FlyTo(object->Center(), 3.5f, 8.5f);
}

// ---------------------------------------------------------------- the parking popup

void ParkingUpgradesPopup::Awake() {
    SingletonPopup::Awake();
    if (isDuplicate()) return;
    Engine::Ref<ParkingUpgradesPopup> self(this);
    BindClose(closeButton.get(), [self] { if (self) self->Hide(); });
}

void ParkingUpgradesPopup::Show() {
    BuildingsController* controller = SceneBuildingsController(buildingsController.get());
    buildingsController = Engine::Ref<BuildingsController>(controller);
    // Looked up on every show: the popup outlives the world whose parking it showed.
    currentBuildingRow = {};
    buildingInfo = nullptr;
    if (controller && controller->Parking()) {
        // The parking is matched by its building pointer. If there is none, the row stays empty,
        // and Refresh, OnTabClick and MoveCamera leave at once.
        for (const BuildingRow& r : controller->AllBuildings())
            if (r.Building == controller->Parking()) currentBuildingRow = r;
        buildingInfo = controller->Parking()->Info();
    }
    SingletonPopup::Show();
    Engine::Ref<ParkingUpgradesPopup> self(this);
    if (auto* tabs = tabsController.get())
        currentTabData = FirstOf(tabs->Init([self](const std::vector<std::string>& data) {
            if (self) self->OnTabClick(data);
        }));
    const bool advert = Is(currentTabData, "advert");
    if (auto* a = advertField.get()) advert ? a->InstantShow() : a->InstantHide();
    if (auto* p = parkingField.get()) advert ? p->InstantHide() : p->InstantShow();
    Refresh();
    MoveCamera();
}

// Opens the popup on its starting tab first and then changes over. A tab that is locked, out of
// range or already current leaves it there.
void ParkingUpgradesPopup::Show(int tabIndex) {
    Show();
    auto* tabs = tabsController.get();
    if (!tabs || tabIndex == tabs->CurrentTab()) return;
    if (!tabs->LockedTabs.empty() && tabs->IsLocked(tabIndex)) return;
    if (tabIndex < 0 || tabIndex >= static_cast<int>(tabs->Tabs().size())) return;
    // Set before OnTabClick, because MoveCamera, called from there, asks the tabs which one is
    // current.
    tabs->SetCurrentTab(tabIndex);
    OnTabClick(tabs->CurrentTabData());
}

void ParkingUpgradesPopup::Refresh() {
    if (!currentBuildingRow.Building) return;
    Engine::Ref<ParkingUpgradesPopup> self(this);
    UpgradeBuyAction onBuy = [self](const std::shared_ptr<Data::BuildingInfo>& info, int type) {
        if (!self) return;
        if (BuildingsController* c = SceneBuildingsController(self->buildingsController.get())) c->BuyBuildingUpgrade(info, type);
        self->Refresh();
    };
    // The parking page sells upgrade 0 and the advert page upgrade 1; MoveCamera pairs the second
    // tab with the advert in the same way.
    if (auto* line = parkingUpgradeLine.get()) line->Show(currentBuildingRow, 0, onBuy);
    if (auto* line = advertUpgradeLine.get()) line->Show(currentBuildingRow, 1, onBuy);
    if (auto* list = productsList.get()) list->Show(buildingInfo, currentBuildingRow.Building->Level(0));
    if (auto* title = advertTitle.get()) {
        // An entry with fewer than two upgrades has no advert icon to read, and the title gets an
        // empty name.
        std::string icon = buildingInfo && buildingInfo->Upgrades.size() > 1 ? buildingInfo->Upgrades[1].Icon : "";
        title->Show(icon, Localizator::localized(advertisingProductName),
                    Localizator::localized(std::string(advertisingProductName) + "_descr"),
                    currentBuildingRow.Building->Level(1));
    }
}

void ParkingUpgradesPopup::OnTabClick(const std::vector<std::string>& data) {
    const std::string tab = FirstOf(data);
    if (data.empty() || tab == currentTabData || !currentBuildingRow.Building) return;
    Default::ElementAnimator* parking = parkingField.get();
    Default::ElementAnimator* advert = advertField.get();
    Engine::Ref<Default::ElementAnimator> show(Is(tab, "advert") ? advert : parking);
    Default::ElementAnimator* hide = Is(tab, "advert") ? parking : advert;
    // The new page appears only when the old one has gone; with no old page it is shown directly.
    if (hide) hide->Hide([show] { if (show) show->Show(); });
    else if (show) show->Show();
    currentTabData = tab;
    MoveCamera();
}

void ParkingUpgradesPopup::MoveCamera() {
    if (!currentBuildingRow.Object) return;
    auto* object = dynamic_cast<ParkingObject*>(currentBuildingRow.Object.get());
    if (!object) return;
    auto* tabs = tabsController.get();
    // The advert tab looks at the billboard's light; without one, or on another tab, the camera
    // goes to the parking's centre.
    if (tabs && tabs->CurrentTab() == 1 && object->BillboardLight())
        WindowCamera::FlyTo(object->BillboardLight()->transform().position(), 2.f, 9.f);
    else
        WindowCamera::FlyTo(object->Center(), 0.f, 16.f);
}

}  // namespace Game
