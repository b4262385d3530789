/*
 * Declares the upgrade window and its three pages, of which the window shows one at a time. The
 * window holds the current mode and passes its BuildingsController to the page it opens, and the
 * page keeps that controller for its own refreshes and purchases. A page therefore has to go
 * through Show before its other methods have data to work on. The widget references are filled
 * through Serialize, and the code that uses them accepts unset ones.
 */
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/resources/FieldReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/buildings/Building.h"
#include "ui/popups/SingletonPopup.h"
#include "ui/windows/UpgradeLine.h"

namespace Game {

class BuildingsController;
class BuildingBuyRow;

// The values double as tab indexes and as positions in the window's arrays of mode buttons, so a
// change of order here has to be made there too.
enum class ScrollTypes { Department = 0, Cashes = 1, Parking = 2 };

// One department at a time, with buttons to the previous and next one.
class DepartamentsScroll : public Engine::Component {
    ENGINE_COMPONENT(DepartamentsScroll)
public:
    Engine::Ref<Engine::UI::Button> prevBuildingButton;
    Engine::Ref<Engine::UI::Button> nextBuildingButton;
    Engine::Ref<Engine::UI::Text> bottomTitle;
    // May be left unset; Show then looks for a field among the children.
    Engine::Ref<UpgradeField> upgradeField;

    void Serialize(Engine::FieldReader& f) {
        f("prevBuildingButton", prevBuildingButton)("nextBuildingButton", nextBuildingButton);
        f("bottomTitle", bottomTitle)("upgradeField", upgradeField);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    // The title belongs to the window and is kept, so that later steps can rewrite it. The
    // building may be null.
    void Show(BuildingsController* controller, Engine::UI::Text* topTitle, Building* currentBuilding);
    void PrevBuilding();
    void NextBuilding();
    int CurrentIndex() const { return currentIndex; }

    void Awake() override;

private:
    void RefreshCurrent();
    void RefreshTop();
    void Refresh();
    Engine::Ref<BuildingsController> buildingsController;
    Engine::Ref<Engine::UI::Text> topTitle;
    // Counts from 0 and never goes negative. It outlives hiding the page, so reopening without a
    // building returns to the same department, within the list's present size.
    int currentIndex = 0;
    // A copy made by RefreshCurrent, empty without a controller or departments; it has to be
    // renewed after the index changes.
    BuildingRow currentBuildingRow;
};

// Every cash desk in one list, and a row to hire the next one.
class CashesScroll : public Engine::Component {
    ENGINE_COMPONENT(CashesScroll)
public:
    Engine::Ref<Engine::UI::Text> topName;
    Engine::Ref<ParamBar> topParamBar;
    // The parent of the desk lines; when unset, the page's own object takes that part.
    Engine::Ref<Engine::GameObject> linesContainer;
    Engine::Ref<BuildingBuyRow> buyField;

    void Serialize(Engine::FieldReader& f) {
        f("topName", topName)("topParamBar", topParamBar)("linesContainer", linesContainer)("buyField", buyField);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    void Show(BuildingsController* controller);
    void RefreshTop();
    void Refresh();
    UpgradeLine* Line(int index);

private:
    Engine::Ref<BuildingsController> buildingsController;
    // Raw pointers to the pooled lines, without ownership; unset until the pool is first filled.
    std::optional<std::vector<UpgradeLine*>> upgradeLines;
};

// Shows the parking in a single field. The controller returns one parking, so there is no index or
// list to keep.
class ParkingScroll : public Engine::Component {
    ENGINE_COMPONENT(ParkingScroll)
public:
    Engine::Ref<UpgradeField> upgradeField;

    void Serialize(Engine::FieldReader& f) { f("upgradeField", upgradeField); }
    ENGINE_SERIALIZED_REFERENCES

public:
    void Show(BuildingsController* controller);
    void Refresh();

private:
    Engine::Ref<BuildingsController> buildingsController;
};

// The upgrade window: departments, cash desks or the parking.
class BuildingsUpgradesWindow : public Default::SingletonPopup<BuildingsUpgradesWindow> {
    ENGINE_COMPONENT(BuildingsUpgradesWindow)
public:
    static constexpr const char* FullName = "Game::BuildingsUpgradesWindow";

    Engine::Ref<Engine::UI::Text> title;
    Engine::Ref<DepartamentsScroll> departamentsScroll;
    Engine::Ref<CashesScroll> cashesScroll;
    Engine::Ref<ParkingScroll> othersScroll;
    Engine::Ref<Engine::UI::Button> closeButton;
    // One button a mode, in the modes' order; the shown mode's is not interactable.
    Engine::Ref<Engine::UI::Button> departmentsMode;
    Engine::Ref<Engine::UI::Button> cashesMode;
    Engine::Ref<Engine::UI::Button> parkingMode;

    void Serialize(Engine::FieldReader& f) {
        f("title", title)("departamentsScroll", departamentsScroll)("cashesScroll", cashesScroll);
        f("othersScroll", othersScroll)("closeButton", closeButton);
        f("departmentsMode", departmentsMode)("cashesMode", cashesMode)("parkingMode", parkingMode);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    bool Destroyable() const override { return true; }
    using Default::SingletonPopup<BuildingsUpgradesWindow>::Show;
    void Show(BuildingsController* controller);
    void Show(int tabIndex, BuildingsController* controller);
    // Takes no controller: the one held from an earlier call goes to SceneBuildingsController,
    // which settles the one to use.
    void Show(Building& building);
    // The other overloads end here. The building matters in Department mode only, as the other
    // pages are not given it.
    void Show(ScrollTypes type, Building* currentBuilding);
    ScrollTypes Mode() const { return mode; }

    void Awake() override;

private:
    void ShowRows(ScrollTypes type, Building* currentBuilding);
    Engine::Ref<BuildingsController> buildingsController;
    // Changed by ShowRows alone, and just for a known mode.
    ScrollTypes mode = ScrollTypes::Department;
};

}  // namespace Game
