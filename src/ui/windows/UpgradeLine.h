#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/catalog/Price.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/resources/FieldReader.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/buildings/Building.h"
#include "ui/popups/HoldableButton.h"
#include "ui/widgets/PriceField.h"

namespace Data {
class BuildingInfo;
}

namespace Game {

class Cash;
class Parking;

using UpgradeBuyAction = std::function<void(const std::shared_ptr<Data::BuildingInfo>&, int upgradeType)>;

// The texts the lines and fields show, one rule each.
namespace UpgradeTexts {
// Customers per minute: three significant digits below 100, whole above ("12.5", "120").
std::string Rate(double perMinute);
// The capacity field's rate: one decimal when the rounded fraction is above 0.09, else whole
// (12.04 -> "12/min", 12.5 -> "12.5/min", 2.96 -> "3.0/min"); `min` is the localized word.
std::string CapacityRate(double perMinute, const std::string& min);
// The parking's occupancy: "-" without places, else the occupied share as a whole percent.
std::string Occupancy(int capacity, int occupied);
// The localized level ("lvl_habitat" with {0} = level).
std::string Level(int level);
// 60 / interval, or 0 for an interval at or below the game's tiny value.
double PerMinute(double interval);
}  // namespace UpgradeTexts

// An image shows an icon as the content names it; it is hidden when the atlas has no such icon.
void ShowIcon(Engine::UI::Image* image, const std::string& icon);

// The price of the next level of a building's upgrade; none at the table's last level or without a table.
std::optional<Data::Price> NextUpgradePrice(const Data::BuildingInfo& info, int upgradeType, int level);

// A labelled value bar: the bar's colour, a left text and a price field (an icon and a right text).
class ParamBar : public Engine::Component {
    ENGINE_COMPONENT(ParamBar)
public:
    Engine::Ref<Engine::UI::Graphic> barGraphic;
    Engine::Ref<Engine::UI::Text> leftText;
    Engine::Ref<Default::PriceField> priceField;

    void Serialize(Engine::FieldReader& f) { f("barGraphic", barGraphic)("leftText", leftText)("priceField", priceField); }
    ENGINE_SERIALIZED_REFERENCES

public:
    void Show(const std::string& left, const std::string& iconSprite, const std::string& right,
              std::optional<Engine::Color> color = std::nullopt);
    void Show(const std::string& left, const Data::Price& price, std::optional<Engine::Color> color = std::nullopt);
    void ShowText(const std::string& left, const std::string& right, std::optional<Engine::Color> color = std::nullopt);
    // The right text only; the icon hidden when asked, else left as it is.
    void ShowRight(const std::string& right, bool hideIcon);
    void Show(const Data::Price& price);

private:
    void SetLeft(const std::string& left, std::optional<Engine::Color> color);
};

// One upgrade of one building: title, description, effect, level, the price of the next level and a
// hold-to-repeat buy button, or the word for "max" once the level table is exhausted. The line checks the
// wallet (every frame and at every tick); the buy itself is the handler's.
class UpgradeLine : public Engine::Component {
    ENGINE_COMPONENT(UpgradeLine)
public:
    bool Locked = false;
    Engine::Ref<Engine::UI::Image> icon;
    Engine::Ref<Engine::UI::Text> levelText;
    Engine::Ref<Engine::UI::Text> nameText;
    Engine::Ref<Engine::UI::Text> incomeDelta;
    Engine::Ref<Engine::UI::Text> incomeDecription;
    Engine::Ref<Default::PriceField> price;
    Engine::Ref<Default::HoldableButton> buyButton;

    void Serialize(Engine::FieldReader& f) {
        f("Locked", Locked)("icon", icon)("levelText", levelText)("nameText", nameText)("incomeDelta", incomeDelta);
        f("incomeDecription", incomeDecription)("price", price)("buyButton", buyButton);
    }
    ENGINE_SERIALIZED_REFERENCES

public:

    virtual std::string GetLevelString(int level) const;
    virtual void Show(const BuildingRow& row, int upgradeType, UpgradeBuyAction onBuySuccess);
    // Bound to the buy button's ticks.
    void Buy();
    bool CanBuy() const;

    const std::optional<Data::Price>& UpgradePrice() const { return upgradePrice; }
    int Level() const { return level; }
    int UpgradeType() const { return upgradeType; }
    const BuildingRow& Row() const { return building; }

