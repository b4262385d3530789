/*
 * Declares the engine components behind the building popups: departments, cash desks and parking.
 * Each popup holds serialized references to smaller widgets, such as product cards, worker icons
 * and cashier rows, and passes them building data through their Show methods. Widgets that buy
 * something also receive a callback, which lets the popup that opened them respond to a purchase.
 * The product list is shared by the department and parking popups, and it keeps its own drag and
 * snap state between frames. Data set by Show stays in private members, so parameterless methods
 * such as Refresh, Buy, Prev and Next depend on an earlier Show.
 */
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/resources/FieldReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/buildings/Building.h"
#include "ui/popups/ElementAnimator.h"
#include "ui/popups/SingletonPopup.h"
#include "ui/popups/WindowTabs.h"
#include "ui/widgets/AutoCheckedButton.h"
#include "ui/widgets/PriceField.h"
#include "ui/windows/UpgradeLine.h"

namespace Data {
// Forward declarations are enough here because these types appear only behind shared_ptr, raw
// pointers or references. Code that reads their members needs the full definitions.
class BuildingInfo;
class ProductsSet;
struct Product;
}  // namespace Data

namespace Game {

class BuildingsController;

// A title card: icon, level, name and description.
class BaseTitle : public Engine::Component {
    ENGINE_COMPONENT(BaseTitle)
public:
    Engine::Ref<Engine::UI::Image> icon;
    Engine::Ref<Engine::UI::Text> level;
    // The initialiser is only a default: Serialize binds this field under the key "levelAdd", so a
    // stored value can replace it.
    int levelAdd = 1;
    Engine::Ref<Engine::UI::Text> nameField;
    Engine::Ref<Engine::UI::Text> description;

    // The strings are the lookup keys for serialized data. Renaming a C++ member is harmless as
    // long as its key stays the same; changing a key breaks the link to data saved under the old
    // one.
    void Serialize(Engine::FieldReader& f) {
        f("icon", icon)("level", level)("levelAdd", levelAdd)("nameField", nameField)("description", description);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    // Not declared virtual, so a call through a BaseTitle reference to a product card runs this
    // version and leaves the card's shownIndex and shownProgress unchanged.
    void Show(const std::string& iconName, const std::string& name, const std::string& text, int lvl);
};

// One product card of a department: its level, the progress to the next product and the income step.
class DepartmentProductField : public BaseTitle {
    ENGINE_COMPONENT(DepartmentProductField)
public:
    Engine::Ref<Default::PriceField> incomeMultiplier;
    Engine::Ref<Engine::UI::Image> progressBar;
    Engine::Ref<Engine::UI::Text> nextProductLevel;
    Engine::Ref<Engine::GameObject> hiddenIcon;
    Engine::Ref<Engine::GameObject> doneField;
    Engine::Ref<Engine::GameObject> futureField;
    Engine::Ref<Engine::GameObject> currentField;

