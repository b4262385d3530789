#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "services/sound/SoundList.h"
#include "ui/popups/ElementAnimator.h"

namespace Default {

// A window's show and hide: the main panel fades (its canvas group alpha) while the addition animators
// slide, scale or fade their parts. Fades run in real time. A hide's callback runs at once unless the
// popup was initialized to call it after the animation.
class BasePopup : public Engine::Component, public IElementAnimator {
    ENGINE_COMPONENT(BasePopup)
public:
    std::function<void()> OnShow, OnHide;
    Engine::Ref<Engine::GameObject> mainWindow;  // the panel that fades; this object when not set
    std::vector<Engine::Ref<ElementAnimator>> additionAnimators;
    float showTime = 0.4f;
    float hideTime = 0.4f;
    bool closeByBackground = false;
    Engine::Ref<Engine::UI::CanvasGroup> mainWindowCanvasGroup;
    // The dimmed backdrop: a click on it is BackGroundClick.
    Engine::Ref<Engine::UI::Button> background;
    // Played when the popup opens and closes (names of the sound list; empty plays nothing).
    Kelvara::SoundName showSound{"PopupOpen"};
    Kelvara::SoundName hideSound{"PopupClose"};

    void Serialize(Engine::FieldReader& f) {
        f("mainWindow", mainWindow)("additionAnimators", additionAnimators)("showTime", showTime);
        f("hideTime", hideTime)("closeByBackground", closeByBackground);
        f("mainWindowCanvasGroup", mainWindowCanvasGroup)("background", background)("showSound", showSound)("hideSound", hideSound);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    void Init(bool callCallbackAfterAnimation) override;
    void Show() override;
    void Hide(std::function<void()> onHideCallback) override;
    void Hide() { Hide(nullptr); }
    void InstantShow() override;
    void InstantHide() override;
    void SetShowHidePosition(Engine::Vector3, Engine::Vector3) override {}
    // Bound to the window's background.
    void BackGroundClick();

    bool callCallbackAfterAnimation() const { return callCallbackAfterAnimation_; }
    bool isFading() const { return showTimer.IsActive() && !showTimer.IsComplete(); }
    void Awake() override;
    void OnDestroy() override { showTimer.Kill(); }

private:
    Engine::UI::CanvasGroup* Group();
    void SetAlpha(float a);
    Engine::Tween showTimer;
    bool callCallbackAfterAnimation_ = false;
};

}  // namespace Default
