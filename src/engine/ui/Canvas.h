#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

class Graphic;

// A screen-space overlay canvas: its rect covers the screen (divided by the scaler's factor) and it maps
// canvas units to screen pixels. Canvases draw in ascending sortingOrder; equal orders keep scene order.
// A nested canvas draws with its root canvas unless overrideSorting gives it its own order.
class Canvas : public Component {
    ENGINE_COMPONENT(Canvas)
public:
    enum class RenderMode { ScreenSpaceOverlay };

    Canvas();
    Canvas(const Canvas& other);
    ~Canvas() override;

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;  // nested canvases only

    template <class F>
    void Serialize(F& f) {
        f("renderMode", renderMode)("sortingOrder", sortingOrder)("overrideSorting", overrideSorting);
    }

    // Canvas units to screen pixels (the scaler sets it; 1 without one).
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float f) { scaleFactor_ = f > 0 ? f : 1; }

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The order this canvas draws with (its own when root or overriding, else its root's).
    int effectiveSortingOrder() const;

    // Scaler, screen mapping and layout of this canvas's tree.
    void UpdateCanvas();
    // Only the scaler and the mapping of the root rect onto the screen.
    void ApplyScreenMapping();
    void LateUpdate() override {
        if (isRootCanvas()) UpdateCanvas();  // nested canvases are laid out with their root
    }

    // Every active root canvas brought up to date.
    static void ForceUpdateCanvases();
    // Canvases that exist (active or not), in creation order.
    static const std::vector<Canvas*>& AllCanvases();
    // Active root canvases in draw order (back to front).
    static std::vector<Canvas*> RootCanvasesInDrawOrder();

private:
    float scaleFactor_ = 1;
};

// Scales a canvas so a layout made for the reference resolution fits the screen.
class CanvasScaler : public Component {
    ENGINE_COMPONENT(CanvasScaler)
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1080, 1920};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;  // 0 follows the width, 1 the height, between: logarithmic blend
    float scaleFactor = 1;         // ConstantPixelSize

    template <class F>
    void Serialize(F& f) {
        f("uiScaleMode", uiScaleMode)("referenceResolution", referenceResolution)("screenMatchMode",
                                                                                  screenMatchMode);
        f("matchWidthOrHeight", matchWidthOrHeight)("scaleFactor", scaleFactor);
    }

    float ComputeScaleFactor(Vector2 screenSize) const;
};

// Fades and switches off interaction for a whole subtree. Values multiply (alpha) or combine (the flags)
// with the groups above unless ignoreParentGroups.
class CanvasGroup : public Component {
    ENGINE_COMPONENT(CanvasGroup)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    template <class F>
    void Serialize(F& f) {
        f("alpha", alpha)("interactable", interactable)("blocksRaycasts", blocksRaycasts);
        f("ignoreParentGroups", ignoreParentGroups);
    }

    static float AlphaFor(const GameObject* go);
    static bool InteractableFor(const GameObject* go);
    static bool BlocksRaycastsFor(const GameObject* go);
};

// Clips the children to this object's rect. A Mask also uses its own Graphic (drawn unless
// showMaskGraphic is false); the renderer may use the graphic as a stencil or, simply, its rect.
class Mask : public Component {
    ENGINE_COMPONENT(Mask)
public:
    bool showMaskGraphic = true;

    template <class F>
    void Serialize(F& f) {
        f("showMaskGraphic", showMaskGraphic);
    }
};

class RectMask2D : public Component {
    ENGINE_COMPONENT(RectMask2D)
public:
    Vector4 padding{0, 0, 0, 0};  // left, bottom, right, top, shrinks the clip rect

    template <class F>
    void Serialize(F& f) {
        f("padding", padding);
    }
};

// One thing the renderer draws, in draw order.
struct DrawItem {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the root canvas
    int sortingOrder = 0;
    Matrix4 localToWorld{1.0f};  // from the graphic's local rect space to screen pixels
    Rect rect;                   // the graphic's local rect
    Color color{1, 1, 1, 1};     // graphic colour x tint x canvas-group alpha
    Color tint{1, 1, 1, 1};      // tint x canvas-group alpha alone (text runs carry their own colour)
    bool clipped = false;        // when true draw only inside clipRect (screen pixels)
    Rect clipRect;
    const Graphic* stencil = nullptr;  // the nearest Mask's graphic, for renderers that stencil
};

// Everything visible on every canvas, back to front: canvas sort order, then hierarchy order.
// Updates the canvases first.
std::vector<DrawItem> BuildDrawList();

namespace detail {
// Every active graphic on every active canvas, back to front, with what its parents make of it.
struct GraphicEntry {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    int sortingOrder = 0;
    float alpha = 1;             // canvas groups
    bool blocksRaycasts = true;  // canvas groups
    bool clipped = false;
    Rect clipRect;
    const Graphic* stencil = nullptr;
};
std::vector<GraphicEntry> CollectGraphics(bool updateCanvases);
}  // namespace detail

}  // namespace Engine::UI
