#pragma once
#include "engine/core/Component.h"
#include "engine/resources/FieldReader.h"
#include "engine/resources/Singleton.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"

namespace Game::UI {

// The HUD's way to the VIP offer: the button grows in while a VIP car waits on the parking and opens the
// offer like a tap on the car does; it goes when the car stops waiting.
class VipButton : public Engine::SingletonBehaviour<VipButton> {
    ENGINE_COMPONENT(VipButton)
public:
    static constexpr const char* FullName = "Game::UI::VipButton";

    Engine::Ref<Engine::UI::Button> button;
    float showTime = 0.35f, hideTime = 0.25f;

    void Serialize(Engine::FieldReader& f) { f("button", button)("showTime", showTime)("hideTime", hideTime); }
    ENGINE_SERIALIZED_REFERENCES

public:
    VipButton() = default;
    VipButton(const VipButton& o) : SingletonBehaviour(o), button(o.button), showTime(o.showTime), hideTime(o.hideTime) {}
    ~VipButton() override { tween.Kill(); }

    bool Destroyable() const override { return true; }
    bool Shown() const { return shown; }
    void Click();

    void Awake() override;
    void Update() override;

private:
    void SetShown(bool value);
    Engine::Tween tween;
    bool shown = false;
};

}  // namespace Game::UI
