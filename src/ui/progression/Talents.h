#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/progression/bonuses/Talents.h"
#include "ui/popups/SingletonPopup.h"
#include "ui/widgets/AutoCheckedButton.h"

namespace Game {

// One talent of the shop: level, icon, what the next level does, a bar of the levels and the price button.
class HardUpgradeRow : public Engine::Component {
    ENGINE_COMPONENT(HardUpgradeRow)
public:
    Engine::Ref<Engine::UI::Text> level, value, upgradeName, upgradeDescription;
    Engine::Ref<Engine::UI::Image> icon, progressBar;
    Engine::Ref<Default::AutoCheckedButton> upgradeButton;

    void Serialize(Engine::FieldReader& f) {
        f("level", level)("value", value)("upgradeName", upgradeName)("upgradeDescription", upgradeDescription);
        f("icon", icon)("progressBar", progressBar)("upgradeButton", upgradeButton);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    HardUpgradeRow() = default;
    HardUpgradeRow(const HardUpgradeRow& o)
        : Engine::Component(o), level(o.level), value(o.value), upgradeName(o.upgradeName),
          upgradeDescription(o.upgradeDescription), icon(o.icon), progressBar(o.progressBar),
          upgradeButton(o.upgradeButton) {}

    void Show(Data::BaseTalent& talent, int level, std::function<void(Data::BaseTalent&)> onBuy);
    Data::BaseTalent* Talent() const { return talent; }

private:
    Data::BaseTalent* talent = nullptr;
};

// The talent shop: every talent of the catalogue in its order, bought level by level with the player's money.
class HardUpgradesWindow : public Default::SingletonPopup<HardUpgradesWindow> {
    ENGINE_COMPONENT(HardUpgradesWindow)
public:
    static constexpr const char* FullName = "Game::HardUpgradesWindow";

    Engine::Ref<Engine::GameObject> upgradeRows;
    Engine::Ref<Engine::UI::Button> closeButton;
    void Serialize(Engine::FieldReader& f) { f("upgradeRows", upgradeRows)("closeButton", closeButton); }
    ENGINE_SERIALIZED_REFERENCES

public:
    bool Destroyable() const override { return true; }
    void Show() override;
    void BuyTalent(Data::BaseTalent& talent);
    HardUpgradeRow* Row(int index);
    void Awake() override;

private:
    void ShowRows();
    std::optional<std::vector<HardUpgradeRow*>> rows;
};

}  // namespace Game
