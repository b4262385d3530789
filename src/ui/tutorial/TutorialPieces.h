#pragma once
// The pieces a tutorial shows on the screen: a pointing hand and a label that follow a place of the world,
// a faded picture, the chief's typed speech bubble and a hand that demonstrates a drag.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Rect.h"
#include "engine/resources/FieldReader.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace Game {

// Kept over a world point every frame: the point's place on the screen plus `offset` (reference pixels,
// scaled with the canvas); without a target it stays at `offset` from the screen's bottom-left corner.
// Following a target, its whole box stays on the screen, `Margin` reference pixels in from each edge: a
// place near an edge, or one the camera is still flying to, never pushes it out of sight. When the box
// would run over the top edge and a `flipOffset` is given, that one is used instead (a label above the
// place goes below it). A follower placed by a `leader` takes the leader's point as the leader keeps it,
// so the two stay together (the label over its hand) when the place is near or past an edge.
class ScreenFollower : public Engine::Component {
public:
    static constexpr float Margin = 24;
    Engine::Vector3 offset{0, 0, 0};

    void SetTarget(const Engine::Transform* target, const Engine::Vector3& offset);
    void SetFlipOffset(const Engine::Vector3& by) { flipOffset = by, flips = true; }
    void SetLeader(const ScreenFollower* by) { leader = by; }
    // Boxes of the screen (pixels, bottom-left origin) it moves off when it would cover one, by the shortest
    // way that keeps it on the screen and off its leader and all of them.
    void KeepClearOf(std::function<std::vector<Engine::Rect>()> boxes) { clearOf = std::move(boxes); }
    // The target's point on the screen, moved as far as this object's box needs to stay on the screen.
    bool KeptPoint(Engine::Vector3& point) const;
    const Engine::Transform* Target() const { return target.get() ? &target->transform() : nullptr; }
    // Where the target is on the screen (pixels, bottom-left origin); false without one or behind the camera.
    bool TargetOnScreen(Engine::Vector3& screen) const;
    void LateUpdate() override;

protected:
    void Place();
    void Grow(float to, float time, std::function<void()> done = nullptr);
    Engine::Tween scaleTween;

private:
    // The box's bottom-left corner and size on the screen with the pivot at `at`, at full size.
    Engine::Rect BoxAt(const Engine::Vector3& at, float scale) const;
    // Where the pivot goes for the target's point `at`, the box kept on the screen (`flipped`: at `flipOffset`).
    Engine::Vector3 KeptPosition(const Engine::Vector3& at, bool flipped = false) const;
    // That place, or the nearest one clear of the boxes to keep clear of and of the leader; none when no
    // short move clears them.
    std::optional<Engine::Vector3> Cleared(const Engine::Vector3& p, float scale, const ScreenFollower* by) const;
    Engine::Ref<Engine::GameObject> target;
    Engine::Ref<const ScreenFollower> leader;
    std::function<std::vector<Engine::Rect>()> clearOf;
    Engine::Vector3 flipOffset{0, 0, 0};
    bool flips = false;
};

// A pointing hand: grows in, then pulses between 1 and 0.8 every 0.7 s until hidden.
class WaveHand : public ScreenFollower {
    ENGINE_COMPONENT(WaveHand)
public:
    float showTime = 0.5f, hideTime = 0.5f, pulseTime = 0.7f, pulseScale = 0.8f;
    void Serialize(Engine::FieldReader& f) {
        f("showTime", showTime)("hideTime", hideTime)("pulseTime", pulseTime)("pulseScale", pulseScale)("offset", offset);
    }
    WaveHand() = default;
    WaveHand(const WaveHand& o)
        : ScreenFollower(o), showTime(o.showTime), hideTime(o.hideTime), pulseTime(o.pulseTime), pulseScale(o.pulseScale) {}
    ~WaveHand() override { scaleTween.Kill(); }

    void Show(const Engine::Transform* point, const Engine::Vector3& offset, const Engine::Vector3& angle);
    void Hide();
    bool Shown() const { return shown; }

private:
    void Pulse(bool in);
    bool shown = false;
};

