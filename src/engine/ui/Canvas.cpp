/*
 * Sizes root canvases to the screen, runs their layout and flattens their hierarchies into an
 * ordered list of graphics to draw. BuildDrawList drives a frame: CollectGraphics takes the root
 * canvases in order, updates each one, then walks its objects parent first, carrying sorting
 * order, group alpha, raycast blocking and clipping down to the children. The canvases come from a
 * registry of raw pointers that constructors and the destructor maintain. Nested canvases never
 * map to the screen themselves; they forward updates to their root and affect order only when they
 * override sorting.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Screen.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Parts.h"

namespace Engine::UI {

namespace {
std::vector<Canvas*>& Registry() {
    // Never destroyed: canvases in scenes torn down at exit still unregister.
    static auto* canvases = new std::vector<Canvas*>();
    return *canvases;
}

bool Live(const Component* c) {
    return c && c->gameObject() && !c->IsDestroying() && c->isActiveAndEnabled();
}

Rect Intersect(const Rect& a, const Rect& b) {
    Vector2 mn = glm::max(a.min(), b.min());
    Vector2 mx = glm::min(a.max(), b.max());
    // Rects that don't overlap give an empty rect, not a negative size: spans 0 to 10 and 20 to 30
    // give a minimum of 20 and a maximum of 10, which is raised to 20, so the width is 0.
    mx = glm::max(mn, mx);
    return RectFromMinMax(mn, mx);
}
}  // namespace

Canvas::Canvas() {
    Registry().push_back(this);
}
// Written by hand because a copy must register its own address. A new field that should survive
// cloning has to be added to this list.
Canvas::Canvas(const Canvas& other)
    : Component(other),
      renderMode(other.renderMode),
      sortingOrder(other.sortingOrder),
      overrideSorting(other.overrideSorting),
      scaleFactor_(other.scaleFactor_) {
    Registry().push_back(this);
}
Canvas::~Canvas() {
    std::erase(Registry(), this);
}

const std::vector<Canvas*>& Canvas::AllCanvases() {
    return Registry();
}

bool Canvas::isRootCanvas() const {
    if (!gameObject()) return true;
    for (GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (FirstLive(PartsOf(p).canvases)) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    if (!gameObject()) return root;
    // Keeps climbing after a match, so the topmost canvas wins, not the nearest.
    for (GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (auto* c = FirstLive(PartsOf(p).canvases)) root = c;
    return root;
}

int Canvas::effectiveSortingOrder() const {
    if (overrideSorting || isRootCanvas()) return sortingOrder;
    // The nearest overriding canvas above, else the root's.
    for (GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (auto* c = FirstLive(PartsOf(p).canvases); c && (c->overrideSorting || c->isRootCanvas()))
            return c->sortingOrder;
    return sortingOrder;
}

void Canvas::ApplyScreenMapping() {
    GameObject* go = gameObject();
    if (!go || !isRootCanvas()) return;
    const Vector2 screen{float(Screen::width()), float(Screen::height())};
    float f = 1;
    if (auto* scaler = FirstLive(PartsOf(go).scalers)) f = scaler->ComputeScaleFactor(screen);
    // The negated test also catches NaN, which fails every comparison. The factor divides the
    // screen size below, so it must be positive and finite.
    if (!(f > 0) || !std::isfinite(f)) f = 1;
    scaleFactor_ = f;

    RectTransform* rt = EnsureRectTransform(go);
    rt->anchorMin = rt->anchorMax = Vector2(0, 0);
    // Size shrinks by the factor that the scale grows by, so the canvas still covers the screen:
    // 1920x1080 at factor 2 is 960x540 units at scale 2.
    rt->sizeDelta = screen / f;
    rt->anchoredPosition = Vector2(0, 0);

    Transform& t = go->transform();
    // The pivot point sits at its share of the screen, which puts the lower left corner at the
    // world origin. With a pivot of 0.5, 0.5 on 1920x1080 that is 960, 540.
    const Vector3 pos(screen * rt->pivot, 0);
    if (t.localScale() != Vector3(f, f, f)) t.SetLocalScale(Vector3(f, f, f));
    if (t.rotation() != Quaternion(1, 0, 0, 0)) t.SetRotation(Quaternion(1, 0, 0, 0));
    if (glm::any(glm::greaterThan(glm::abs(t.position() - pos), Vector3(1e-4f)))) t.SetPosition(pos);
}

void Canvas::UpdateCanvas() {
    if (!isRootCanvas()) {
        if (Canvas* root = rootCanvas(); root != this) root->UpdateCanvas();
        return;
    }
    // Must come before the layout, which depends on the root's size.
    ApplyScreenMapping();
    RebuildLayout(gameObject());
    // Transforms up to date, so game code reading positions sees this frame's layout.
    gameObject()->Walk(false, [](const GameObject* go) {
        if (auto* rt = PartsOf(go).rect) rt->ApplyOwnPlacement();
        return true;
    });
}

void Canvas::ForceUpdateCanvases() {
    for (Canvas* c : RootCanvasesInDrawOrder()) c->UpdateCanvas();
}

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
    // From the registry, not a walk of every scene: the world holds far more objects than canvases.
    struct Keyed {
        Canvas* canvas;
        std::vector<int> order;  // scene, then sibling indices from the root down
    };
    std::vector<Keyed> roots;
    const auto scenes = SceneManager::LoadedScenes();
    for (Canvas* c : Registry()) {
        if (!Live(c) || !c->isRootCanvas()) continue;
        Keyed k{c, {}};
        for (const GameObject* go = c->gameObject(); go; go = go->parent())
            k.order.push_back(go->GetSiblingIndex());
        const Scene* scene = c->gameObject()->scene();
        // A scene missing from the loaded list gets the index one past the end, so its canvases
        // sort after the others of equal sortingOrder.
        const auto it = std::find(scenes.begin(), scenes.end(), scene);
        k.order.push_back(int(it - scenes.begin()));
        // Indices were gathered from the leaf up with the scene last; reversed, the vectors
        // compare scene first and then level by level, which is hierarchy order.
        std::reverse(k.order.begin(), k.order.end());
        roots.push_back(std::move(k));
    }
    std::sort(roots.begin(), roots.end(), [](const Keyed& a, const Keyed& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder)
            return a.canvas->sortingOrder < b.canvas->sortingOrder;
        return a.order < b.order;
    });
    std::vector<Canvas*> out;
    out.reserve(roots.size());
    for (auto& k : roots) out.push_back(k.canvas);
    return out;
}

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    const float w = screen.x / referenceResolution.x;
    const float h = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            // With a 1920x1080 screen and a 960x1080 reference, w is 2 and h is 1. Expand takes 1,
            // so the whole reference area fits; Shrink takes 2, so the canvas is never larger than
            // the reference on either axis.
            return std::min(w, h);
        case ScreenMatchMode::Shrink:
            return std::max(w, h);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            // Blending logarithms makes opposite ratios cancel: w of 2 and h of 0.5 at a match of
            // 0.5 give 2 to the power 0, a factor of 1, where a plain average would give 1.25.
            const float logWeighted = std::log2(w) * (1 - m) + std::log2(h) * m;
            return std::pow(2.0f, logWeighted);
        }
    }
}

float CanvasGroup::AlphaFor(const GameObject* go) {
    float a = 1;
    for (; go; go = go->parent()) {
        if (auto* g = FirstLive(PartsOf(go).groups)) {
            a *= g->alpha;
            // Stops only after this group's own alpha is counted; just the groups above it are
            // ignored.
            if (g->ignoreParentGroups) break;
        }
    }
    return a;
}

bool CanvasGroup::InteractableFor(const GameObject* go) {
    for (; go; go = go->parent()) {
        if (auto* g = FirstLive(PartsOf(go).groups)) {
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) break;
        }
    }
    return true;
}

bool CanvasGroup::BlocksRaycastsFor(const GameObject* go) {
    for (; go; go = go->parent()) {
        if (auto* g = FirstLive(PartsOf(go).groups)) {
            if (!g->blocksRaycasts) return false;
            if (g->ignoreParentGroups) break;
        }
    }
    return true;
}

namespace detail {

namespace {
// Depth-first walk that appends one entry per enabled graphic. The inherited state is passed by
// value, so what an object changes reaches its descendants but not its siblings.
struct Walker {
    std::vector<GraphicEntry>& out;
    Canvas* root;

    // `parentRect`: the parent's local rect when it has a rect transform (null for the canvas root).
    void Visit(GameObject* go, const Rect* parentRect, int order, float alpha, bool blocks, bool clipped,
               Rect clip, const Graphic* stencil) {
        if (!go->activeSelf()) return;
        const UiParts& parts = PartsOf(go);
        RectTransform* rt = parts.rect;
        Rect own;
        // Placement is applied before the children are visited, since they are placed against this
        // rect, and before worldRect is read for clipping.
        if (rt) own = parentRect ? rt->ApplyOwnPlacement(*parentRect) : (rt->ApplyOwnPlacement(), rt->rect());

        if (go != root->gameObject())
            if (auto* c = FirstLive(parts.canvases); c && c->overrideSorting) order = c->sortingOrder;
        if (auto* g = FirstLive(parts.groups)) {
            // A group at 0.8 under an inherited 0.5 gives 0.4, or 0.8 when it ignores its parents.
            alpha = (g->ignoreParentGroups ? 1.0f : alpha) * g->alpha;
            blocks = (g->ignoreParentGroups ? true : blocks) && g->blocksRaycasts;
        }

        // Entries are made before this object's masks are applied, so a mask never clips its own
        // graphics.
        for (auto* gr : parts.graphics) {
            if (!gr->enabled() || gr->IsDestroying()) continue;
            GraphicEntry e;
            e.graphic = gr;
            e.canvas = root;
            e.sortingOrder = order;
            e.alpha = alpha;
            e.blocksRaycasts = blocks;
            e.clipped = clipped;
            e.clipRect = clip;
            e.stencil = stencil;
            out.push_back(e);
        }

        // Children are clipped by masks on this object.
        if (rt) {
            if (auto* m = FirstLive(parts.rectMasks)) {
                Rect r = rt->worldRect();
                const Vector3 s = go->transform().lossyScale();
                // Padding is in local units, hence the scale: x and y move the minimum corner
                // inwards, z and w the maximum. An x of 10 at scale 2 moves the left edge by 20.
                r = RectFromMinMax(r.min() + Vector2(m->padding.x * s.x, m->padding.y * s.y),
                                   r.max() - Vector2(m->padding.z * s.x, m->padding.w * s.y));
                clip = clipped ? Intersect(clip, r) : r;
                clipped = true;
            }
            if (FirstLive(parts.masks)) {
                Rect r = rt->worldRect();
                clip = clipped ? Intersect(clip, r) : r;
                clipped = true;
                // Replaces an outer mask's stencil graphic, so an entry names only the nearest
                // one; the outer mask still counts through the intersected clip rect.
                if (auto* g = FirstLive(parts.graphics)) stencil = g;
            }
        }
        for (GameObject* child : go->children())
            Visit(child, rt ? &own : nullptr, order, alpha, blocks, clipped, clip, stencil);
    }
};
}  // namespace

std::vector<GraphicEntry> CollectGraphics(bool updateCanvases) {
    std::vector<GraphicEntry> out;
    for (Canvas* c : Canvas::RootCanvasesInDrawOrder()) {
        if (updateCanvases) c->UpdateCanvas();
        GameObject* go = c->gameObject();
        // Groups above the canvas still count.
        float alpha = go->parent() ? CanvasGroup::AlphaFor(go->parent()) : 1.0f;
        // Seeds the walk with the groups above only; Visit applies the canvas object's own group,
        // which would otherwise count twice.
        bool blocks = go->parent() ? CanvasGroup::BlocksRaycastsFor(go->parent()) : true;
        Walker w{out, c};
        w.Visit(go, nullptr, c->sortingOrder, alpha, blocks, false, Rect(), nullptr);
    }
    // Overriding nested canvases move between the others by their order; the rest keeps hierarchy order.
    std::stable_sort(out.begin(), out.end(), [](const GraphicEntry& a, const GraphicEntry& b) {
        return a.sortingOrder < b.sortingOrder;
    });
    return out;
}

}  // namespace detail

std::vector<DrawItem> BuildDrawList() {
    std::vector<DrawItem> items;
    for (const auto& e : detail::CollectGraphics(true)) {
        Graphic* g = e.graphic;
        // The hidden mask graphic gets no draw item of its own, but entries below it still refer
        // to it as their stencil.
        if (auto* m = FirstLive(PartsOf(g->gameObject()).masks); m && !m->showMaskGraphic) continue;
        DrawItem d;
        d.graphic = g;
        d.canvas = e.canvas;
        d.sortingOrder = e.sortingOrder;
        RectTransform* rt = g->rectTransform();
        d.rect = rt ? rt->rect() : Rect();
        d.localToWorld = g->transform().localToWorldMatrix();
        d.color = MultiplyColor(g->color, g->tintColor);
        d.color.a *= e.alpha;
        d.tint = g->tintColor;
        d.tint.a *= e.alpha;
        // Alpha now combines the graphic's colour, its tint and its groups, so a zero in one of
        // them drops the item.
        if (d.color.a <= 0) continue;
        d.clipped = e.clipped;
        d.clipRect = e.clipRect;
        d.stencil = e.stencil;
        if (d.clipped && (d.clipRect.width <= 0 || d.clipRect.height <= 0)) continue;
        items.push_back(d);
    }
    return items;
}

}  // namespace Engine::UI
