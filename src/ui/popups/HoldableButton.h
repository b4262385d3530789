#pragma once
#include "engine/core/Event.h"
#include "engine/resources/FieldReader.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace Default {

enum class SelectionState { Normal = 0, Pressed = 1, Disabled = 2 };

// Hold to repeat, faster and faster: the first tick comes buttonInterval x tickCounterLength after the
// press (0.5 s), each next one an interval sooner down to one interval (0.5, 0.9, 1.2, 1.4, 1.5 s, then
// every 0.1 s). A press that ends before its first tick ticks once, on release, so a tap buys once.
// Disabling a held button does not stop its ticks: the bound action checks its own condition.
class HoldableButton : public Engine::Component,
                       public Engine::UI::IPointerDownHandler,
                       public Engine::UI::IPointerUpHandler,
                       public Engine::UI::IPointerEnterHandler,
                       public Engine::UI::IPointerExitHandler,
                       public Engine::UI::IDropHandler,
                       public Engine::UI::IInteractableHandler {
    ENGINE_COMPONENT(HoldableButton)
public:
    static constexpr float animationTime = 0.3f;

    Engine::Ref<Engine::UI::Graphic> graphic;
    Engine::Color normalStateColor{1, 1, 1, 1};
    Engine::Color pressedStateColor{0.5f, 0.5f, 0.5f, 1};
    Engine::Color disabledStateColor{0.5f, 0.5f, 0.5f, 0.5f};
    float buttonInterval = 0.1f;
    int tickCounterLength = 5;
    Engine::Event<> onTick;

    void Serialize(Engine::FieldReader& f) {
        f("graphic", graphic)("normalStateColor", normalStateColor)("pressedStateColor", pressedStateColor);
        f("disabledStateColor", disabledStateColor)("buttonInterval", buttonInterval);
        f("tickCounterLength", tickCounterLength)("interactable", interactable);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    HoldableButton() = default;
    HoldableButton(const HoldableButton& o);

    bool Interactable() const { return interactable; }
    bool IsInteractable() const override { return interactable; }
    void SetInteractable(bool value);
    SelectionState State() const { return state; }

    void OnPointerDown(Engine::UI::PointerEventData& e) override;
    void OnPointerUp(Engine::UI::PointerEventData& e) override;
    void OnPointerEnter(Engine::UI::PointerEventData& e) override;
    void OnPointerExit(Engine::UI::PointerEventData& e) override;
    void OnDrop(Engine::UI::PointerEventData& e) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void SetState(SelectionState s);
    SelectionState Released() const { return interactable ? SelectionState::Normal : SelectionState::Disabled; }
    Engine::Color StateColor(SelectionState s) const;

    Engine::Tween animation;
    float timer = 0;
    bool pressed = false;
    bool pressStarted_ = false;  // a press began since the last frame (it may already have ended)
    int tickCounter = 0;
    bool ticked_ = false;  // a tick fired during this press (a counter of length 1 cannot tell)
    SelectionState state = SelectionState::Normal;
    bool interactable = true;
};

}  // namespace Default
