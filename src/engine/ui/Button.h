#pragma once
#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;

    template <class F>
    void Serialize(F& f) {
        f("normalColor", normalColor)("highlightedColor", highlightedColor)("pressedColor", pressedColor);
        f("selectedColor", selectedColor)("disabledColor", disabledColor)("colorMultiplier", colorMultiplier);
        f("fadeDuration", fadeDuration);
    }
};

// Something the pointer can interact with; tints its target graphic for its state.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class Transition { None, ColorTint };
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;  // defaults to the Graphic on this object

    template <class F>
    void Serialize(F& f) {
        f("interactable", interactable)("transition", transition)("colors", colors)("targetGraphic",
                                                                                    targetGraphic);
    }

    // interactable and every canvas group above allows interaction.
    bool IsInteractable() const;
    State currentState() const;
    // The state's colour from `colors`, with the multiplier applied.
    Color StateColor(State state) const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override { map.Remap(targetGraphic); }

protected:
    // A new state to show (subclasses add to the tint, calling the base).
    virtual void DoStateTransition(State state, bool instant);
    // Back to the plain look when disabled or hidden.
    virtual void InstantClearState();
    Graphic* Target() const;
    void ApplyState(bool instant);
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    State appliedState_ = State::Normal;
    bool applied_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
    ENGINE_COMPONENT(Button)
public:
    Event<> onClick;

    void OnPointerClick(PointerEventData& e) override;
    // As a click would (for keyboard and tests): only when interactable.
    void Press();
};

}  // namespace Engine::UI
