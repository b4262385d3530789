/*
 * Extends the button's tint to a canvas group, so everything under the button fades together. Each
 * state change runs the base transition first, then takes the alpha of that state's colour as the
 * group's target.
 */
#include "ui/popups/ButtonWithAlphaGroup.h"

#include "engine/core/GameObject.h"

namespace Default {

// Finds or adds the group on first use and keeps it, so a transition that comes before Awake works
// too.
Engine::UI::CanvasGroup* ButtonWithAlphaGroup::Group() {
    if (!canvasGroup && gameObject()) {
        auto* g = gameObject()->GetComponent<Engine::UI::CanvasGroup>();
        if (!g) g = gameObject()->AddComponent<Engine::UI::CanvasGroup>();
        canvasGroup = Engine::Ref<Engine::UI::CanvasGroup>(g);
    }
    return canvasGroup.get();
}

void ButtonWithAlphaGroup::Awake() {
    Button::Awake();
    Group();
}

void ButtonWithAlphaGroup::DoStateTransition(State state, bool instant) {
    Button::DoStateTransition(state, instant);
    Engine::UI::CanvasGroup* g = Group();
    // Other transition kinds leave the group's alpha alone.
    if (!g || transition != Transition::ColorTint) return;
    float target = 0;  // black's alpha for a state without a colour
    switch (state) {
        case State::Normal: target = colors.normalColor.a; break;
        case State::Highlighted: target = colors.highlightedColor.a; break;
        case State::Pressed: target = colors.pressedColor.a; break;
        case State::Selected: target = colors.selectedColor.a; break;
        case State::Disabled: target = colors.disabledColor.a; break;
    }
    alphaAnimation.Kill();
    if (instant || colors.fadeDuration <= 0) {
        g->alpha = target;
        return;
    }
    Engine::Ref<Engine::UI::CanvasGroup> group(g);
    // Starts from the alpha of the moment, so a state change in mid-fade continues without a jump:
    // at 0.7, a new target of 0.5 fades from 0.7.
    alphaAnimation = Engine::Tween::To([group] { return group ? group->alpha : 1.0f; },
                                       [group](const float& a) {
                                           if (group) group->alpha = a;
                                       },
                                       target, colors.fadeDuration)
                         .SetUpdate(true)
                         .SetTarget(this);
}

void ButtonWithAlphaGroup::InstantClearState() {
    Button::InstantClearState();
    alphaAnimation.Kill();
    if (Engine::UI::CanvasGroup* g = Group()) g->alpha = 1;
}

}  // namespace Default
