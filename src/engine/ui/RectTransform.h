#pragma once
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/Rect.h"
#include "engine/ui/Parts.h"

namespace Engine::UI {

// Components that want to know when their object's rect changes size (a resize of the screen, a layout).
class IRectTransformDimensionsChangeHandler {
public:
    virtual ~IRectTransformDimensionsChangeHandler() = default;
    virtual void OnRectTransformDimensionsChange() = 0;
};

inline Rect RectFromMinMax(Vector2 mn, Vector2 mx) {
    return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
}

// Places a UI element inside its parent's rectangle. The GameObject's Transform stays the placement:
// the rect transform writes the local position its anchors give into it (and keeps rotation and scale),
// and when something else moves the Transform (a tween), the anchored position follows that move.
//
// Units are the canvas's: reference pixels of the canvas scaler. The root canvas maps them to screen
// pixels, so world space below an overlay canvas is screen pixels (origin bottom-left, y up).
class RectTransform : public Component {
    ENGINE_COMPONENT(RectTransform)
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    // Scene files; offsetMin / offsetMax may stand in for the size and position.
    template <class F>
    void Serialize(F& f) {
        f("anchorMin", anchorMin)("anchorMax", anchorMax)("pivot", pivot)("anchoredPosition",
                                                                          anchoredPosition);
        f("sizeDelta", sizeDelta);
        if (f.reading()) {
            Vector2 mn = offsetMin(), mx = offsetMax();
            const bool hasMin = f.Has("offsetMin"), hasMax = f.Has("offsetMax");
            f("offsetMin", mn)("offsetMax", mx);
            if (hasMin) SetOffsetMin(mn);
            if (hasMax) SetOffsetMax(mx);
        }
    }

    // Lower-left corner relative to the lower-left anchor, and upper-right relative to the upper-right.
    Vector2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vector2 offsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1, 1) - pivot); }
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);

    // The rectangle in this object's local space (relative to the pivot).
    Rect rect() const;
    // The parent rectangle this one is anchored in (its parent's rect, or the screen for a root).
    Rect parentRect() const;
    // Sets the size keeping the anchors (sizeDelta absorbs the anchors' share).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Writes the anchored placement into the Transform of this object and its ancestors.
    void ApplyPlacement();
    // The same for this object only (its parent is up to date).
    void ApplyOwnPlacement();
    // With the parent's rect already known (passes walking down the tree); returns this rect.
    Rect ApplyOwnPlacement(const Rect& parentRect);
    Rect RectIn(const Rect& parentRect) const;
    // Corners in world space (screen pixels under an overlay canvas): bottom-left, top-left, top-right,
    // bottom-right.
    std::array<Vector3, 4> GetWorldCorners();
    // Axis-aligned bounds of the world corners.
    Rect worldRect();
    // Screen point to this rectangle's local plane (false when the rectangle is seen edge-on).
    bool ScreenPointToLocal(Vector2 screen, Vector2& local);
    bool ContainsScreenPoint(Vector2 screen);

    // Layout results (set by the layout pass, read by parent layout groups).
    float layoutMin[2] = {0, 0};
    float layoutPreferred[2] = {0, 0};
    float layoutFlexible[2] = {0, 0};
    bool layoutDriven = false;  // a layout group placed it this pass

    // PartsOf keeps its lookup of this object's components here.
    struct PartsCache {
        bool valid = false;
        size_t count = 0;
        const Component* last = nullptr;
        UiParts parts;
    };
    PartsCache& partsCache() const { return partsCache_; }

private:
    mutable PartsCache partsCache_;
    RectTransform* ParentRectTransform() const;
    void NoteSize(Vector2 size);
    Vector2 lastSize_{0, 0};
    bool sizeKnown_ = false;
    mutable const GameObject* parentGo_ = nullptr;  // the parent the cached rect transform belongs to
    mutable Ref<RectTransform> parentRt_;
    Vector2 lastWritten_{0, 0};
    bool written_ = false;
};

// The rect transform of an object, added when missing.
RectTransform* EnsureRectTransform(GameObject* go);

}  // namespace Engine::UI
