#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/progression/boosters/BoosterOffers.h"
#include "ui/popups/SingletonPopup.h"

namespace Game {

// One offer's button on the HUD: grows in when the offer shows, shrinks away when it goes. What it offers
// is authored: "service" (a buff for crowded queues) or "customers" (a bus for an empty parking).
class BoostersOffer : public Engine::Component {
    ENGINE_COMPONENT(BoostersOffer)
public:
    std::string kind = "service";
    std::string buffName = "service_buff";
    std::string rewardMessage = "service_booster_reward";
    float firstAvailableDelay = 60, availableInterval = 60;
    float showTime = 0.8f, hideTime = 0.5f;
    Engine::Ref<Engine::UI::Button> button;

    void Serialize(Engine::FieldReader& f) {
        f("kind", kind)("buffName", buffName)("rewardMessage", rewardMessage);
        f("firstAvailableDelay", firstAvailableDelay)("availableInterval", availableInterval);
        f("showTime", showTime)("hideTime", hideTime)("button", button);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    BoostersOffer() = default;
    BoostersOffer(const BoostersOffer& o);

    BoosterOffer* Offer();
    void Show();
    void Hide();
    void HideInstant();
    bool Showing() const { return showing; }
    // Opens the booster popup while the offer shows.
    void Click();

    void Awake() override;
    void OnDestroy() override { tween.Kill(); }

private:
    std::unique_ptr<BoosterOffer> offer;
    Engine::Tween tween;
    bool showing = false;
};

// Checks the offers below it every checkInterval seconds of frame time; their waits run on the device's
// time as the game's clock reads it (Data::Clock::DeviceTime).
class BoostersOffersController : public Engine::Component {
    ENGINE_COMPONENT(BoostersOffersController)
public:
    float checkInterval = 1.971f;
    void Serialize(Engine::FieldReader& f) { f("checkInterval", checkInterval); }

    BoostersOffersController() = default;
    // A copy starts without offers: it collects its own at its start.
    BoostersOffersController(const BoostersOffersController& o) : Engine::Component(o), checkInterval(o.checkInterval) {}

    void Start() override;
    void Update() override;
    BoosterOffers& Offers() { return offers; }
    // Grants the offer (its advert was watched) and puts its button away.
    void Take(BoostersOffer& view);

private:
    std::vector<Engine::Ref<BoostersOffer>> views;
    BoosterOffers offers;
    Engine::Ref<WorldController> worldController;
};

// The offer's explanation with the advert button.
class BoosterPopup : public Default::SingletonPopup<BoosterPopup> {
    ENGINE_COMPONENT(BoosterPopup)
public:
    static constexpr const char* FullName = "Game::BoosterPopup";

    Engine::Ref<Engine::UI::Text> title, message, rewardText, acceptText;
    Engine::Ref<Engine::UI::Button> acceptButton, closeButton;

    void Serialize(Engine::FieldReader& f) {
        f("title", title)("message", message)("rewardText", rewardText)("acceptText", acceptText);
        f("acceptButton", acceptButton)("closeButton", closeButton);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    bool Destroyable() const override { return true; }
    using Default::SingletonPopup<BoosterPopup>::Show;
    void Show(const std::string& title, const std::string& message, const std::string& rewardMessage,
              std::function<void()> onAccept, std::function<void()> onReject);
    void Accept();
    void GetReward();
    void Reject();
    void Awake() override;

private:
    std::function<void()> onAccept, onReject;
};

}  // namespace Game
