/*
 * Shows or hides one HUD button to follow the current delivery boy. Update compares his state with
 * the last one applied and calls SetShown only on a change, so a running tween is not restarted
 * every frame.
 */
#include "ui/hud/VipButton.h"

#include "engine/core/GameObject.h"
#include "game/vehicles/DeliveryBoy.h"

namespace Game::UI {

void VipButton::Awake() {
    SingletonBehaviour::Awake();
    if (isDuplicate()) return;
    if (Engine::UI::Button* b = button.get()) {
        b->onClick.Add([this] { Click(); });
        b->gameObject()->SetActive(false);
        // Matches shown being false at the start, so the first show grows from nothing.
        b->transform().SetLocalScale(Engine::Vector3(0));
    }
}

void VipButton::Click() {
    if (Game::DeliveryBoy* boy = Game::DeliveryBoy::Current()) boy->Click();
}

// Polled rather than subscribed: the delivery boy comes and goes with the worlds, the HUD stays.
void VipButton::Update() {
    const Game::DeliveryBoy* boy = Game::DeliveryBoy::Current();
    const bool wanted = boy && boy->ButtonShown();
    if (wanted != shown) SetShown(wanted);
}

void VipButton::SetShown(bool value) {
    // Recorded even without a button, so Update does not ask again each frame.
    shown = value;
    Engine::UI::Button* b = button.get();
    if (!b) return;
    // A hide still running would otherwise shrink the button against the new show.
    tween.Kill();
    Engine::Ref<Engine::GameObject> go = b->gameObject();
    if (value) {
        go->SetActive(true);
        tween = Engine::Tween::Scale(b->transform(), 1.f, showTime).SetUpdate(true);
    } else {
        tween = Engine::Tween::Scale(b->transform(), 0.f, hideTime).SetUpdate(true).OnComplete([go] {
            if (go) go->SetActive(false);
        });
    }
}

}  // namespace Game::UI
