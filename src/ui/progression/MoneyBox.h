#pragma once
#include <vector>

#include "data/catalog/Price.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/progression/moneybox/MoneyBoxCollector.h"
#include "game/world/WorldContracts.h"
#include "ui/popups/SingletonPopup.h"
#include "ui/widgets/PriceField.h"

namespace Game {

// The popup of the money box: what the time away paid, the share of the box's capacity it filled, and an
// offer to pay it once more for a watched advert. The money is in the wallet before it opens; closing it
// only sends the coins flying to the counter.
class MoneyBox : public Default::SingletonPopup<MoneyBox>, public IMoneyBox {
    ENGINE_COMPONENT(MoneyBox)
public:
    static constexpr const char* FullName = "Game::MoneyBox";

    float minSecondsToReward = static_cast<float>(MoneyBoxCollector::DefaultMinSecondsToReward);
    Engine::Ref<Engine::GameObject> adButton;
    Engine::Ref<Default::PriceField> coinsField;
    Engine::Ref<Engine::UI::Text> timeRemain;
    Engine::Ref<Engine::UI::Text> maxTimeBar;
    Engine::Ref<Engine::UI::Image> timeFillBar;
    Engine::Ref<Engine::UI::Button> closeButton;

    void Serialize(Engine::FieldReader& f) {
        f("minSecondsToReward", minSecondsToReward)("adButton", adButton)("coinsField", coinsField);
        f("timeRemain", timeRemain)("maxTimeBar", maxTimeBar)("timeFillBar", timeFillBar)("closeButton", closeButton);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    bool Destroyable() const override { return true; }

    void Show(WorldController& worldController) override;
    // Opens at once when the device's clock says the player was away long enough: "money_box_waiting" in
    // place of the time, no amount, the advert offer held, until Show(world) fills it in or closes it.
    void ShowWaiting(WorldController& worldController) override;
    bool isWaiting() const { return waiting_; }
    void Show() override;
    void Hide() override;
    void InstantHide() override;
    void ShowAd();
    // The world scene's start hides the windows; an open money box was opened by that very start.
    void PreInitialize() override {
        if (!isActive_) InstantHide();
    }
    bool isActive() const { return isActive_; }
    const std::vector<Data::Price>& rewardGained() const { return rewardGained_; }

    void Awake() override;

private:
    std::vector<Data::Price> rewardGained_;
    bool isActive_ = false;
    bool waiting_ = false;
    void SetAdOffered(bool offered);
    Engine::Ref<WorldController> worldController;
};

}  // namespace Game
