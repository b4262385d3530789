/*
 * Derives a visual state from pointer events and interactability, and lets a button raise its
 * click event. The pointer handlers only record pointerDown_ and pointerInside_, then call
 * ApplyState, which works the state out afresh and passes it to DoStateTransition for the tint.
 * Update compares the same derived state with the one last applied, which catches changes that
 * arrive without a pointer event.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace Engine::UI {

Graphic* Selectable::Target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return GetComponent<Graphic>();
}

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::InteractableFor(gameObject());
}

// The order of the tests is the priority: a disabled control never shows as pressed, and a held
// one stays pressed after the pointer leaves, until OnPointerUp or OnDisable clears the flag.
Selectable::State Selectable::currentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (pointerDown_) return State::Pressed;
    if (pointerInside_) return State::Highlighted;
    return State::Normal;
}

Color Selectable::StateColor(State state) const {
    Color c = colors.normalColor;
    switch (state) {
        case State::Normal:
            c = colors.normalColor;
            break;
        case State::Highlighted:
            c = colors.highlightedColor;
            break;
        case State::Pressed:
            c = colors.pressedColor;
            break;
        case State::Selected:
            c = colors.selectedColor;
            break;
        case State::Disabled:
            c = colors.disabledColor;
            break;
    }
    const float k = colors.colorMultiplier;
    // Alpha is scaled too: the default disabled alpha of 0.5 with a multiplier of 2 becomes 1.
    return Color{c.r * k, c.g * k, c.b * k, c.a * k};
}

void Selectable::ApplyState(bool instant) {
    const State s = currentState();
    appliedState_ = s;
    applied_ = true;
    DoStateTransition(s, instant);
}

void Selectable::DoStateTransition(State state, bool instant) {
    if (transition != Transition::ColorTint) return;
    if (Graphic* g = Target())
        g->CrossFadeColor(StateColor(state), instant ? 0.0f : colors.fadeDuration, true);
}

void Selectable::InstantClearState() {
    if (transition == Transition::ColorTint)
        if (Graphic* g = Target()) g->CrossFadeColor(Color{1, 1, 1, 1}, 0, true);
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    pointerDown_ = true;
    ApplyState(false);
}
void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    pointerDown_ = false;
    ApplyState(false);
}
void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    ApplyState(false);
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    ApplyState(false);
}

void Selectable::OnEnable() {
    ApplyState(true);
}

void Selectable::OnDisable() {
    // Both flags are dropped so that a press or hover from before doesn't show when the object is
    // enabled again.
    pointerDown_ = pointerInside_ = false;
    applied_ = false;
    InstantClearState();
}

void Selectable::Update() {
    // interactable or a canvas group may change at any time
    if (!applied_ || currentState() != appliedState_) ApplyState(!applied_);
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    Press();
}

void Button::Press() {
    // Checked here as well as in the state, because callers can reach Press without a pointer
    // event.
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace Engine::UI
