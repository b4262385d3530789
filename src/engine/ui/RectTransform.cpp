/*
 * Turns anchors, pivot, position and size into a rectangle and a Transform position. Sizes are
 * worked out top down: rect() asks the parent for its rect, up to the first parent without a rect
 * transform, where the screen size is used. ApplyOwnPlacement writes one object's position and
 * reports size changes, while ApplyPlacement does so for the whole ancestor chain. The world-space
 * queries call ApplyPlacement first because they read the world matrix, which is stale until the
 * positions are written.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Parts.h"

namespace Engine::UI {

RectTransform* EnsureRectTransform(GameObject* go) {
    if (!go) return nullptr;
    if (auto* rt = PartsOf(go).rect) return rt;
    return go->AddComponent<RectTransform>();
}

// Moves the lower-left corner and leaves the upper-right one in place. With pivot 0.5, size 100
// and position 0, offsetMin is -50; setting -30 gives offset 20, size 80 and position 10, so
// offsetMax stays 50.
void RectTransform::SetOffsetMin(Vector2 value) {
    Vector2 offset = value - offsetMin();
    sizeDelta -= offset;
    anchoredPosition += offset * (Vector2(1, 1) - pivot);
}

void RectTransform::SetOffsetMax(Vector2 value) {
    Vector2 offset = value - offsetMax();
    sizeDelta += offset;
    anchoredPosition += offset * pivot;
}

RectTransform* RectTransform::ParentRectTransform() const {
    GameObject* p = gameObject() ? gameObject()->parent() : nullptr;
    if (!p) return nullptr;
    // The lookup is repeated after reparenting or once the cached reference is empty, so a parent
    // without a rect transform is asked each time.
    if (p != parentGo_ || !parentRt_) {
        parentGo_ = p;
        parentRt_ = PartsOf(p).rect;
    }
    return parentRt_.get();
}

Rect RectTransform::parentRect() const {
    if (RectTransform* prt = ParentRectTransform()) return prt->rect();
    return Rect(0, 0, float(Screen::width()), float(Screen::height()));
}

Rect RectTransform::rect() const {
    return RectIn(parentRect());
}

Rect RectTransform::RectIn(const Rect& pr) const {
    // The anchors' span takes a share of the parent and sizeDelta adds to it: parent width 800,
    // anchors 0 to 1 and sizeDelta -20 give 780, and pivot 0.5 puts x at -390.
    const Vector2 size = pr.size() * (anchorMax - anchorMin) + sizeDelta;
    return Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int a = static_cast<int>(axis);
    // RectIn solved for sizeDelta: a width of 300 in an 800 wide parent with anchors 0.25 to 0.75
    // needs 300 - 400 = -100.
    sizeDelta[a] = size - parentRect().size()[a] * (anchorMax[a] - anchorMin[a]);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    // With both anchors on the same edge the parent's share is zero, so sizeDelta is the size
    // itself. For Top, inset 10, size 40 and pivot 0.5 the position is -10 - 20 = -30.
    anchorMin[axis] = anchorMax[axis] = fromEnd ? 1.0f : 0.0f;
    sizeDelta[axis] = size;
    anchoredPosition[axis] = fromEnd ? -inset - size * (1 - pivot[axis]) : inset + size * pivot[axis];
}

void RectTransform::ApplyOwnPlacement() {
    ApplyOwnPlacement(parentRect());
}

Rect RectTransform::ApplyOwnPlacement(const Rect& pr) {
    GameObject* go = gameObject();
    if (!go) return RectIn(pr);
    // A live root canvas is placed by its screen mapping and returns early, so its anchored
    // position is not written here.
    if (auto* canvas = FirstLive(PartsOf(go).canvases); canvas && canvas->isRootCanvas()) {
        canvas->ApplyScreenMapping();
        const Rect r = rect();
        NoteSize(r.size());
        return r;
    }
    Transform& t = go->transform();
    const Vector3 lp = t.localPosition();
    // Something else moved the Transform since we placed it (a tween): the anchored position follows.
    if (written_ && (lp.x != lastWritten_.x || lp.y != lastWritten_.y)) {
        // If 100 was written and the Transform is now at 130, anchoredPosition grows by 30 and the
        // position computed below lands on 130 again. A non-finite move is ignored and then
        // overwritten.
        Vector2 moved = Vector2(lp.x, lp.y) - lastWritten_;
        if (std::isfinite(moved.x) && std::isfinite(moved.y)) anchoredPosition += moved;
    }
    // The pivot picks the point between the anchors: a parent from -400 to 400 with anchors 0 to 1
    // and pivot 0.5 gives 0.
    const Vector2 anchorRef = pr.min() + pr.size() * (anchorMin + (anchorMax - anchorMin) * pivot);
    const Vector2 pos = anchorRef + anchoredPosition;
    if (pos.x != lp.x || pos.y != lp.y) t.SetLocalPosition(Vector3(pos, lp.z));
    lastWritten_ = pos;
    written_ = true;
    const Rect r = RectIn(pr);
    NoteSize(r.size());
    return r;
}

void RectTransform::NoteSize(Vector2 size) {
    // The first measurement only records the size; handlers hear about later differences.
    const bool changed = sizeKnown_ && size != lastSize_;
    // Stored before the handlers run, so one that triggers placement again at the same size does
    // not notify a second time.
    lastSize_ = size;
    sizeKnown_ = true;
    if (!changed) return;
    GameObject* go = gameObject();
    // Gathered before any call, since a handler may add or remove components and upset a loop over
    // the live list. Each reference is tested again before use.
    std::vector<Ref<Component>> handlers;
    for (auto& c : go->components())
        if (dynamic_cast<IRectTransformDimensionsChangeHandler*>(c.get())) handlers.emplace_back(c.get());
    for (auto& h : handlers)
        if (h && h->isActiveAndEnabled())
            dynamic_cast<IRectTransformDimensionsChangeHandler*>(h.get())->OnRectTransformDimensionsChange();
}

void RectTransform::ApplyPlacement() {
    std::vector<RectTransform*> chain;
    for (GameObject* go = gameObject(); go; go = go->parent())
        if (auto* rt = PartsOf(go).rect) chain.push_back(rt);
    // The chain was collected from this object upwards, so it is walked backwards to place
    // ancestors before their children.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->ApplyOwnPlacement();
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() {
    ApplyPlacement();
    const Rect r = rect();
    const Matrix4& m = transform().localToWorldMatrix();
    auto at = [&](float x, float y) { return Vector3(m * Vector4(x, y, 0, 1)); };
    return {at(r.x, r.y), at(r.x, r.yMax()), at(r.xMax(), r.yMax()), at(r.xMax(), r.y)};
}

Rect RectTransform::worldRect() {
    auto c = GetWorldCorners();
    Vector2 mn(c[0]), mx(c[0]);
    for (auto& p : c) {
        mn = glm::min(mn, Vector2(p));
        mx = glm::max(mx, Vector2(p));
    }
    return RectFromMinMax(mn, mx);
}

bool RectTransform::ScreenPointToLocal(Vector2 screen, Vector2& local) {
    ApplyPlacement();
    const Matrix4& m = transform().localToWorldMatrix();
    // The overlay canvas looks along +Z at screen pixels: intersect the line through the point with the
    // element's plane.
    const Vector3 origin = Vector3(m[3]);
    // The first two matrix columns are the element's X and Y axes in world space, so their cross
    // product is the plane's normal. It also shrinks to zero when either axis is scaled to zero,
    // which the test below rejects like an edge-on view.
    const Vector3 normal = glm::cross(Vector3(m[0]), Vector3(m[1]));
    const Vector3 dir(0, 0, 1);
    const float denom = glm::dot(normal, dir);
    if (std::abs(denom) < 1e-8f) return false;
    const Vector3 p0(screen, 0);
    const float t = glm::dot(origin - p0, normal) / denom;
    const Vector3 hit = p0 + dir * t;
    const Vector4 l = glm::inverse(m) * Vector4(hit, 1);
    // A matrix that can't be inverted shows up as non-finite values; local is left untouched on
    // failure.
    if (!std::isfinite(l.x) || !std::isfinite(l.y)) return false;
    local = Vector2(l.x, l.y);
    return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) {
    Vector2 local;
    if (!ScreenPointToLocal(screen, local)) return false;
    const Rect r = rect();
    // All four edges count as inside, so two touching elements both contain a point on their
    // shared edge.
    return local.x >= r.x && local.y >= r.y && local.x <= r.xMax() && local.y <= r.yMax();
}

}  // namespace Engine::UI
