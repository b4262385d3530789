#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/resources/FieldReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "ui/popups/ColorSetter.h"
#include "ui/popups/SingletonPopup.h"
#include "ui/widgets/AutoCheckedButton.h"
#include "ui/widgets/PriceField.h"

namespace Data {
class BuildingInfo;
class World;
}  // namespace Data

namespace Game {

class BuildingsController;
class ParamBar;

using BuildingBuyAction = std::function<void(const std::shared_ptr<Data::BuildingInfo>&)>;

// Whether a building is of a kind ("department", "cashier", "parking"): kinds are told by a word in the name.
bool NameHas(const Data::BuildingInfo& info, const char* word);

// The buildings controller of the shown world (the one a window holds may have gone with its scene).
BuildingsController* SceneBuildingsController(BuildingsController* held);

// Departments of the catalogue sorted by price, lowest first; equal prices keep catalogue order.
std::vector<std::shared_ptr<Data::BuildingInfo>> DepartmentsByPrice();

// One building offered with a price button.
class BuildingBuyRow : public Engine::Component {
    ENGINE_COMPONENT(BuildingBuyRow)
public:
    Engine::Ref<Default::AutoCheckedButton> button;

    void Serialize(Engine::FieldReader& f) { f("button", button); }
    ENGINE_SERIALIZED_REFERENCES

public:
    virtual void Show(const std::shared_ptr<Data::BuildingInfo>& info, BuildingBuyAction onBuy);
    void Hide();
};

// The cash desks' buy row: hires the next cashier.
class CashierBuyRow : public BuildingBuyRow {
    ENGINE_COMPONENT(CashierBuyRow)
public:
    Engine::Ref<Engine::UI::Text> title;
    Engine::Ref<Engine::UI::Text> description;

    void Serialize(Engine::FieldReader& f) {
        BuildingBuyRow::Serialize(f);
        f("title", title)("description", description);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    void Show(const std::shared_ptr<Data::BuildingInfo>& info, BuildingBuyAction onBuy) override;
};

// One department of the building list: bought, for sale, or locked by its requirement.
class BuildingsBuyField : public Engine::Component {
    ENGINE_COMPONENT(BuildingsBuyField)
public:
    Engine::Ref<Default::AutoCheckedButton> button;
    Engine::Ref<Engine::GameObject> boughtFlag;
    Engine::Ref<Engine::UI::Text> nameText;
    Engine::Ref<Engine::UI::Text> descriptionText;
    Engine::Ref<Engine::UI::Image> icon;
    Engine::Ref<Default::ColorSetter> colorSetter;

    void Serialize(Engine::FieldReader& f) {
        f("button", button)("boughtFlag", boughtFlag)("nameText", nameText)("descriptionText", descriptionText);
        f("icon", icon)("colorSetter", colorSetter);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    void Show(const std::shared_ptr<Data::BuildingInfo>& info, bool bought, bool locked, BuildingBuyAction onBuy);
    const std::shared_ptr<Data::BuildingInfo>& Info() const { return shown; }

private:
    std::shared_ptr<Data::BuildingInfo> shown;
};

// The building list: every department of the world by price.
class BuildingsBuyWindow : public Default::SingletonPopup<BuildingsBuyWindow> {
    ENGINE_COMPONENT(BuildingsBuyWindow)
public:
    static constexpr const char* FullName = "Game::BuildingsBuyWindow";

    Engine::Ref<Engine::UI::Text> title;
    Engine::Ref<Engine::GameObject> fieldsContainer;
    Engine::Ref<Engine::UI::Button> closeButton;
    // Opens the upgrade window in its first mode.
    Engine::Ref<Engine::UI::Button> upgradesButton;

    void Serialize(Engine::FieldReader& f) {
        f("title", title)("fieldsContainer", fieldsContainer)("closeButton", closeButton);
        f("upgradesButton", upgradesButton);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    bool Destroyable() const override { return true; }
    using Default::SingletonPopup<BuildingsBuyWindow>::Show;
    void Show(BuildingsController* controller);
    void ShowRows();
    BuildingsBuyField* Field(int index);

    void Awake() override;

private:
    void OnBuySuccess(const std::shared_ptr<Data::BuildingInfo>& info);
    void ShowUpgrades();
    Engine::Ref<BuildingsController> buildingsController;
    std::optional<std::vector<BuildingsBuyField*>> buildingsBuyFields;
};

// Pages through the worlds: the current one, the earlier ones bought, the later ones for sale.
class NewWorldWindow : public Default::SingletonPopup<NewWorldWindow> {
    ENGINE_COMPONENT(NewWorldWindow)
public:
    static constexpr const char* FullName = "Game::NewWorldWindow";

    Engine::Ref<Engine::UI::Image> icon;
    Engine::Ref<Engine::UI::Text> worldName;
    Engine::Ref<Engine::UI::Text> worldDescription;
    Engine::Ref<ParamBar> incomeMultiplier;
    Engine::Ref<Default::PriceField> worldPrice;
    Engine::Ref<Default::AutoCheckedButton> buyButton;
    Engine::Ref<Engine::GameObject> boughtWorld;
    Engine::Ref<Engine::GameObject> urhereField;
    Engine::Ref<Engine::UI::Button> prevWorld;
    Engine::Ref<Engine::UI::Button> nextWorld;
    Engine::Ref<Engine::UI::Text> worldNumber;
    Engine::Ref<Engine::UI::Button> closeButton;

    void Serialize(Engine::FieldReader& f) {
        f("icon", icon)("worldName", worldName)("worldDescription", worldDescription);
        f("incomeMultiplier", incomeMultiplier)("worldPrice", worldPrice)("buyButton", buyButton);
        f("boughtWorld", boughtWorld)("urhereField", urhereField)("prevWorld", prevWorld)("nextWorld", nextWorld);
        f("worldNumber", worldNumber)("closeButton", closeButton);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    bool Destroyable() const override { return true; }
    void Show() override;
    void Prev();
    void Next();
    void Refresh();
    void RefreshBottom();
    void OnBuy();

    int PlayerWorldIndex() const { return playerWorldIndex; }
    int CurrentWorldIndex() const { return currentWorldIndex; }

    void Awake() override;

private:
    int playerWorldIndex = 0;
    int currentWorldIndex = 0;
};

// Binds a window's close button to its Hide.
void BindClose(Engine::UI::Button* button, std::function<void()> hide);

}  // namespace Game
