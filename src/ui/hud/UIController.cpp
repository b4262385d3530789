/*
 * Connects the HUD to whichever world is on screen. Awake gathers the free timer rows, makes this
 * object the current timer source and wires the buttons. Show then drops the listeners of the
 * previous world, stores the new one and hands it to the top bar and the quests hook. Rows leave
 * the free list through GetTimerRow and come back through ReturnTimer.
 */
#include "ui/hud/UIController.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/resources/ChildPool.h"
#include "engine/storage/Preferences.h"
#include "game/customers/CustomersController.h"
#include "game/effects/UIEffects.h"
#include "game/world/WorldController.h"
#include "services/sound/SoundManager.h"
#include "ui/hud/Pause.h"
#include "ui/hud/TopBar.h"

namespace Game::UI {

void UIController::Awake() {
    SingletonBehaviour::Awake();
    if (isDuplicate()) return;
    CollectTimers();
    // Icons that fly rewards to the wallet wait hidden until an effect takes them.
    if (iconMovers_.empty() && gameObject())
        for (Game::IconMover* m : gameObject()->GetComponentsInChildren<Game::IconMover>(true)) {
            iconMovers_.push_back(m);
            if (m->gameObject()) m->gameObject()->SetActive(false);
        }
    Game::HudTimers::SetCurrent(this);
    // Taps need an event system; a scene that brings none gets the HUD's own.
    if (!Engine::UI::EventSystem::current() && gameObject())
        Engine::GameObject::Create("EventSystem", gameObject())->AddComponent<Engine::UI::EventSystem>();
    Engine::Ref<UIController> self(this);
    if (auto* b = pauseButton.get())
        b->onClick.Add([self] {
            if (self) self->ShowPause();
        });
    if (auto* b = talentsButton.get())
        b->onClick.Add([self] {
            if (self) self->ShowTalentsShop();
        });
    if (auto* b = buildingsButton.get())
        b->onClick.Add([self] {
            if (self) self->ShowBuildingsList();
        });
}

void UIController::CollectTimers() {
    if (collected_) return;
    // Gathering happens once, whether Awake or GetTimerRow asks first. A second pass would put
    // rows already handed out back on the free list.
    collected_ = true;
    if (Engine::GameObject* grid = timersGrid.get()) timers_ = grid->GetComponentsInChildren<Timer>(true);
    for (Timer* t : timers_)
        if (t->gameObject()) t->gameObject()->SetActive(false);
}

void UIController::OnDestroy() {
    // Cleared only while it still points here, so a duplicate that goes away leaves the live HUD
    // registered.
    if (Game::HudTimers::Current() == this) Game::HudTimers::SetCurrent(nullptr);
    if (WorldController* w = worldController_.get()) w->OnRefresh.Remove(refreshId_);
    if (auto* c = dynamic_cast<Game::CustomersController*>(paymentSource_.get())) c->OnCashierServiced.Remove(paymentId_);
    SingletonBehaviour::OnDestroy();
}

void UIController::Show(WorldController* world) {
    // The ids belong to the old world and the old cashier source, so both removals come before the
    // references are replaced and the ids zeroed.
    if (WorldController* old = worldController_.get()) old->OnRefresh.Remove(refreshId_);
    if (auto* c = dynamic_cast<Game::CustomersController*>(paymentSource_.get())) c->OnCashierServiced.Remove(paymentId_);
    refreshId_ = paymentId_ = 0;
    paymentSource_.reset();
    worldController_ = Engine::Ref<WorldController>(world);
    if (world) refreshId_ = world->OnRefresh.Add([](WorldController&) {});
    if (TopBar* bar = TopBar::Instance()) bar->Show(world);
    if (InitQuests) InitQuests(gameObject(), world);

    Kelvara::SoundManager* sound = Kelvara::SoundManager::Instance();
    if (sound && !music.Name.empty()) sound->PlayMusic(music);
    if (world)
        if (auto* customers = dynamic_cast<Game::CustomersController*>(world->CustomersController())) {
            paymentSource_ = Engine::Ref<Engine::Component>(customers);
            // The listener holds its own copy of the name and never touches this controller; a
            // changed paymentSound is heard from the next Show on.
            Kelvara::SoundName ring = paymentSound;
            paymentId_ = customers->OnCashierServiced.Add([ring](Game::Cash*, double) {
                if (auto* s = Kelvara::SoundManager::ExistingInstance()) s->Play(ring);
            });
        }
}

Timer* UIController::GetTimerRow() {
    CollectTimers();
    Engine::GameObject* grid = timersGrid.get();
    if (!grid) return nullptr;
    // The first row is the template: a grid of one row clones it for every buff.
    if (timers_.size() < 2) {
        // The call works on a copy of the free list, so anything it adds there does not reach
        // timers_; the search below adds the row itself, once.
        std::optional<std::vector<Timer*>> pool(timers_);
        Timer* clone = Engine::GetChildOrClone<Timer>(grid, 1, pool);
        if (!clone) return nullptr;
        if (std::find(timers_.begin(), timers_.end(), clone) == timers_.end()) timers_.push_back(clone);
    }
    // Index 0 is skipped to keep the template. With free rows A, B, C this hands out B and leaves
    // A, C, so no row has two owners at a time.
    Timer* row = timers_[1];
    timers_.erase(timers_.begin() + 1);
    if (row->gameObject()) row->gameObject()->SetActive(false);
    return row;
}

void UIController::ReturnTimer(IHudTimer* timer) {
    auto* row = dynamic_cast<Timer*>(timer);
    if (!row) return;
    // A row returned twice is listed once; a second entry would let two owners get the same row.
    if (std::find(timers_.begin(), timers_.end(), row) == timers_.end()) timers_.push_back(row);
    if (row->gameObject()) row->gameObject()->SetActive(false);
}

void UIController::ShowTalentsShop() {
    // Written before the hook is tested, so the flag is set even when no shop window is bound.
    Engine::Preferences::SetInt(UpgradesOpenedKey, 1);
    if (auto* sound = Kelvara::SoundManager::ExistingInstance()) sound->PlayClick();
    if (OpenTalentsShop) OpenTalentsShop();
}

void UIController::ShowBuildingsList() {
    if (auto* sound = Kelvara::SoundManager::ExistingInstance()) sound->PlayClick();
    if (OpenBuildingsList) OpenBuildingsList();
}

void UIController::ShowPause() {
    if (auto* sound = Kelvara::SoundManager::ExistingInstance()) sound->PlayClick();
    if (Pause* pause = Pause::Instance()) pause->Show();
}

}  // namespace Game::UI
