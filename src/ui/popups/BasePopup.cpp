/*
 * Runs a window's fade as a single tween, showTimer, with the addition animators started beside
 * it. Each show or hide first kills the tween in progress, so two fades never write the same
 * alpha. Init has to come first: it sets when hide callbacks run and leaves the popup hidden.
 */
#include "ui/popups/BasePopup.h"

#include <utility>

#include "ui/popups/ClickSound.h"

namespace Default {


// The assigned group wins, then one found on the panel, then a new one; the result is kept for
// later calls. Null only when there is no panel at all.
Engine::UI::CanvasGroup* BasePopup::Group() {
    if (auto* g = mainWindowCanvasGroup.get()) return g;
    Engine::GameObject* panel = mainWindow ? mainWindow.get() : gameObject();
    if (!panel) return nullptr;
    auto* g = panel->GetComponent<Engine::UI::CanvasGroup>();
    if (!g) g = panel->AddComponent<Engine::UI::CanvasGroup>();
    mainWindowCanvasGroup = Engine::Ref<Engine::UI::CanvasGroup>(g);
    return g;
}

void BasePopup::SetAlpha(float a) {
    if (auto* g = Group()) g->alpha = a;
}

void BasePopup::Init(bool callCallbackAfterAnimation) {
    callCallbackAfterAnimation_ = callCallbackAfterAnimation;
    Group();
    for (auto& a : additionAnimators)
        if (a) a->Init(callCallbackAfterAnimation);
    InstantHide();
}

void BasePopup::Show() {
    showTimer.Kill();
    if (gameObject()) gameObject()->SetActive(true);
    PlaySound(showSound);
    Engine::Ref<BasePopup> self(this);
    showTimer = Engine::Tween::Value<float>(0.f, 1.f, showTime, [self](float v) {
                    if (self) self->SetAlpha(v);
                })
                    .SetUpdate(true)
                    .SetTarget(this)
                    .OnComplete([self] {
                        if (self && self->OnShow) self->OnShow();
                    });
    for (auto& a : additionAnimators)
        if (a) a->Show();
}

void BasePopup::Hide(std::function<void()> onHideCallback) {
    showTimer.Kill();
    // Read once and carried into the closure, so a later Init cannot make this callback run twice
    // or not at all.
    const bool after = callCallbackAfterAnimation_;
    if (!after && onHideCallback) onHideCallback();
    // A popup that is already out of sight closes silently.
    if (gameObject() && gameObject()->activeInHierarchy()) PlaySound(hideSound);
    Engine::Ref<BasePopup> self(this);
    auto done = [self, after, cb = after ? std::move(onHideCallback) : nullptr] {
        if (self) {
            self->SetAlpha(0);
            if (self->gameObject()) self->gameObject()->SetActive(false);
            if (self->OnHide) self->OnHide();
        }
        if (after && cb) cb();
    };
    showTimer = Engine::Tween::Value<float>(1.f, 0.f, hideTime, [self](float v) {
                    if (self) self->SetAlpha(v);
                })
                    .SetUpdate(true)
                    .SetTarget(this)
                    .OnComplete(done);
    // The parts get no callback: the main fade alone decides when the popup is hidden, even if a
    // part's own hide takes longer.
    for (auto& a : additionAnimators)
        if (a) a->Hide(nullptr);
}

// The instant versions play no sound and raise neither OnShow nor OnHide.
void BasePopup::InstantShow() {
    showTimer.Kill();
    SetAlpha(1);
    if (gameObject()) gameObject()->SetActive(true);
    for (auto& a : additionAnimators)
        if (a) a->InstantShow();
}

void BasePopup::InstantHide() {
    showTimer.Kill();
    SetAlpha(0);
    if (gameObject()) gameObject()->SetActive(false);
    for (auto& a : additionAnimators)
        if (a) a->InstantHide();
}

void BasePopup::Awake() {
    if (auto* b = background.get()) {
        Engine::Ref<BasePopup> self(this);
        b->onClick.Add([self] {
            if (self) self->BackGroundClick();
        });
    }
}

void BasePopup::BackGroundClick() {
    if (closeByBackground) Hide();
}

}  // namespace Default