    void Awake() override;
    void Update() override;

protected:
    BuildingRow building;
    int level = 0;
    int upgradeType = 0;
    std::optional<Data::Price> upgradePrice;
    UpgradeBuyAction onBuySuccess;
    Engine::ListenerId tickListener = 0;
};

// A cash desk's line: its rate, its queue and its number on a circle.
class CashUpgradeLine : public UpgradeLine {
    ENGINE_COMPONENT(CashUpgradeLine)
public:
    Engine::Ref<class ParamBar> capacityBar;
    Engine::Ref<class ParamBar> queueBar;
    Engine::Ref<Engine::UI::Text> circleText;

    void Serialize(Engine::FieldReader& f) {
        UpgradeLine::Serialize(f);
        f("capacityBar", capacityBar)("queueBar", queueBar)("circleText", circleText);
    }
    ENGINE_SERIALIZED_REFERENCES

public:

    void SetCircleText(const std::string& text);
    void Show(const BuildingRow& row, int upgradeType, UpgradeBuyAction onBuySuccess) override;
    void Update() override;

private:
    Cash* cash = nullptr;
};

// The parking's line: its level counts from 0, and its info is the rate or the places.
class ParkingUpgradeLine : public UpgradeLine {
    ENGINE_COMPONENT(ParkingUpgradeLine)
public:
    Engine::Ref<Engine::UI::Text> infoText;
    bool showIncome = false;

    void Serialize(Engine::FieldReader& f) {
        UpgradeLine::Serialize(f);
        f("infoText", infoText)("showIncome", showIncome);
    }
    ENGINE_SERIALIZED_REFERENCES

public:

    std::string GetLevelString(int level) const override;
    void Show(const BuildingRow& row, int upgradeType, UpgradeBuyAction onBuySuccess) override;
};

// A department's service line: the income of one service and the department's capacity.
class DepartmentUpgradeLine : public UpgradeLine {
    ENGINE_COMPONENT(DepartmentUpgradeLine)
public:
    Engine::Ref<Default::PriceField> productPrice;
    Engine::Ref<Engine::UI::Text> capacity;

    void Serialize(Engine::FieldReader& f) {
        UpgradeLine::Serialize(f);
        f("productPrice", productPrice)("capacity", capacity);
    }
    ENGINE_SERIALIZED_REFERENCES

public:

    void Show(const BuildingRow& row, int upgradeType, UpgradeBuyAction onBuySuccess) override;
};

// One building with its upgrade lines (pooled among the field's children).
class UpgradeField : public Engine::Component {
    ENGINE_COMPONENT(UpgradeField)
public:
    Engine::Ref<Engine::UI::Image> iconImage;
    Engine::Ref<Engine::UI::Text> nameText;
    Engine::Ref<Engine::UI::Text> descriptionText;
    Engine::Ref<Engine::GameObject> linesContainer;  // where the lines are; the field itself when empty

    void Serialize(Engine::FieldReader& f) {
        f("iconImage", iconImage)("nameText", nameText)("descriptionText", descriptionText);
        f("linesContainer", linesContainer);
    }
    ENGINE_SERIALIZED_REFERENCES

public:

    virtual void Show(const BuildingRow& row, UpgradeBuyAction onBuySuccess);
    virtual void Refresh();
    UpgradeLine* Line(int index);
    const BuildingRow& Row() const { return building; }

protected:
    void OnBuySuccess(const std::shared_ptr<Data::BuildingInfo>& info, int upgradeType);
    BuildingRow building;
    UpgradeBuyAction onBuySuccess;
    std::optional<std::vector<UpgradeLine*>> upgradeLines;
};

// A field with the building's service rate.
class UpgradeFieldWithCapacity : public UpgradeField {
    ENGINE_COMPONENT(UpgradeFieldWithCapacity)
public:
    Engine::Ref<class ParamBar> capacityBar;

    void Serialize(Engine::FieldReader& f) {
        UpgradeField::Serialize(f);
        f("capacityBar", capacityBar);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    void Show(const BuildingRow& row, UpgradeBuyAction onBuySuccess) override;
};

// The parking's field: the rate of cars and the occupancy, refreshed every frame.
class TablesUpgradeField : public UpgradeField {
    ENGINE_COMPONENT(TablesUpgradeField)
public:
    Engine::Ref<class ParamBar> occupiedPlacesBar;
    Engine::Ref<class ParamBar> capacityBar;

    void Serialize(Engine::FieldReader& f) {
        UpgradeField::Serialize(f);
        f("occupiedPlacesBar", occupiedPlacesBar)("capacityBar", capacityBar);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    void Show(const BuildingRow& row, UpgradeBuyAction onBuySuccess) override;
    void Update() override;

private:
    Parking* parking = nullptr;
};

}  // namespace Game
