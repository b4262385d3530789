/*
 * Reveals the new-world button when the wallet reaches a threshold and lights its effects when the
 * next world is affordable. Start hides both, binds the click and finds the next price; Update
 * polls the wallet for the reveal. The effects are re-evaluated by CheckAvailable on wallet
 * changes, after a price refresh and at the reveal.
 */
#include "ui/hud/NewWorldButton.h"

#include "core/persistence/User.h"
#include "data/catalog/World.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "ui/popups/ClickSound.h"

namespace Game::UI {

void NewWorldButton::Start() {
    // With nothing left on the timer, the first Update checks the wallet instead of waiting out an
    // interval.
    timer = 0;
    if (auto* b = button.get()) b->SetActive(false);
    if (auto* e = effects.get()) e->SetActive(false);
    if (auto* b = button.get())
        if (auto* ub = b->GetComponent<Engine::UI::Button>()) {
            Engine::Ref<NewWorldButton> self(this);
            clickId_ = ub->onClick.Add([self] {
                if (self) self->Click();
            });
        }
    RefreshNextWorld();
    Engine::Ref<NewWorldButton> self(this);
    wallet_.Subscribe([self](const Data::WalletInfo& w) {
        if (self) self->CheckAvailable(&w);
    });
}

void NewWorldButton::OnDestroy() {
    wallet_.Reset();
    showTween.Kill();
}

void NewWorldButton::RefreshNextWorld() {
    const Data::User* user = Data::User::Current;
    const Data::WorldsInfo* states = user && user->UserInfo ? user->UserInfo->Worlds.get() : nullptr;
    // Takes the first world in catalogue order that has no row in the user's world states; a row
    // counts as opened whatever else it holds. With no user loaded, the first catalogue world is
    // chosen.
    for (const auto& world : Data::Worlds::Instance().AllWorlds()) {
        if (!world) continue;
        bool opened = false;
        if (states)
            for (const auto& [name, row] : states->worlds) opened = opened || (row && row->WorldName == world->Name);
        if (!opened) {
            nextWorldPrice_ = world->Cost;
            break;
        }
    }
    CheckAvailable(Game::WalletLink::Current());
}

void NewWorldButton::CheckAvailable(const Data::WalletInfo* wallet) {
    // The effects depend on the button being active, so an affordable price alone does not light
    // them.
    const bool shown = button && button->activeSelf();
    if (auto* e = effects.get()) e->SetActive(shown && wallet && wallet->Check(nextWorldPrice_));
}

void NewWorldButton::Update() {
    timer -= static_cast<float>(Engine::Time::deltaTime());
    if (timer > 0) return;
    timer = checkInterval;
    Engine::GameObject* b = button.get();
    const Data::WalletInfo* wallet = Game::WalletLink::Current();
    // An active button ends the check here, so the pop-in plays once and is not restarted at each
    // interval.
    if (!b || b->activeSelf() || !wallet || !wallet->Check(Data::MoneyType::Coins, triggerValue)) return;
    // Activation comes before CheckAvailable, which would otherwise see a hidden button and keep
    // the effects off.
    b->SetActive(true);
    CheckAvailable(wallet);
    // "Show": the button pops in.
    b->transform().SetLocalScale(Engine::Vector3(0.2f));
    showTween.Kill();
    showTween = Engine::Tween::Scale(b->transform(), Engine::Vector3(1), 0.35f).SetEase(Engine::Ease::OutBack).SetUpdate(true);
}

void NewWorldButton::Click() {
    if (OpenNewWorldWindow) OpenNewWorldWindow();
}

}  // namespace Game::UI
