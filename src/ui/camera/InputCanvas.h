#pragma once
#include <map>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/resources/FieldReader.h"
#include "engine/ui/EventSystem.h"

namespace Game {

class GameCamera;
class ClickRaycaster;

// The full-screen surface under the HUD that turns pointer events into gestures: a tap, a drag of one or
// more fingers, a pinch (zoom) and a twist of two (rotate). The mouse's left button is a finger, its wheel
// zooms and a drag with the right button turns. Positions are normalized by the screen width, so a drag
// across the whole width is 1 on either axis.
class InputCanvas : public Engine::Component,
                    public Engine::UI::IPointerDownHandler,
                    public Engine::UI::IPointerUpHandler,
                    public Engine::UI::IBeginDragHandler,
                    public Engine::UI::IDragHandler,
                    public Engine::UI::IEndDragHandler,
                    public Engine::UI::IScrollHandler,
                    public Engine::UI::IRectTransformDimensionsChangeHandler {
    ENGINE_COMPONENT(InputCanvas)
public:
    // A press held longer than this is a drag, never a tap.
    static constexpr float kTapSeconds = 0.25f;
    // The radius of no finger or of one: small and not zero, so a ratio of radii never divides by zero.
    static constexpr float kPointRadius = 0.000244140625f;
    // Wheel notches to zoom steps.
    static constexpr float kWheelZoom = 0.1f;
    // A right-button drag across the full width turns by this many degrees.
    static constexpr float kMouseTurnDegrees = 180.f;

    Engine::Event<Engine::Vector2> onTap;  // screen pixels, origin bottom-left
    Engine::Event<Engine::Vector2> onDrag;
    Engine::Event<float> onZoom;
    Engine::Event<float> onRotate;  // degrees

    // Where the scene sends the gestures (bound at Start; either may be missing).
    Engine::Ref<GameCamera> gameCamera;
    Engine::Ref<ClickRaycaster> clickRaycaster;

    void Serialize(Engine::FieldReader& f) { f("gameCamera", gameCamera)("clickRaycaster", clickRaycaster); }
    ENGINE_SERIALIZED_REFERENCES
public:
    struct Gesture {
        Engine::Vector3 centre{0, 0, 0};
        float radius = kPointRadius;
        float angle = 0;
    };
    // The gesture of the fingers currently down.
    Gesture GetGesture() const;
    static Engine::Vector3 Normalized(Engine::Vector2 pixels);

    void Start() override;
    void OnEnable() override;
    void Update() override;

    void OnPointerDown(Engine::UI::PointerEventData& e) override;
    void OnPointerUp(Engine::UI::PointerEventData& e) override;
    void OnBeginDrag(Engine::UI::PointerEventData& e) override;
    void OnDrag(Engine::UI::PointerEventData& e) override;
    void OnEndDrag(Engine::UI::PointerEventData& e) override;
    void OnScroll(Engine::UI::PointerEventData& e) override;
    void OnRectTransformDimensionsChange() override;

    bool isDrag() const { return isDrag_; }
    std::size_t fingerCount() const { return fingers_.size(); }

private:
    void TakeStart();
    static bool IsFinger(const Engine::UI::PointerEventData& e);

    double firstTouchTime_ = 0;
    Engine::Vector3 fingersCenterStart_{0, 0, 0};
    float fingersRadiusStart_ = kPointRadius;
    float fingersAngleStart_ = 0;
    std::map<int, Engine::Vector3> fingers_;
    bool isDrag_ = false;
    bool bound_ = false;
};

}  // namespace Game
