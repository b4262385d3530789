/*
 * Fills the three pages of the upgrade window and sends the purchases made there to the
 * BuildingsController. A mode button, a building or a tab index leads to one of the Show
 * overloads; the last of them settles the controller and opens the popup, then ShowRows hides two
 * pages and shows the third. The shown page keeps its own reference to the controller, reads its
 * rows from it and gives the upgrade lines a callback that buys through it. The department page
 * works from an index into the controller's list, so the row has to be looked up again whenever
 * the index moves.
 */
#include "ui/windows/UpgradeWindow.h"

#include <algorithm>

#include "data/catalog/BuildingInfo.h"
#include "data/catalog/Buildings.h"
#include "data/localization/Localizator.h"
#include "engine/core/GameObject.h"
#include "engine/resources/ChildPool.h"
#include "game/buildings/BuildingsController.h"
#include "game/buildings/Cash.h"
#include "game/buildings/Department.h"
#include "game/buildings/Parking.h"
#include "data/format/NumberFormat.h"
#include "engine/core/Strings.h"
#include "ui/windows/PurchaseWindows.h"

namespace Game {

using Data::Localization::Localizator;

namespace {

// Finds the row by comparing building pointers and returns a copy. Without a match the row is
// empty, and the callers pass it on to UpgradeField::Show as it is.
BuildingRow RowOf(BuildingsController& controller, const Building* building) {
    for (const BuildingRow& row : controller.AllBuildings())
        if (row.Building == building) return row;
    return {};
}

// Counter("Bakery", 2, 5) gives "Bakery 2/5"; when the formatting yields no value, the bare name
// is shown.
std::string Counter(const std::string& name, int index, int count) {
    return Default::TryFormat("{0} {1}/{2}", std::vector<Default::FormatArg>{name, index, count}).value_or(name);
}

}  // namespace

// ---------------------------------------------------------------- departments

void DepartamentsScroll::Awake() {
    // The click handlers hold a reference and test it before each call, so a click does nothing
    // once the reference is empty.
    Engine::Ref<DepartamentsScroll> self(this);
    if (auto* b = prevBuildingButton.get()) b->onClick.Add([self] { if (self) self->PrevBuilding(); });
    if (auto* b = nextBuildingButton.get()) b->onClick.Add([self] { if (self) self->NextBuilding(); });
}

void DepartamentsScroll::Show(BuildingsController* controller, Engine::UI::Text* top, Building* current) {
    buildingsController = Engine::Ref<BuildingsController>(SceneBuildingsController(controller));
    topTitle = Engine::Ref<Engine::UI::Text>(top);
    // The building becomes an index before anything is drawn, because RefreshCurrent derives the
    // row from currentIndex, and RefreshTop and Refresh then read that row. The three calls below
    // have to keep this order. Without a building, or with one that is not in the list, the page
    // stays at the index it had.
    if (current && buildingsController) {
        const auto& departments = buildingsController->Departments();
        auto it = std::find(departments.begin(), departments.end(), current);
        if (it != departments.end()) currentIndex = static_cast<int>(it - departments.begin());
    }
    // A field already set is kept; the children are searched just while the reference is empty.
    if (!upgradeField && gameObject()) upgradeField = Engine::Ref<UpgradeField>(gameObject()->GetComponentInChildren<UpgradeField>(true));
    if (gameObject()) gameObject()->SetActive(true);
    RefreshCurrent();
    RefreshTop();
    Refresh();
}

void DepartamentsScroll::RefreshCurrent() {
    // Cleared first, so that the early returns below leave an empty row and not the department
    // shown before.
    currentBuildingRow = {};
    BuildingsController* controller = buildingsController.get();
    if (!controller) return;
    const auto& departments = controller->Departments();
    if (departments.empty()) return;
    // The list can be shorter than at the last call: index 4 with 3 departments becomes 2. The
    // empty list has to return earlier, as std::clamp needs an upper bound that is not below the
    // lower one.
    currentIndex = std::clamp(currentIndex, 0, static_cast<int>(departments.size()) - 1);
    currentBuildingRow = RowOf(*controller, departments[static_cast<std::size_t>(currentIndex)]);
}

void DepartamentsScroll::RefreshTop() {
    const int count = buildingsController ? static_cast<int>(buildingsController->Departments().size()) : 0;
    std::string name;
    if (currentBuildingRow.Building && currentBuildingRow.Building->Info())
        name = Localizator::localized(currentBuildingRow.Building->Info()->Name());
    // A new store owns no department yet: the page is named after the mode and counts none, not "1/0".
    if (count == 0) name = Localizator::localized("departments");
    if (auto* t = topTitle.get()) t->text = Engine::Strings::ToUpper(name);
    // The shown position counts from 1, so index 0 of 3 departments reads "1/3".
    if (auto* t = bottomTitle.get()) t->text = Counter(name, count == 0 ? 0 : currentIndex + 1, count);
    // The list does not wrap: with 3 departments, index 0 disables the previous button and index 2
    // the next one. With a count of 0 the next button is off too, since the index is not below -1.
    if (auto* b = prevBuildingButton.get()) b->interactable = currentIndex > 0;
    if (auto* b = nextBuildingButton.get()) b->interactable = currentIndex < count - 1;
}

// The callback reads the controller through self at the moment of the purchase, so it uses the one
// the page holds then, not a pointer saved when the field was filled.
void DepartamentsScroll::Refresh() {
    Engine::Ref<DepartamentsScroll> self(this);
    if (auto* field = upgradeField.get())
        field->Show(currentBuildingRow, [self](const std::shared_ptr<Data::BuildingInfo>& info, int type) {
            if (self && self->buildingsController) self->buildingsController->BuyBuildingUpgrade(info, type);
        });
}

void DepartamentsScroll::PrevBuilding() {
    // Repeats the button's condition, because the method is public and can be called without a
    // click.
    if (currentIndex <= 0) return;
    --currentIndex;
    RefreshCurrent();
    RefreshTop();
    Refresh();
}

void DepartamentsScroll::NextBuilding() {
    // Measured against the list as it is now, not as it was when the button was last refreshed; at
    // the last department the call changes nothing.
    if (!buildingsController || currentIndex + 1 >= static_cast<int>(buildingsController->Departments().size())) return;
    ++currentIndex;
    RefreshCurrent();
    RefreshTop();
    Refresh();
}

// ---------------------------------------------------------------- cash desks

UpgradeLine* CashesScroll::Line(int index) {
    // The pool in upgradeLines is handed over along with the index, so later calls work on the
    // same set of lines. Refresh ends its loop when this returns null.
    return Engine::GetChildOrClone<UpgradeLine>(linesContainer ? linesContainer.get() : gameObject(), index, upgradeLines);
}

void CashesScroll::Show(BuildingsController* controller) {
    buildingsController = Engine::Ref<BuildingsController>(SceneBuildingsController(controller));
    if (gameObject()) gameObject()->SetActive(true);
    RefreshTop();
    Refresh();
}

void CashesScroll::RefreshTop() {
    BuildingsController* controller = buildingsController.get();
    double rate = 0;
    int owned = 0;
    if (controller)
        for (Cash* cash : controller->Cashes()) {
            // The desks' rates add up: intervals of 5 and 6 give 60/5 + 60/6 = 22 customers per
            // minute.
            rate += UpgradeTexts::PerMinute(cash->Interval());
            ++owned;
        }
    // The total comes from the catalogue and so includes desks not owned yet, while the owned
    // count comes from the controller. Two desks out of eight read "2/8".
    int total = 0;
    for (const auto& info : Data::Buildings::Instance().AllBuildings())
        if (info && NameHas(*info, "cashier")) ++total;
    if (auto* t = topName.get()) t->text = Counter(Engine::Strings::ToUpper(Localizator::localized("cashes")), owned, total);
    if (auto* bar = topParamBar.get()) bar->ShowRight(UpgradeTexts::Rate(rate) + "/" + Localizator::localized("min"), false);
}

// Works in three steps: a line for each owned desk in the order of AllBuildings, the surplus lines
// switched off, then the row that offers the next desk. The header is not touched here, which is
// why both buy callbacks call RefreshTop as well.
void CashesScroll::Refresh() {
    BuildingsController* controller = buildingsController.get();
    if (!controller) return;
    Engine::Ref<CashesScroll> self(this);
    Line(0);  // fills the pool, so that a store without cash desks hides the authored line too
    int index = 0;
    for (const BuildingRow& row : controller->AllBuildings()) {
        // Other kinds of building are skipped without advancing the index, so the desks' lines
        // stay next to each other in the pool.
        if (!dynamic_cast<Cash*>(row.Building)) continue;
        UpgradeLine* line = Line(index);
        if (!line) break;
        line->Show(row, 0, [self](const std::shared_ptr<Data::BuildingInfo>& info, int type) {
            if (!self || !self->buildingsController) return;
            self->buildingsController->BuyBuildingUpgrade(info, type);
            self->RefreshTop();
            self->Refresh();
        });
        // The circle shows the desk's place in this list, counted from 1, not an identifier of the
        // desk.
        if (auto* cashLine = dynamic_cast<CashUpgradeLine*>(line)) cashLine->SetCircleText(std::to_string(index + 1));
        ++index;
    }
    if (upgradeLines)
        for (std::size_t i = static_cast<std::size_t>(index); i < upgradeLines->size(); ++i)
            if ((*upgradeLines)[i]->gameObject()) (*upgradeLines)[i]->gameObject()->SetActive(false);

    std::shared_ptr<Data::BuildingInfo> next;
    // The first match in catalogue order wins: a desk the controller has no item for and reports
    // as available.
    for (const auto& info : Data::Buildings::Instance().AllBuildings())
        if (info && NameHas(*info, "cashier") && !controller->Item(info.get()) && controller->IsAvailable(*info)) {
            next = info;
            break;
        }
    auto* row = buyField.get();
    if (!row) return;
    if (!next) {
        row->Hide();
        return;
    }
    // The outcome of BuyBuilding is not read; the header and the list are rebuilt from the
    // controller's state either way.
    row->Show(next, [self](const std::shared_ptr<Data::BuildingInfo>& info) {
        if (!self || !self->buildingsController) return;
        self->buildingsController->BuyBuilding(info);
        self->RefreshTop();
        self->Refresh();
    });
    // The hire row closes the list.
    if (Engine::GameObject* go = row->gameObject(); go && go->parent()) go->SetSiblingIndex(static_cast<int>(go->parent()->childCount()) - 1);
}

// ---------------------------------------------------------------- parking

void ParkingScroll::Show(BuildingsController* controller) {
    buildingsController = Engine::Ref<BuildingsController>(SceneBuildingsController(controller));
    if (gameObject()) gameObject()->SetActive(true);
    if (!upgradeField && gameObject()) upgradeField = Engine::Ref<UpgradeField>(gameObject()->GetComponentInChildren<UpgradeField>(true));
    Refresh();
}

void ParkingScroll::Refresh() {
    BuildingsController* controller = buildingsController.get();
    auto* field = upgradeField.get();
    // Without a controller the field keeps what it last showed, unlike the department page, which
    // passes on an empty row.
    if (!controller || !field) return;
    Engine::Ref<ParkingScroll> self(this);
    field->Show(RowOf(*controller, controller->Parking()),
                [self](const std::shared_ptr<Data::BuildingInfo>& info, int type) {
                    if (self && self->buildingsController) self->buildingsController->BuyBuildingUpgrade(info, type);
                });
}

// ---------------------------------------------------------------- the window

void BuildingsUpgradesWindow::Awake() {
    SingletonPopup::Awake();
    // The base Awake runs before this test, and a duplicate leaves here without binding a button.
    if (isDuplicate()) return;
    Engine::Ref<BuildingsUpgradesWindow> self(this);
    BindClose(closeButton.get(), [self] { if (self) self->Hide(); });
    // The order has to match ScrollTypes, because the loop index is what Show casts to a mode: 0
    // departments, 1 cash desks, 2 parking.
    const Engine::Ref<Engine::UI::Button> modes[] = {departmentsMode, cashesMode, parkingMode};
    for (int i = 0; i < 3; ++i)
        if (Engine::UI::Button* b = modes[i].get())
            b->onClick.Add([self, i] { if (self) self->Show(i, self->buildingsController.get()); });
}

void BuildingsUpgradesWindow::Show(BuildingsController* controller) {
    buildingsController = Engine::Ref<BuildingsController>(controller);
    // No building is named, so the department page opens at its last index.
    Show(ScrollTypes::Department, nullptr);
}

void BuildingsUpgradesWindow::Show(int tabIndex, BuildingsController* controller) {
    buildingsController = Engine::Ref<BuildingsController>(controller);
    // The number is not checked here. A value outside 0 to 2 reaches the default branch of
    // ShowRows, which leaves the pages, the mode and the buttons as they are.
    Show(static_cast<ScrollTypes>(tabIndex), nullptr);
}

void BuildingsUpgradesWindow::Show(Building& building) {
    // The run-time type picks the page, and whatever is neither a cash desk nor the parking goes
    // to the departments.
    if (dynamic_cast<Cash*>(&building))
        Show(ScrollTypes::Cashes, &building);
    else if (dynamic_cast<Parking*>(&building))
        Show(ScrollTypes::Parking, &building);
    else
        Show(ScrollTypes::Department, &building);
}

void BuildingsUpgradesWindow::Show(ScrollTypes type, Building* currentBuilding) {
    // Settled before the popup opens, so that without a controller the call has no effect. The
    // result is stored because ShowRows and the mode buttons read the member.
    BuildingsController* controller = SceneBuildingsController(buildingsController.get());
    if (!controller) return;
    buildingsController = Engine::Ref<BuildingsController>(controller);
    SingletonPopup::Show();
    ShowRows(type, currentBuilding);
}

void BuildingsUpgradesWindow::ShowRows(ScrollTypes type, Building* currentBuilding) {
    // Taking the base type lets one helper serve all three page classes; an unset page is skipped.
    auto hide = [](Engine::Component* c) {
        if (c && c->gameObject()) c->gameObject()->SetActive(false);
    };
    BuildingsController* controller = buildingsController.get();
    switch (type) {
        case ScrollTypes::Department:
            mode = type;
            hide(cashesScroll.get());
            hide(othersScroll.get());
            // The department page receives the title itself, since the text changes with every
            // step between departments. The other two modes have a fixed title, set here.
            if (auto* s = departamentsScroll.get()) s->Show(controller, title.get(), currentBuilding);
            break;
        case ScrollTypes::Cashes:
            mode = type;
            hide(departamentsScroll.get());
            hide(othersScroll.get());
            if (auto* s = cashesScroll.get()) s->Show(controller);
            if (auto* t = title.get()) t->text = Engine::Strings::ToUpper(Localizator::localized("cashes"));
            break;
        case ScrollTypes::Parking:
            mode = type;
            hide(departamentsScroll.get());
            hide(cashesScroll.get());
            if (auto* s = othersScroll.get()) s->Show(controller);
            if (auto* t = title.get()) t->text = Engine::Strings::ToUpper(Localizator::localized("parking"));
            break;
        default: return;
    }
    // Same order as ScrollTypes, because the index is compared with the mode: for Cashes (1) the
    // middle button is off and the outer two are on.
    Engine::UI::Button* const modes[] = {departmentsMode.get(), cashesMode.get(), parkingMode.get()};
    for (int i = 0; i < 3; ++i)
        if (modes[i]) modes[i]->interactable = i != static_cast<int>(mode);
}

}  // namespace Game
