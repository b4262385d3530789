#pragma once
#include <functional>
#include <optional>

#include "data/catalog/Price.h"
#include "engine/core/Component.h"
#include "engine/resources/FieldReader.h"
#include "engine/tween/Tween.h"
#include "game/buildings/WalletLink.h"

namespace Game::UI {

// Offers the next world once the player is rich: checked every checkInterval seconds, the button appears
// when the wallet holds at least triggerValue coins and then stays for the scene. Its effects (a glow)
// show while the wallet can pay the next world's price; with every world open there is nothing to pay
// for and they never show.
class NewWorldButton : public Engine::Component {
    ENGINE_COMPONENT(NewWorldButton)
public:
    double triggerValue = 1000000000;
    float checkInterval = 5;
    Engine::Ref<Engine::GameObject> button;
    Engine::Ref<Engine::GameObject> effects;

    void Serialize(Engine::FieldReader& f) {
        f("triggerValue", triggerValue)("checkInterval", checkInterval)("button", button)("effects", effects);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    NewWorldButton() = default;
    NewWorldButton(const NewWorldButton& o)
        : Engine::Component(o), triggerValue(o.triggerValue), checkInterval(o.checkInterval), button(o.button), effects(o.effects) {}
    ~NewWorldButton() override { showTween.Kill(); }

    // The new-world window opens through this, set by its owner.
    static inline std::function<void()> OpenNewWorldWindow;

    void Click();
    void RefreshNextWorld();
    void CheckAvailable(const Data::WalletInfo* wallet);
    const std::optional<Data::Price>& nextWorldPrice() const { return nextWorldPrice_; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    float timer = 0;
    std::optional<Data::Price> nextWorldPrice_;
    Game::WalletLink wallet_;
    Engine::Tween showTween;
    Engine::ListenerId clickId_ = 0;
};

}  // namespace Game::UI
