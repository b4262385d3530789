#pragma once
#include "engine/resources/FieldReader.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

namespace Default {

// A tint button that also fades its whole group (icon, texts) to the alpha of its state's colour, so a
// disabled button greys out as one piece.
class ButtonWithAlphaGroup : public Engine::UI::Button {
    ENGINE_COMPONENT(ButtonWithAlphaGroup)
public:
    Engine::Ref<Engine::UI::CanvasGroup> canvasGroup;

    void Serialize(Engine::FieldReader& f) {
        Selectable::Serialize(f);
        f("canvasGroup", canvasGroup);
    }
    void RemapReferences(const Engine::CloneMap& map) override {
        Button::RemapReferences(map);
        map.Remap(canvasGroup);
    }

    void Awake() override;
    void OnDestroy() override { alphaAnimation.Kill(); }
    float GroupAlpha() const { return canvasGroup ? canvasGroup->alpha : 1.0f; }

protected:
    void DoStateTransition(State state, bool instant) override;
    void InstantClearState() override;

private:
    Engine::UI::CanvasGroup* Group();
    Engine::Tween alphaAnimation;
};

}  // namespace Default
