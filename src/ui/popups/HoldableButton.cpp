/*
 * Turns pointer events into a selection state, and that state into repeated ticks. The handlers do
 * not tick themselves: they go through SetState, which fades the graphic's colour and raises
 * pressStarted_ on a press. Update picks that flag up on its next run, counts down in unscaled
 * time and invokes onTick. Because the flag outlasts the state, a press and release between two
 * frames still ticks once.
 */
#include "ui/popups/HoldableButton.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace Default {

// Copies the settings only. Listeners of onTick, the press in progress and the running colour
// animation stay with the source, so a copy starts unpressed and needs its own listeners.
HoldableButton::HoldableButton(const HoldableButton& o)
    : Engine::Component(o),
      graphic(o.graphic),
      normalStateColor(o.normalStateColor),
      pressedStateColor(o.pressedStateColor),
      disabledStateColor(o.disabledStateColor),
      buttonInterval(o.buttonInterval),
      tickCounterLength(o.tickCounterLength),
      interactable(o.interactable) {}

Engine::Color HoldableButton::StateColor(SelectionState s) const {
    switch (s) {
        case SelectionState::Pressed: return pressedStateColor;
        case SelectionState::Disabled: return disabledStateColor;
        default: return normalStateColor;
    }
}

void HoldableButton::Awake() {
    if (!graphic && gameObject()) graphic = Engine::Ref<Engine::UI::Graphic>(gameObject()->GetComponent<Engine::UI::Graphic>());
    // Assigned directly, since SetState would return early when the state is already Normal, and
    // would fade to the colour instead of setting it at once.
    state = Released();
    if (auto* g = graphic.get()) g->color = StateColor(state);
}

void HoldableButton::SetState(SelectionState s) {
    if (s == state) return;
    state = s;
    if (s == SelectionState::Pressed) pressStarted_ = true;
    // Two fades on one graphic would fight over its colour, so the old one ends first.
    animation.Kill();
    if (auto* g = graphic.get()) {
        Engine::Ref<Engine::UI::Graphic> target(g);
        animation = Engine::Tween::To([target] { return target ? target->color : Engine::Color(1); },
                                      [target](const Engine::Color& c) {
                                          if (target) target->color = c;
                                      },
                                      StateColor(s), animationTime)
                        .SetUpdate(true)
                        .SetTarget(g);
    }
}

void HoldableButton::SetInteractable(bool value) {
    if (value == interactable) return;
    interactable = value;
    // A Pressed state is left alone both ways. The hold goes on until a pointer event ends it, and
    // Released() then picks Normal or Disabled from the new value.
    if (value && state == SelectionState::Disabled) SetState(SelectionState::Normal);
    if (!value && state == SelectionState::Normal) SetState(SelectionState::Disabled);
}

void HoldableButton::OnPointerDown(Engine::UI::PointerEventData& e) {
    if (!interactable) {
        SetState(SelectionState::Disabled);
        return;
    }
    e.Use();
    SetState(SelectionState::Pressed);
}

void HoldableButton::OnPointerUp(Engine::UI::PointerEventData& e) {
    if (e.dragging) return;
    SetState(Released());
}

void HoldableButton::OnPointerEnter(Engine::UI::PointerEventData& e) {
    // Plain hovering does nothing; a pointer dragged onto the button presses it.
    if (!e.dragging) return;
    SetState(interactable ? SelectionState::Pressed : SelectionState::Disabled);
}

void HoldableButton::OnPointerExit(Engine::UI::PointerEventData&) {
    SetState(Released());
}

void HoldableButton::OnDrop(Engine::UI::PointerEventData&) {
    SetState(Released());
}

void HoldableButton::OnEnable() {
    // Shown under a finger that is already down (a window opened by a hold): it starts held.
    bool held = false;
    if (auto* es = Engine::UI::EventSystem::current(); es && gameObject()) {
        const Engine::UI::PointerEventData* p = es->GetPointer(Engine::UI::kMouseLeftId);
        if (!p || !p->pressed) p = es->GetPointer(0);
        if (p && p->pressed) {
            const Engine::UI::RaycastResult hit = es->RaycastTop(p->position);
            // The topmost hit may be a child, such as a label, so its parents are searched for
            // this object.
            for (Engine::GameObject* go = hit.gameObject.get(); go && !held; go = go->parent())
                held = go == gameObject();
        }
    }
    if (held && state != SelectionState::Disabled && interactable) SetState(SelectionState::Pressed);
    else SetState(Released());
}

void HoldableButton::OnDisable() {
    SetState(Released());
}

void HoldableButton::Update() {
    const float dt = static_cast<float>(Engine::Time::unscaledDeltaTime());
    bool firstFrame = false;
    if (pressStarted_) {
        pressStarted_ = false;
        // A release and new press between two frames continue the running hold, without restarting
        // its countdown.
        if (!pressed) {
            pressed = true;
            tickCounter = tickCounterLength;
            timer = buttonInterval * static_cast<float>(tickCounter);
            firstFrame = true;
            ticked_ = false;
        }
    }
    if (pressed && state == SelectionState::Pressed) {
        if (firstFrame) return;
        timer -= dt;
        if (timer <= 0) {
            tickCounter = std::max(tickCounter - 1, 1);
            // The timer is set anew, not added to, so a frame gives at most one tick. With 0.05 s
            // left, a 0.3 s frame ticks once and the next wait is the full 0.4 s.
            timer = buttonInterval * static_cast<float>(tickCounter);
            ticked_ = true;
            onTick.Invoke();
        }
    } else if (pressed) {
        pressed = false;
        if (!ticked_) onTick.Invoke();
    }
}

}  // namespace Default
