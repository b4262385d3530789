/*
 * Connects the HUD's booster buttons to the offer logic and to the popup that explains an offer.
 * The controller gathers the views below it at its start, then each frame advances the offers and
 * brings every button in line with its offer's IsActive. A press opens the popup with callbacks;
 * once the reward is due, the accept callback returns to the controller's Take, which grants the
 * offer and puts the button away.
 */
#include "ui/progression/Boosters.h"

#include "core/persistence/Clock.h"
#include "data/localization/Localizator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/startup/Autoplay.h"
#include "game/world/WorldController.h"
#include "ui/progression/RewardedAdvert.h"

namespace Game {

// Copies the authored fields only. The offer, the tween and the showing flag start fresh, so two
// buttons never share one offer's state.
BoostersOffer::BoostersOffer(const BoostersOffer& o)
    : Engine::Component(o), kind(o.kind), buffName(o.buffName), rewardMessage(o.rewardMessage),
      firstAvailableDelay(o.firstAvailableDelay), availableInterval(o.availableInterval), showTime(o.showTime),
      hideTime(o.hideTime), button(o.button) {}

BoosterOffer* BoostersOffer::Offer() {
    // Built on the first call and kept: the kind and delays are read once, and later changes to
    // those fields do not reach the offer. Any kind but "customers" gives a service offer, the
    // only one that takes buffName and rewardMessage.
    if (!offer) {
        if (kind == "customers") {
            offer = std::make_unique<CustomersBoosterOffer>();
        } else {
            auto service = std::make_unique<ServiceBoosterOffer>();
            service->buffName = buffName;
            service->rewardMessage = rewardMessage;
            offer = std::move(service);
        }
        offer->firstAvailableDelay = firstAvailableDelay;
        offer->availableInterval = availableInterval;
    }
    return offer.get();
}

void BoostersOffer::Awake() {
    if (Engine::UI::Button* b = button.get()) b->onClick.Add([this] { Click(); });
}

void BoostersOffer::Show() {
    showing = true;
    // A shrink still running must stop first: it drives the same scale and ends by deactivating
    // the object.
    tween.Kill();
    gameObject()->SetActive(true);
    tween = Engine::Tween::Scale(transform(), 1.f, showTime).SetUpdate(true);
}

void BoostersOffer::Hide() {
    // Goes false at once while the object stays active until the shrink ends. The controller
    // therefore already counts the button as hidden and does not restart the shrink on each frame.
    showing = false;
    tween.Kill();
    // The completion holds a reference to the object, not this view, and checks it, as the object
    // may be gone by then.
    Engine::Ref<Engine::GameObject> go = gameObject();
    tween = Engine::Tween::Scale(transform(), 0.f, hideTime).SetUpdate(true).OnComplete([go] {
        if (go) go->SetActive(false);
    });
}

void BoostersOffer::HideInstant() {
    showing = false;
    tween.Kill();
    if (offer) offer->HideInstant();
    // The zero scale lets the next Show grow from nothing.
    transform().SetLocalScale(Engine::Vector3(0));
    gameObject()->SetActive(false);
}

void BoostersOffer::Click() {
    BoosterOffer* o = Offer();
    // The button can still be pressed while it shrinks, when its offer is no longer active.
    if (!o || !o->IsActive()) return;
    auto* controller = gameObject()->GetComponentInParent<BoostersOffersController>();
    BoosterPopup* popup = BoosterPopup::Instance();
    if (!controller || !popup) return;
    // The popup may stay open longer than the view or its controller lives, so both are checked
    // again on accept. No reject callback is passed: closing the popup leaves the offer as it was.
    Engine::Ref<BoostersOffer> self(this);
    Engine::Ref<BoostersOffersController> owner(controller);
    popup->Show(o->Title(), o->Message(), o->RewardText(),
                [self, owner] {
                    if (self && owner) owner->Take(*self.get());
                },
                nullptr);
}

void BoostersOffersController::Start() {
    views.clear();
    offers.offers.clear();
    offers.checkInterval = checkInterval;
    for (BoostersOffer* view : gameObject()->GetComponentsInChildren<BoostersOffer>(true)) {
        views.emplace_back(view);
        // The view goes on owning the offer; the list only refers to it, so views and offers are
        // cleared and rebuilt together.
        offers.offers.push_back(view->Offer());
        view->HideInstant();
    }
    offers.Start();
}

void BoostersOffersController::Update() {
    // The shown world is looked up again when the held one is gone or has no row. It may still be
    // null, and Take then grants nothing.
    if (!worldController || !worldController->WorldRow()) worldController = ShownWorld();
    offers.Update(Engine::Time::deltaTime(), worldController.get(), Data::Clock::DeviceTime());
    // Every frame, so an offer taken elsewhere (the scripted player) puts its button away too.
    for (auto& view : views) {
        if (!view) continue;
        const bool shown = view->gameObject()->activeSelf() && view->Showing();
        if (view->Offer()->IsActive() != shown) view->Offer()->IsActive() ? view->Show() : view->Hide();
    }
}

void BoostersOffersController::Take(BoostersOffer& view) {
    if (!worldController) return;
    // The button goes away only if the offer was really taken.
    if (offers.Take(*view.Offer(), *worldController.get(), Data::Clock::DeviceTime())) view.Hide();
}

void BoosterPopup::Awake() {
    SingletonPopup::Awake();
    if (isDuplicate()) return;
    if (Engine::UI::Button* b = acceptButton.get()) b->onClick.Add([this] { Accept(); });
    if (Engine::UI::Button* b = closeButton.get()) b->onClick.Add([this] { Reject(); });
}

void BoosterPopup::Show(const std::string& t, const std::string& m, const std::string& r,
                        std::function<void()> accept, std::function<void()> reject) {
    if (Engine::UI::Text* x = title.get()) x->text = t;
    if (Engine::UI::Text* x = message.get()) x->text = m;
    if (Engine::UI::Text* x = rewardText.get()) x->text = r;
    onAccept = std::move(accept);
    onReject = std::move(reject);
    SingletonPopup::Show();
}

void BoosterPopup::Accept() { PlayAdvertFor(*this, acceptText); }

void BoosterPopup::GetReward() {
    // Moved out and cleared before the call, so a second GetReward or Reject finds no callback
    // left to run.
    std::function<void()> accept = std::move(onAccept);
    onAccept = nullptr;
    onReject = nullptr;  // the close that follows a watched advert rejects nothing
    if (accept) accept();
    Hide();
}

void BoosterPopup::Reject() {
    std::function<void()> reject = std::move(onReject);
    onReject = nullptr;
    onAccept = nullptr;
    if (reject) reject();
    Hide();
}

}  // namespace Game
