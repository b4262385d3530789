#pragma once
#include <functional>
#include <string>

#include "data/catalog/Price.h"
#include "data/catalog/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "ui/popups/SingletonPopup.h"
#include "ui/widgets/PriceField.h"

namespace Game {

// The VIP offer: who wants to come in, the reward for watching an advert, the accept and close buttons.
// The delivery boy's waiting car (or the HUD's VIP button) opens it.
class DeliveryBoyPopup : public Default::SingletonPopup<DeliveryBoyPopup> {
    ENGINE_COMPONENT(DeliveryBoyPopup)
public:
    static constexpr const char* FullName = "Game::DeliveryBoyPopup";

    Engine::Ref<Engine::UI::Image> icon;
    Engine::Ref<Engine::UI::Text> title, message, acceptText;
    Engine::Ref<Default::PriceField> rewardMoney;
    Engine::Ref<Engine::UI::Button> acceptButton, closeButton;

    void Serialize(Engine::FieldReader& f) {
        f("icon", icon)("title", title)("message", message)("acceptText", acceptText)("rewardMoney", rewardMoney);
        f("acceptButton", acceptButton)("closeButton", closeButton);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    bool Destroyable() const override { return true; }
    using Default::SingletonPopup<DeliveryBoyPopup>::Show;
    void Show(const Data::VIPCustomerInfo& vip, const Data::Price& reward, std::function<void()> onAccept,
              std::function<void()> onReject);
    // Plays a rewarded advert: a completed view pays, a close declines. Without one the popup stays and
    // says "ad_not_ready".
    void Accept();
    void GetReward();
    void Reject();
    // Closes without calling anything back (the offer ended elsewhere).
    void Drop();
    bool IsOpen() const { return open; }

    void Awake() override;

private:
    std::function<void()> onAccept, onReject;
    bool open = false;
};

// Opens the popup for the delivery boy's offers, shows the HUD's VIP button while the car waits and bursts
// the paid reward to its counter.
void ConnectDeliveryBoyUi();

}  // namespace Game
