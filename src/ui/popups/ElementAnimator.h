#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/resources/FieldReader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Default {

// Where an element goes when hidden (and comes from when shown). The move types are 1 to 4.
enum class HideSideType { None = 0, MoveTop = 1, MoveBottom = 2, MoveLeft = 3, MoveRight = 4, Scale = 5, Alpha = 6 };
ENGINE_ENUM_NAMES(HideSideType, {"None", HideSideType::None}, {"MoveTop", HideSideType::MoveTop},
                  {"MoveBottom", HideSideType::MoveBottom}, {"MoveLeft", HideSideType::MoveLeft},
                  {"MoveRight", HideSideType::MoveRight}, {"Scale", HideSideType::Scale},
                  {"Alpha", HideSideType::Alpha})

inline bool IsMoveType(HideSideType t) {
    return t == HideSideType::MoveTop || t == HideSideType::MoveBottom || t == HideSideType::MoveLeft ||
           t == HideSideType::MoveRight;
}

// Something a popup shows and hides with itself.
class IElementAnimator {
public:
    virtual ~IElementAnimator() = default;
    virtual void Init(bool callCallbackAfterAnimation) = 0;
    virtual void Show() = 0;
    virtual void Hide(std::function<void()> onHideCallback) = 0;
    virtual void InstantShow() = 0;
    virtual void InstantHide() = 0;
    virtual void SetShowHidePosition(Engine::Vector3 show, Engine::Vector3 hide) = 0;
};

// Slides, scales or fades a part of a window in and out, in real time (a paused game still animates).
// The shown placement is what the object had on first use; the hidden one is off the canvas side of its
// type. Show and hide each run on their own channel, so a fade-out can run while a slide-in finishes.
// Elastic shows overshoot a little ((J + 2)t - (2J + 1)t^2 + Jt^3, about 4 % at J = 2) and hides
// accelerate (t^2). An alpha animation moves at |target - start| / ShowTime whichever way it goes.
// InstantHide deactivates the object and InstantShow activates it again.
class ElementAnimator : public Engine::Component, public IElementAnimator {
    ENGINE_COMPONENT(ElementAnimator)
public:
    std::function<void()> OnShow, OnHide, OnStartShow, OnStartHide;
    HideSideType ShowType = HideSideType::MoveTop;
    float ShowTime = 0.5f;
    HideSideType HideType = HideSideType::MoveTop;
    float HideTime = 0.5f;
    bool ShowFromHide = false;
    bool Elastic = false;
    float ElasticJump = 2;

    void Serialize(Engine::FieldReader& f) {
        f("ShowType", ShowType)("ShowTime", ShowTime)("HideType", HideType)("HideTime", HideTime);
        f("ShowFromHide", ShowFromHide)("Elastic", Elastic)("ElasticJump", ElasticJump);
    }

    void Init(bool callCallbackAfterAnimation) override;
    void Show() override;
    void Hide(std::function<void()> onHideCallback) override;
    void Hide() { Hide(nullptr); }
    void InstantShow() override;
    void InstantHide() override;
    void SetShowHidePosition(Engine::Vector3 show, Engine::Vector3 hide) override;
    void SetShowHidePosition(Engine::Vector3 show, Engine::Vector3 start, Engine::Vector3 hide);

    void Update() override;

    static float EaseOut(float t, float jump) { return (jump + 2) * t - (2 * jump + 1) * t * t + jump * t * t * t; }
    // At jump 0 a plain quadratic; larger jumps pull back first.
    static float EaseIn(float t, float jump) { return t * t * (1 + jump * (t - 1)); }

    bool isShown() const { return _active; }
    bool initialized() const { return _initialized; }
    Engine::Vector3 showPosition() const { return _showPosition; }
    Engine::Vector3 hidePosition() const { return _hidePosition; }
    Engine::Vector3 startPosition() const { return _startPosition; }
    // The position the moving object is at now (anchored position when it is a rectangle).
    Engine::Vector3 CurrentPosition() const;
    Engine::Transform* movingTransform() const;

    void RemapReferences(const Engine::CloneMap& map) override {
        map.Remap(_canvasGroup);
        map.Remap(_screenMovingRectTransfrom);
        map.Remap(movingObject_);
    }

private:
    enum class Channel { Move, Scale, Alpha };
    struct Anim {
        bool running = false;
        Channel channel = Channel::Move;
        bool showing = true;
        Engine::Vector3 from{0}, to{0};
        float t = 0;
        float alphaTarget = 0, alphaSpeed = 0, alphaDistance = 0;
        std::function<void()> end;
    };

    void EnsureInit();
    Engine::Vector3 SidePosition(HideSideType type) const;
    void StartMove(Anim& a, Engine::Vector3 target, bool showing, std::function<void()> end);
    void StartScale(Anim& a, Engine::Vector3 target, bool showing, std::function<void()> end);
    void StartAlpha(Anim& a, float target, std::function<void()> end);
    // Animates the channel of `type` to its shown state (nothing for None).
    void AnimateShown(Anim& a, HideSideType type, std::function<void()> end);
    void SetShownState(HideSideType type);
    void SetHiddenState(HideSideType type);
    void Step(Anim& a, float dt);
    void SetPosition(Engine::Vector3 p);
    float Alpha() const;
    void SetAlpha(float a);
    bool Separate() const { return ShowType != HideType && !(IsMoveType(ShowType) && IsMoveType(HideType)); }

    Anim show_, hide_;
    Engine::Vector3 _showPosition{0}, _hidePosition{0}, _startPosition{0};
    Engine::Vector3 _showSize{1};
    float _startAlpha = 1;
    Engine::Ref<Engine::UI::CanvasGroup> _canvasGroup;
    bool _active = false;
    bool _initialized = false;
    Engine::Ref<Engine::UI::RectTransform> _screenMovingRectTransfrom;
    Engine::Ref<Engine::GameObject> movingObject_;  // the object that moves (this one or "MovingObject")
    bool _showNextAfterAnimation = false;
};

}  // namespace Default