// A text label over a world point.
class Note : public ScreenFollower {
    ENGINE_COMPONENT(Note)
public:
    Engine::Ref<Engine::UI::Text> text;
    float showTime = 0.5f, hideTime = 0.5f;
    void Serialize(Engine::FieldReader& f) { f("text", text)("showTime", showTime)("hideTime", hideTime)("offset", offset); }
    ENGINE_SERIALIZED_REFERENCES
public:
    Note() = default;
    Note(const Note& o) : ScreenFollower(o), text(o.text), showTime(o.showTime), hideTime(o.hideTime) {}
    ~Note() override { scaleTween.Kill(); }

    void Show(const Engine::Transform* point, const std::string& message, const Engine::Vector3& offset);
    void Hide();
};

// A picture that fades in and out on real time (the chief, the screen dimmer).
class ShowHideImage : public Engine::Component {
    ENGINE_COMPONENT(ShowHideImage)
public:
    Engine::Ref<Engine::UI::CanvasGroup> canvasGroup;
    float showTime = 0.5f, hideTime = 0.5f;
    void Serialize(Engine::FieldReader& f) { f("canvasGroup", canvasGroup)("showTime", showTime)("hideTime", hideTime); }
    ENGINE_SERIALIZED_REFERENCES
public:
    ShowHideImage() = default;
    ShowHideImage(const ShowHideImage& o)
        : Engine::Component(o), canvasGroup(o.canvasGroup), showTime(o.showTime), hideTime(o.hideTime) {}
    ~ShowHideImage() override { fade.Kill(); }

    // An already shown picture calls back at once.
    void Show(std::function<void()> onShowEnd = nullptr);
    void Hide(std::function<void()> onHideEnd = nullptr);
    void InstantShow();
    void InstantHide();
    bool Shown() const { return shown; }

private:
    void Fade(float to, float time, std::function<void()> done);
    Engine::Tween fade;
    bool shown = false;
};

// The chief's speech bubble: the message is typed in character by character, its button calls back.
class ChiefMessage : public Engine::Component {
    ENGINE_COMPONENT(ChiefMessage)
public:
    Engine::Ref<Engine::UI::Text> text;
    Engine::Ref<Engine::UI::Button> button;
    float typeSpeed = 0.03f, showTime = 0.3f, hideTime = 0.25f;
    void Serialize(Engine::FieldReader& f) {
        f("text", text)("button", button)("typeSpeed", typeSpeed)("showTime", showTime)("hideTime", hideTime);
    }
    ENGINE_SERIALIZED_REFERENCES
public:
    ChiefMessage() = default;
    ChiefMessage(const ChiefMessage& o)
        : Engine::Component(o), text(o.text), button(o.button), typeSpeed(o.typeSpeed), showTime(o.showTime), hideTime(o.hideTime) {}
    ~ChiefMessage() override;

    void ShowMessage(const std::string& message, std::function<void()> onButtonClick, bool hideButton,
                     bool showButtonOnComplete);
    void Show(std::function<void()> onShowEnd = nullptr);
    void Hide(std::function<void()> onHideEnd = nullptr);
    bool Typing() const { return typing.IsPlaying(); }
    void Awake() override;

private:
    Engine::Tween typing, scaleTween;
    std::function<void()> onButtonClick;
    bool shown = false;
};

// A hand that shows a drag from the first target to the second again and again.
class DragHand : public Engine::Component {
    ENGINE_COMPONENT(DragHand)
public:
    Engine::Ref<Engine::UI::RectTransform> hand, firstTarget, secondTarget;
    float speed = 1, startDelay = 1, endDelay = 0.2f, pressTime = 0.2f, pressedScale = 0.8f;
    void Serialize(Engine::FieldReader& f) {
        f("hand", hand)("firstTarget", firstTarget)("secondTarget", secondTarget)("speed", speed)("startDelay", startDelay);
        f("endDelay", endDelay)("pressTime", pressTime)("pressedScale", pressedScale);
    }
    ENGINE_SERIALIZED_REFERENCES
public:
    DragHand() = default;
    DragHand(const DragHand& o)
        : Engine::Component(o), hand(o.hand), firstTarget(o.firstTarget), secondTarget(o.secondTarget), speed(o.speed),
          startDelay(o.startDelay), endDelay(o.endDelay), pressTime(o.pressTime), pressedScale(o.pressedScale) {}
    ~DragHand() override { loop.Kill(); }

    void Play();
    void Stop();
    bool Playing() const { return loop.IsPlaying(); }
    void OnEnable() override { Play(); }
    void OnDisable() override { Stop(); }

private:
    Engine::Sequence loop;
};

}  // namespace Game