    // Hides the base version, so it has to call BaseTitle::Serialize itself. Without that call the
    // inherited icon, level, levelAdd, nameField and description would not be bound for a product
    // card.
    void Serialize(Engine::FieldReader& f) {
        BaseTitle::Serialize(f);
        f("incomeMultiplier", incomeMultiplier)("progressBar", progressBar)("nextProductLevel", nextProductLevel);
        f("hiddenIcon", hiddenIcon)("doneField", doneField)("futureField", futureField)("currentField", currentField);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    // Has a different signature from BaseTitle::Show and hides it by name. Calling the
    // four-argument form on a product card therefore needs the BaseTitle:: qualifier.
    void Show(int index, const Data::Product& product, int lvl, float progress, int nextLevel, double multiplier);
    int ShownIndex() const { return shownIndex; }
    float Progress() const { return shownProgress; }

private:
    // Starts at -1, which is no valid product index, so a card that has never been shown can be
    // told apart from one showing product 0.
    int shownIndex = -1;
    float shownProgress = 0;
};

// The department's products as three cards that swipe and snap.
class DepartmentProductsList : public Engine::Component,
                               public Engine::UI::IBeginDragHandler,
                               public Engine::UI::IDragHandler,
                               public Engine::UI::IEndDragHandler {
    ENGINE_COMPONENT(DepartmentProductsList)
public:
    // Tuning default, like swipeSensitive below; both are bound in Serialize, so stored values can
    // override the 100 written here.
    float moveSpeed = 100;
    float swipeSensitive = 100;
    Engine::Ref<DepartmentProductField> current;
    Engine::Ref<DepartmentProductField> prev;
    Engine::Ref<DepartmentProductField> next;

    void Serialize(Engine::FieldReader& f) {
        f("moveSpeed", moveSpeed)("swipeSensitive", swipeSensitive)("current", current)("prev", prev)("next", next);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    // The entry comes as a shared_ptr and the class has a member of the same type, so the list can
    // keep the building data alive while the user swipes. Prev, Next and the drag handlers take no
    // building argument and work from this stored state.
    void Show(const std::shared_ptr<Data::BuildingInfo>& entry, int level);
    void Prev();
    void Next();
    int CurrentProduct() const { return currentProduct; }
    float CardWidth() const;
    bool Snapping() const { return snapping; }

    // The three drag callbacks come from separate event interfaces, and each must keep its exact
    // signature to override. A gesture spans several calls, so what it needs between them has to
    // live in members such as dragSpeed.
    void OnBeginDrag(Engine::UI::PointerEventData& e) override;
    void OnDrag(Engine::UI::PointerEventData& e) override;
    void OnEndDrag(Engine::UI::PointerEventData& e) override;
    void Update() override;

private:
    void InitFields();
    void RefreshField(DepartmentProductField* card, int index);
    void Place(DepartmentProductField* card, float x);
    float X(DepartmentProductField* card) const;
    void Move(float dx);
    int ProductCount() const;
    float CanvasScale() const;

    // Is -1 until a product is chosen, so callers of CurrentProduct must check for a negative
    // value before using it as an index.
    int currentProduct = -1;
    std::shared_ptr<Data::BuildingInfo> buildingInfo;
    std::shared_ptr<Data::ProductsSet> productsSet;
    int level = 0;
    float dragSpeed = 0;
    // Snapping runs over several frames, so its flag, elapsed time, duration and start positions
    // persist between Update calls.
    bool snapping = false;
    float snapTime = 0, snapDuration = 0;
    // One start position for each of the three cards. Adding a card means enlarging this array as
    // well.
    float snapFrom[3] = {0, 0, 0};
};

// One worker of a department's staff.
class WorkerIcon : public Engine::Component {
    ENGINE_COMPONENT(WorkerIcon)
public:
    Engine::Ref<Engine::UI::Image> icon;

    void Serialize(Engine::FieldReader& f) { f("icon", icon); }
    ENGINE_SERIALIZED_REFERENCES
};

// The department's staff: one icon per worker and a button that hires the next.
class DepartmentWorkersList : public Engine::Component {
    ENGINE_COMPONENT(DepartmentWorkersList)
public:
    Engine::Ref<Default::AutoCheckedButton> buyNextWorker;
    Engine::Ref<Engine::GameObject> iconsContainer;

    void Serialize(Engine::FieldReader& f) { f("buyNextWorker", buyNextWorker)("iconsContainer", iconsContainer); }
    ENGINE_SERIALIZED_REFERENCES

public:
    void Show(const BuildingRow& row, UpgradeBuyAction onBuySuccess);
    // Takes no arguments, so the row, the price and the success callback must already have been
    // supplied through Show.
    void Buy();
    int ShownWorkers() const { return shownWorkers; }
    // Returns a reference to the member, not a copy. The optional can be empty, so test it before
    // reading the price, and copy it if the value must survive a later Show.
    const std::optional<Data::Price>& UpgradePrice() const { return upgradePrice; }

private:
    std::optional<Data::Price> upgradePrice;
    UpgradeBuyAction onBuySuccess;
    BuildingRow buildingRow;
    int shownWorkers = 0;
    // An empty optional means the icons have not been collected yet, which differs from a
    // collected list with no icons. The raw pointers do not own the icons, so clearing the vector
    // destroys none of them.
    std::optional<std::vector<WorkerIcon*>> workers;
};

// Groups the staff list and an upgrade line under one Show, whose parameters match those of
// DepartmentWorkersList::Show, so both can work on the same row and report purchases through the
// same callback.
class DepartmentWorkers : public Engine::Component {
    ENGINE_COMPONENT(DepartmentWorkers)
public:
    Engine::Ref<DepartmentWorkersList> workersList;
    Engine::Ref<UpgradeLine> upgradeLine;

    void Serialize(Engine::FieldReader& f) { f("workersList", workersList)("upgradeLine", upgradeLine); }
    ENGINE_SERIALIZED_REFERENCES

public:
    void Show(const BuildingRow& row, UpgradeBuyAction onBuySuccess);
};

// The department popup: its product line and its staff on two tabs; buys a department not owned yet.
class DepartmentsUpgradesPopup : public Default::SingletonPopup<DepartmentsUpgradesPopup> {
    ENGINE_COMPONENT(DepartmentsUpgradesPopup)
public:
    // A plain string that does not follow a rename of the class or namespace, so it must be edited
    // by hand along with them.
    static constexpr const char* FullName = "Game::DepartmentsUpgradesPopup";

    Engine::Ref<Default::WindowTabsController> tabsController;
    Engine::Ref<Default::ElementAnimator> serviceField;
    Engine::Ref<Default::ElementAnimator> workersField;
    Engine::Ref<Default::AutoCheckedButton> buildingBuyButton;
    Engine::Ref<Engine::UI::Text> buildingBuyRequest;
    Engine::Ref<ParamBar> incomeBar;
    Engine::Ref<Engine::UI::Text> topTitle;
    Engine::Ref<Engine::UI::Button> prevBuildingButton;
    Engine::Ref<Engine::UI::Button> nextBuildingButton;
    Engine::Ref<Engine::UI::Text> bottomTitle;
    Engine::Ref<UpgradeLine> upgradeLine;
    Engine::Ref<DepartmentProductsList> productsList;
    Engine::Ref<DepartmentWorkers> departmentWorkers;
    Engine::Ref<Engine::UI::Button> closeButton;

    void Serialize(Engine::FieldReader& f) {
        f("tabsController", tabsController)("serviceField", serviceField)("workersField", workersField);
        f("buildingBuyButton", buildingBuyButton)("buildingBuyRequest", buildingBuyRequest)("incomeBar", incomeBar);
        f("topTitle", topTitle)("prevBuildingButton", prevBuildingButton)("nextBuildingButton", nextBuildingButton);
        f("bottomTitle", bottomTitle)("upgradeLine", upgradeLine)("productsList", productsList);
        f("departmentWorkers", departmentWorkers)("closeButton", closeButton);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    using Default::SingletonPopup<DepartmentsUpgradesPopup>::Show;
    // This overload would hide the Show inherited from SingletonPopup, which is why the using
    // declaration above brings it back. The raw pointer passes no ownership.
    void Show(const Data::BuildingInfo* department);
    void Refresh();
    void PrevBuilding();
    void NextBuilding();
    const std::string& CurrentTabData() const { return currentTabData; }
    int CurrentIndex() const { return currentIndex; }

    void Awake() override;

private:
    void OnTabClick(const std::vector<std::string>& data);
    void MoveCamera();
    Engine::Ref<BuildingsController> buildingsController;
    // Starts at 0, not -1, so before the first Show the value looks the same as the first
    // department being selected.
    int currentIndex = 0;
    BuildingRow currentBuildingRow;
    std::string currentTabData;
    // Holds shared ownership of the department entries, so they stay alive as long as this list
    // does.
    std::vector<std::shared_ptr<Data::BuildingInfo>> allDepartmentsInfo;
};

// One cashier of the cash-desk popup: its level and speed with an upgrade button, or a hire button.
class CashierField : public Engine::Component {
    ENGINE_COMPONENT(CashierField)
public:
    Engine::Ref<Engine::UI::Image> icon;
    Engine::Ref<Engine::GameObject> hideImage;
    Engine::Ref<Engine::UI::Text> levelText;
    Engine::Ref<Engine::GameObject> levelField;
    Engine::Ref<Engine::UI::Text> speedText;
    Engine::Ref<Engine::GameObject> speedField;
    Engine::Ref<Default::AutoCheckedButton> button;
    Engine::Ref<Engine::UI::Text> buttonText;

    void Serialize(Engine::FieldReader& f) {
        f("icon", icon)("hideImage", hideImage)("levelText", levelText)("levelField", levelField);
        f("speedText", speedText)("speedField", speedField)("button", button)("buttonText", buttonText);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    // Takes a whole BuildingRow, while ShowBuy takes only the building's info. In both cases the
    // callback receives the info, so one handler type serves upgrading and hiring.
    void ShowUpgrade(const BuildingRow& row, std::function<void(const std::shared_ptr<Data::BuildingInfo>&)> onUpgrade);
    void ShowBuy(const std::shared_ptr<Data::BuildingInfo>& entry, std::function<void(const std::shared_ptr<Data::BuildingInfo>&)> onBuy);
    // Null until a cashier has been shown; check it before dereferencing.
    const std::shared_ptr<Data::BuildingInfo>& Info() const { return buildingInfo; }
    bool ForHire() const { return forHire; }

private:
    std::shared_ptr<Data::BuildingInfo> buildingInfo;
    bool forHire = false;
};

// Popup for the cash desks: a container of cashier rows, with a separate warning object for having
// no cashiers.
class CashesUpgradesPopup : public Default::SingletonPopup<CashesUpgradesPopup> {
    ENGINE_COMPONENT(CashesUpgradesPopup)
public:
    static constexpr const char* FullName = "Game::CashesUpgradesPopup";

    Engine::Ref<Engine::UI::Text> title;
    Engine::Ref<Engine::GameObject> noCashiersWarning;
    Engine::Ref<Engine::GameObject> fieldsContainer;
    Engine::Ref<Engine::UI::Button> closeButton;

    void Serialize(Engine::FieldReader& f) {
        f("title", title)("noCashiersWarning", noCashiersWarning)("fieldsContainer", fieldsContainer);
        f("closeButton", closeButton);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    void Show() override;
    void Refresh();
    // Returns a non-owning pointer; the caller must not delete it.
    CashierField* Field(int index);

    void Awake() override;

private:
    void MoveCamera();
    Engine::Ref<BuildingsController> buildingsController;
    // As with the worker icons, an empty optional means not collected yet, while an empty vector
    // means that no fields were found.
    std::optional<std::vector<CashierField*>> cashierFields;
    Engine::Ref<Engine::GameObject> buildingObject;
};

// The parking popup: parking capacity and advertising on two tabs.
class ParkingUpgradesPopup : public Default::SingletonPopup<ParkingUpgradesPopup> {
    ENGINE_COMPONENT(ParkingUpgradesPopup)
public:
    static constexpr const char* FullName = "Game::ParkingUpgradesPopup";
    static constexpr const char* advertisingProductName = "advertisement_product_0";

    Engine::Ref<Default::WindowTabsController> tabsController;
    Engine::Ref<Default::ElementAnimator> parkingField;
    Engine::Ref<Default::ElementAnimator> advertField;
    Engine::Ref<UpgradeLine> parkingUpgradeLine;
    Engine::Ref<UpgradeLine> advertUpgradeLine;
    Engine::Ref<DepartmentProductsList> productsList;
    Engine::Ref<BaseTitle> advertTitle;
    Engine::Ref<Engine::UI::Button> closeButton;

    void Serialize(Engine::FieldReader& f) {
        f("tabsController", tabsController)("parkingField", parkingField)("advertField", advertField);
        f("parkingUpgradeLine", parkingUpgradeLine)("advertUpgradeLine", advertUpgradeLine);
        f("productsList", productsList)("advertTitle", advertTitle)("closeButton", closeButton);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    // Overrides the base popup's parameterless Show, so opening it through the base type also
    // lands here.
    void Show() override;
    // Both overloads are declared in this class, so no using declaration is needed. Show(0)
    // selects this one and passes tab 0, while Show() gives no tab.
    void Show(int tabIndex);
    void Refresh();
    const std::string& CurrentTabData() const { return currentTabData; }

    void Awake() override;

private:
    void OnTabClick(const std::vector<std::string>& data);
    void MoveCamera();
    Engine::Ref<BuildingsController> buildingsController;
    BuildingRow currentBuildingRow;
    std::shared_ptr<Data::BuildingInfo> buildingInfo;
    std::string currentTabData;
};

}  // namespace Game
