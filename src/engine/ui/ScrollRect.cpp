/*
 * Scrolls a content rect inside a view by changing its anchoredPosition. UpdateBounds measures
 * both in the view's local space, and CalculateOffset uses those bounds to tell how far a proposed
 * move leaves a gap at an edge. Drag and wheel handlers move the content at once, whereas
 * LateUpdate runs the glide, the elastic return and the change event. Bounds go stale when the
 * content moves, so they are refreshed before being relied on.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Parts.h"

namespace Engine::UI {

namespace {
// Softens a pull past the end: the result grows with the pull but stays below viewSize and keeps
// its sign. A pull of 100 in a view of 200 gives (1 - 1 / 1.275) * 200, about 43.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - (1 / ((std::abs(overStretching) * 0.55f / viewSize) + 1))) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// A damped spring step towards target; velocity carries over between calls, so the caller must
// keep it.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float originalTo = target;
    target = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // True once the step has passed the target; it then lands exactly there and stops, so the
    // return never swings past the edge.
    if ((originalTo - current > 0) == (output > originalTo)) {
        output = originalTo;
        velocity = dt > 0 ? (output - originalTo) / dt : 0;
    }
    return output;
}
}  // namespace

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.get()) return v;
    return PartsOf(gameObject()).rect;
}

void ScrollRect::UpdateBounds() {
    RectTransform* view = View();
    RectTransform* c = content.get();
    if (!view) return;
    // The matrix read below is current only after placement has been written.
    view->ApplyPlacement();
    viewBounds_ = view->rect();
    if (!c) {
        // With no content both bounds are equal, so nothing is hidden.
        contentBounds_ = viewBounds_;
        return;
    }
    // Going through world corners accounts for any scale or rotation between content and view.
    const Matrix4 toView = glm::inverse(view->transform().localToWorldMatrix());
    Vector2 mn(1e30f), mx(-1e30f);
    for (const Vector3& w : c->GetWorldCorners()) {
        const Vector2 p(toView * Vector4(w, 1));
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    Vector2 size = mx - mn, center = (mn + mx) * 0.5f;
    // Content smaller than the view behaves as if it filled it, from its pivot.
    const Vector2 excess = viewBounds_.size() - size;
    for (int a = 0; a < 2; ++a) {
        if (excess[a] > 0) {
            // Keeps the pivot side in place while padding: view height 400, content 100 and pivot
            // y 1 lower the center by 150 and raise the size to 400, so the top edge does not
            // move.
            center[a] -= excess[a] * (c->pivot[a] - 0.5f);
            size[a] = viewBounds_.size()[a];
        }
    }
    contentBounds_ = RectFromMinMax(center - size * 0.5f, center + size * 0.5f);
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) {
    Vector2 offset(0, 0);
    if (movementType == MovementType::Unrestricted || !content) return offset;
    UpdateBounds();
    // The move is tried on a copy of the edges. With a view from 0 to 100 and content from -20 to
    // 180, a delta of 50 puts the left edge at 30, and the offset is -30.
    const Vector2 mn = contentBounds_.min() + delta, mx = contentBounds_.max() + delta;
    if (horizontal) {
        if (mn.x > viewBounds_.x)
            offset.x = viewBounds_.x - mn.x;
        else if (mx.x < viewBounds_.xMax())
            offset.x = viewBounds_.xMax() - mx.x;
    }
    if (vertical) {
        if (mx.y < viewBounds_.yMax())
            offset.y = viewBounds_.yMax() - mx.y;
        else if (mn.y > viewBounds_.y)
            offset.y = viewBounds_.y - mn.y;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content.get();
    if (!c) return;
    // An axis that is switched off keeps its present value, whatever the caller asked for.
    if (!horizontal) position.x = c->anchoredPosition.x;
    if (!vertical) position.y = c->anchoredPosition.y;
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
    if (position != c->anchoredPosition) {
        c->anchoredPosition = position;
        UpdateBounds();
    }
}

Vector2 ScrollRect::normalizedPosition() {
    UpdateBounds();
    Vector2 out(0, 0);
    for (int a = 0; a < 2; ++a) {
        // The length that doesn't fit in the view. Content 300 in a view of 100 hides 200; with
        // its low edge 50 below the view's, the position is 50 / 200 = 0.25. With nothing hidden
        // there is no range to divide by, so the result is 0 or 1.
        const float hidden = contentBounds_.size()[a] - viewBounds_.size()[a];
        if (hidden <= 1e-4f)
            out[a] = viewBounds_.min()[a] > contentBounds_.min()[a] + 1e-4f ? 1.0f : 0.0f;
        else
            out[a] = (viewBounds_.min()[a] - contentBounds_.min()[a]) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = content.get();
    if (!c || axis < 0 || axis > 1 || !std::isfinite(value)) return;
    UpdateBounds();
    const float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
    // Inverse of normalizedPosition: value 0.25 with 200 hidden puts the content's low edge 50
    // below the view's. Values outside 0 to 1 are not clamped, and the horizontal and vertical
    // switches are not consulted.
    const float contentMin = viewBounds_.min()[axis] - value * hidden;
    const float target = c->anchoredPosition[axis] + contentMin - contentBounds_.min()[axis];
    if (std::abs(c->anchoredPosition[axis] - target) > 0.01f) {
        c->anchoredPosition[axis] = target;
        // Otherwise a running glide would carry the content away from the position just set.
        velocity[axis] = 0;
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    velocity = {0, 0};  // a touch stops the glide
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !content) return;
    UpdateBounds();
    Vector2 local;
    if (!View()->ScreenPointToLocal(e.position, local)) return;
    // Both starting points are kept so that OnDrag can work from the total pointer travel.
    pointerStartLocal_ = local;
    contentStartPosition_ = content->anchoredPosition;
    dragging_ = true;
    dragPointer_ = e.pointerId;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.pointerId != dragPointer_ || !isActiveAndEnabled() || !content) return;
    Vector2 local;
    if (!View()->ScreenPointToLocal(e.position, local)) return;
    UpdateBounds();
    // Computed from the start of the drag, not from the last event, so the softening below doesn't
    // build up from one event to the next.
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    const Vector2 offset = CalculateOffset(position - content->anchoredPosition);
    // Adding the whole offset pins the content to the edge. Elastic then gives part of it back:
    // for an offset of -100 in a view 200 wide, the content rests about 43 past the end.
    position += offset;
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.height);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    // Another pointer's release leaves the drag running; velocity is kept for the glide.
    if (e.pointerId == dragPointer_) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content) return;
    UpdateBounds();
    Vector2 delta = e.scrollDelta;
    delta.y *= -1;  // wheel up shows what is above
    if (vertical && !horizontal) {
        // A view with one scrolling axis follows the stronger wheel direction, so a sideways wheel
        // also moves a vertical list.
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = content->anchoredPosition + delta * scrollSensitivity;
    // Elastic content may overshoot here and is drawn back by LateUpdate.
    if (movementType == MovementType::Clamped)
        position += CalculateOffset(position - content->anchoredPosition);
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    // Unscaled time keeps scrolling alive while the game's time scale is zero.
    const float dt = float(Time::unscaledDeltaTime());
    UpdateBounds();
    const Vector2 before = c->anchoredPosition;
    if (dt > 0) {
        // A zero delta asks how far the content is out of bounds right now.
        const Vector2 offset = CalculateOffset(Vector2(0, 0));
        if (!dragging_ && (offset != Vector2(0, 0) || velocity != Vector2(0, 0))) {
            Vector2 position = c->anchoredPosition;
            for (int a = 0; a < 2; ++a) {
                if (movementType == MovementType::Elastic && offset[a] != 0) {
                    float speed = velocity[a];
                    // Each axis is handled alone, so one can spring back while the other still
                    // glides.
                    position[a] = SmoothDamp(c->anchoredPosition[a], c->anchoredPosition[a] + offset[a],
                                             speed, elasticity, dt);
                    if (std::abs(speed) < 1) speed = 0;
                    velocity[a] = speed;
                } else if (inertia) {
                    // Raising to dt makes the decay independent of frame rate: at 0.135 a speed of
                    // 1000 falls to 135 after one second. Speeds under 1 are cut to zero so the
                    // glide ends.
                    velocity[a] *= std::pow(decelerationRate, dt);
                    if (std::abs(velocity[a]) < 1) velocity[a] = 0;
                    position[a] += velocity[a] * dt;
                } else {
                    velocity[a] = 0;
                }
            }
            if (movementType == MovementType::Clamped) {
                const Vector2 o = CalculateOffset(position - c->anchoredPosition);
                position += o;
                for (int a = 0; a < 2; ++a)
                    if (o[a] != 0) velocity[a] = 0;  // it hit the end
            }
            SetContentAnchoredPosition(position);
        }
        // While dragging, velocity follows the content's measured speed so that release continues
        // the motion. The blend weight is dt * 10: 0.2 for a 0.02 second frame, and full
        // replacement from 0.1 seconds up.
        if (dragging_ && inertia) {
            const Vector2 newVelocity = (c->anchoredPosition - prevPosition_) / dt;
            velocity = velocity + (newVelocity - velocity) * std::min(1.0f, dt * 10);
        }
    }
    if (!horizontal) velocity.x = 0;
    if (!vertical) velocity.y = 0;
    // Comparing with the previous frame also catches moves made by drag, wheel or other code since
    // then; comparing with before catches those made in this call.
    if (c->anchoredPosition != prevPosition_ || c->anchoredPosition != before)
        onValueChanged.Invoke(normalizedPosition());
    prevPosition_ = c->anchoredPosition;
}

}  // namespace Engine::UI
