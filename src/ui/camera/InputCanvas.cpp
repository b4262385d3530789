/*
 * Reduces the fingers on screen to one centre, radius and angle, and reports how these change as
 * drag, zoom and rotate events. The finger handlers store positions in fingers_; once a frame
 * Update compares the gesture with the stored start values, sends the differences and makes the
 * new gesture the start. TakeStart resets that baseline whenever a finger lands or lifts. Taps,
 * the wheel and the right button skip Update and are raised straight from their handlers.
 */
#include "ui/camera/InputCanvas.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "ui/camera/ClickRaycaster.h"
#include "ui/camera/GameCamera.h"

namespace Game {

namespace {
constexpr float kDegrees = 180.f / 3.14159265358979f;

// The signed shortest turn from a to b, in -180..180.
float DeltaAngle(float a, float b) {
    // fmod keeps the sign of b - a, so one correction either way is enough: from 170 to -170 gives
    // -340, which becomes a turn of 20.
    float d = std::fmod(b - a, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d < -180.f) d += 360.f;
    return d;
}
}  // namespace

// x and y share the width as divisor, so distances and angles keep their proportions; z holds the
// height fraction. On a 1000 by 2000 screen, (500, 1000) gives (0.5, 1, 0.5).
Engine::Vector3 InputCanvas::Normalized(Engine::Vector2 p) {
    const float w = float(Engine::Screen::width()), h = float(Engine::Screen::height());
    return {p.x / w, p.y / w, p.y / h};
}

bool InputCanvas::IsFinger(const Engine::UI::PointerEventData& e) {
    return e.isTouch || e.pointerId == Engine::UI::kMouseLeftId;
}

InputCanvas::Gesture InputCanvas::GetGesture() const {
    Gesture g;
    if (fingers_.empty()) return g;
    for (auto& [id, p] : fingers_) g.centre += p;
    g.centre /= float(fingers_.size());
    if (fingers_.size() < 2) return g;
    float radius = 0;
    Engine::Vector2 sum{0, 0};
    bool first = true;
    for (auto& [id, p] : fingers_) {
        const Engine::Vector2 offset{p.x - g.centre.x, p.y - g.centre.y};
        radius += std::sqrt(offset.x * offset.x + offset.y * offset.y);
        // Two fingers lie opposite each other about the centre, so their plain offsets would
        // cancel. Negating the first makes the sum point from the first finger to the second. The
        // map's id order keeps the same finger first from frame to frame.
        sum += first ? -offset : offset;
        first = false;
    }
    g.radius = radius / float(fingers_.size());
    g.angle = std::atan2(sum.y, sum.x) * kDegrees;
    return g;
}

// Without this, adding or lifting a finger would move the centre at once and Update would report
// the jump as a drag.
void InputCanvas::TakeStart() {
    const Gesture g = GetGesture();
    fingersCenterStart_ = g.centre;
    fingersRadiusStart_ = g.radius;
    fingersAngleStart_ = g.angle;
}

void InputCanvas::Start() {
    // A second Start would add the handlers again and deliver each gesture twice.
    if (bound_) return;
    bound_ = true;
    // The scene's bindings: the camera follows the gestures, the ray-caster takes the taps.
    onDrag += [this](Engine::Vector2 d) {
        if (gameCamera) gameCamera->OnDrag(d);
    };
    onZoom += [this](float d) {
        if (gameCamera) gameCamera->OnZoom(d);
    };
    onRotate += [this](float d) {
        if (gameCamera) gameCamera->OnRotate(d);
    };
    onTap += [this](Engine::Vector2 p) {
        if (clickRaycaster) clickRaycaster->Click(p);
    };
}

void InputCanvas::OnEnable() {
    TakeStart();
}

void InputCanvas::OnRectTransformDimensionsChange() {
    TakeStart();
}

void InputCanvas::OnPointerDown(Engine::UI::PointerEventData& e) {
    if (!IsFinger(e)) return;
    fingers_[e.pointerId] = Normalized(e.position);
    TakeStart();
    if (fingers_.size() == 1) firstTouchTime_ = Engine::Time::unscaledTime();
    isDrag_ = false;
}

void InputCanvas::OnBeginDrag(Engine::UI::PointerEventData& e) {}

void InputCanvas::OnDrag(Engine::UI::PointerEventData& e) {
    if (IsFinger(e)) {
        auto it = fingers_.find(e.pointerId);
        if (it == fingers_.end()) return;
        it->second = Normalized(e.position);
        // Movement makes the press a drag at once, however short; the step itself is sent by the
        // next Update.
        isDrag_ = true;
        return;
    }
    if (e.pointerId == Engine::UI::kMouseRightId)
        onRotate.Invoke(e.delta.x / float(Engine::Screen::width()) * kMouseTurnDegrees);
}

void InputCanvas::OnEndDrag(Engine::UI::PointerEventData& e) {}

void InputCanvas::OnPointerUp(Engine::UI::PointerEventData& e) {
    if (!IsFinger(e)) return;
    auto it = fingers_.find(e.pointerId);
    if (it == fingers_.end()) return;
    // Must run before the erase, since the finger being lifted still has to be the one counted.
    if (fingers_.size() == 1 && !isDrag_) onTap.Invoke(e.position);
    fingers_.erase(it);
    TakeStart();
}

void InputCanvas::OnScroll(Engine::UI::PointerEventData& e) {
    // The event system hands the wheel on in canvas units; the zoom counts notches.
    const auto* es = Engine::UI::EventSystem::current();
    const float perNotch = es && es->pixelsPerWheelNotch > 0 ? es->pixelsPerWheelNotch : 1.f;
    onZoom.Invoke(e.scrollDelta.y / perNotch * kWheelZoom);
}

void InputCanvas::Update() {
    if (fingers_.empty()) return;
    if (!isDrag_ && Engine::Time::unscaledTime() - firstTouchTime_ > double(kTapSeconds)) isDrag_ = true;
    if (!isDrag_) return;
    const Gesture g = GetGesture();
    // Negated: fingers moving right from 0.4 to 0.5 send -0.1.
    onDrag.Invoke(-Engine::Vector2(g.centre.x - fingersCenterStart_.x, g.centre.y - fingersCenterStart_.y));
    onZoom.Invoke(g.radius - fingersRadiusStart_);
    // With fewer than two fingers there is no angle to compare.
    if (fingers_.size() >= 2) onRotate.Invoke(DeltaAngle(fingersAngleStart_, g.angle));
    fingersCenterStart_ = g.centre;
    fingersRadiusStart_ = g.radius;
    fingersAngleStart_ = g.angle;
}

}  // namespace Game
