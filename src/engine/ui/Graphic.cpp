/*
 * Supplies the shared behaviour of UI graphics and builds the mesh of images. Graphic finds its
 * canvas, tests screen points against its rect and fades its tint: CrossFadeColor stores the fade
 * and Update advances it each frame. Image::BuildMesh takes its rect, fits it to the sprite's
 * aspect if asked, then emits a quad, a nine-part grid, or a partly filled shape. Vertices are
 * white and lie in the graphic's local rect space, with y pointing up.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Sprites.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Parts.h"

namespace Engine::UI {

namespace {
constexpr float kPi = 3.14159265358979f;
const Color kWhite{1, 1, 1, 1};
}  // namespace

// Corners go bottom left, top left, top right, bottom right, joined as triangles 0-1-2 and 2-3-0.
// Indices are offset by the vertices already present, so quads can be appended to one mesh.
void UIMesh::AddQuad(Vector2 mn, Vector2 mx, Vector2 uvMin, Vector2 uvMax, Color c) {
    // Empty or inverted quads are dropped; the sliced case relies on this when a border or the
    // centre has no size.
    if (mx.x - mn.x <= 0 || mx.y - mn.y <= 0) return;
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back({mn, uvMin, c});
    vertices.push_back({{mn.x, mx.y}, {uvMin.x, uvMax.y}, c});
    vertices.push_back({mx, uvMax, c});
    vertices.push_back({{mx.x, mn.y}, {uvMax.x, uvMin.y}, c});
    for (std::uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) indices.push_back(base + i);
}

RectTransform* Graphic::rectTransform() const {
    return PartsOf(gameObject()).rect;
}

// Searches from this object upwards, so the nearest canvas wins over the root; null when there is
// none.
Canvas* Graphic::canvas() const {
    for (GameObject* go = gameObject(); go; go = go->parent())
        if (auto* c = FirstLive(PartsOf(go).canvases)) return c;
    return nullptr;
}

bool Graphic::Raycast(Vector2 screen) {
    RectTransform* rt = rectTransform();
    return rt && rt->ContainsScreenPoint(screen);
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale) {
    // Also ends a running fade, and keeps a zero duration away from the division in Update.
    if (duration <= 0) {
        tintColor = target;
        fading_ = false;
        return;
    }
    // Starts from the tint shown now, so a fade that interrupts another does not jump.
    fadeFrom_ = tintColor;
    fadeTo_ = target;
    fadeDuration_ = duration;
    fadeElapsed_ = 0;
    fadeRealtime_ = ignoreTimeScale;
    fading_ = true;
}

void Graphic::Update() {
    if (!fading_) return;
    fadeElapsed_ += float(fadeRealtime_ ? Time::unscaledDeltaTime() : Time::deltaTime());
    // Progress as a fraction: 0.125 s into a 0.5 s fade gives 0.25.
    const float t = fadeElapsed_ / fadeDuration_;
    tintColor = LerpColor(fadeFrom_, fadeTo_, t);
    if (t >= 1) fading_ = false;
}

namespace {
// Where a ray from c at `angle` (radians) leaves the rectangle (c inside or on its edge).
Vector2 ToBoundary(Vector2 c, float angle, const Rect& r) {
    const Vector2 d(std::cos(angle), std::sin(angle));
    // Takes the nearest edge the ray meets. From the centre (50, 25) of a 100 by 50 rect, angle 0
    // gives t = 50 and the point (100, 25). The small limits below avoid dividing by almost zero
    // when the ray runs along an axis.
    float t = 1e30f;
    if (d.x > 1e-6f) t = std::min(t, (r.xMax() - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (r.x - c.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (r.yMax() - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (r.y - c.y) / d.y);
    // With no edge ahead the point falls back to c.
    if (t > 1e29f || t < 0) t = 0;
    return c + d * t;
}

// Builds a triangle fan around c, from startDeg through sweepDeg, where a negative sweep turns
// clockwise. Rectangle corners inside the sweep become rim points of their own; without them the
// fan would cut the corners off.
void RadialFan(const Rect& r, Vector2 c, float startDeg, float sweepDeg, UIMesh& mesh) {
    if (std::abs(sweepDeg) <= 1e-4f) return;
    const float sign = sweepDeg < 0 ? -1.0f : 1.0f;
    const float span = std::abs(sweepDeg);
    std::vector<float> rel{0.0f};
    for (Vector2 corner : {r.min(), Vector2(r.x, r.yMax()), r.max(), Vector2(r.xMax(), r.y)}) {
        Vector2 v = corner - c;
        // A corner that coincides with c has no direction.
        if (glm::length(v) < 1e-5f) continue;
        float a = std::atan2(v.y, v.x) * 180 / kPi;
        // Angle from the start, measured in the direction of the sweep and wrapped into 0 to 360.
        // For a clockwise sweep from 90, a corner at 45 gives 45, and one at 135 gives -45, which
        // becomes 315.
        float d = std::fmod((a - startDeg) * sign, 360.0f);
        if (d < 0) d += 360;
        // Corners at either end are left out, as the ends add their own points.
        if (d > 1e-3f && d < span - 1e-3f) rel.push_back(d);
    }
    rel.push_back(span);
    // Triangles join neighbouring rim points, so the points must be in sweep order.
    std::sort(rel.begin(), rel.end());
    auto uv = [&](Vector2 p) {
        return Vector2(r.width > 0 ? (p.x - r.x) / r.width : 0, r.height > 0 ? (p.y - r.y) / r.height : 0);
    };
    const auto centre = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back({c, uv(c), kWhite});
    for (float d : rel) {
        Vector2 p = ToBoundary(c, (startDeg + sign * d) * kPi / 180, r);
        mesh.vertices.push_back({p, uv(p), kWhite});
    }
    // Three rim points make two triangles.
    for (std::uint32_t i = 1; i + 1 < mesh.vertices.size() - centre; ++i) {
        mesh.indices.push_back(centre);
        mesh.indices.push_back(centre + i);
        mesh.indices.push_back(centre + i + 1);
    }
}
}  // namespace

SpriteMetrics Image::spriteMetrics() const {
    SpriteMetrics m;
    if (sprite.empty()) return m;
    if (SpritePtr s = Sprites::Find(sprite)) {
        m.size = s->size();
        m.border = s->border();
    }
    return m;
}

float Image::preferredWidth() const {
    SpritePtr s = sprite.empty() ? nullptr : Sprites::Find(sprite);
    return s ? s->size().x : 0;
}

float Image::preferredHeight() const {
    SpritePtr s = sprite.empty() ? nullptr : Sprites::Find(sprite);
    return s ? s->size().y : 0;
}

// Does nothing without a sprite, so the present size is kept.
void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    SpritePtr s = sprite.empty() ? nullptr : Sprites::Find(sprite);
    if (!rt || !s) return;
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, s->size().x);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, s->size().y);
}

void Image::BuildMesh(const SpriteMetrics& metrics, UIMesh& mesh) const {
    // Cleared before the early returns, so an image with nothing to draw leaves an empty mesh.
    mesh.Clear();
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    if (r.width <= 0 || r.height <= 0) return;

    // Shrinks one side to the sprite's ratio and divides the spare room by the pivot. A 200 by 100
    // sprite in a 100 by 100 rect becomes 50 high, and a pivot of 0.5 moves it up by 25.
    if (preserveAspect && (type == Type::Simple || type == Type::Filled) && metrics.size.x > 0 &&
        metrics.size.y > 0) {
        const float spriteRatio = metrics.size.x / metrics.size.y;
        const float rectRatio = r.width / r.height;
        if (spriteRatio > rectRatio) {
            const float h = r.width / spriteRatio;
            r.y += (r.height - h) * rt->pivot.y;
            r.height = h;
        } else {
            const float w = r.height * spriteRatio;
            r.x += (r.width - w) * rt->pivot.x;
            r.width = w;
        }
    }

    switch (type) {
        case Type::Simple:
            mesh.AddQuad(r.min(), r.max(), {0, 0}, {1, 1}, kWhite);
            return;
        case Type::Sliced:
        case Type::Tiled: {  // tiles draw as slices: the game's sprites are panels, not patterns
            const float ppu = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1;
            Vector4 b = glm::max(metrics.border, Vector4(0)) / ppu;  // left, bottom, right, top
            // Opposite borders too wide for the rect shrink in proportion: 30 and 30 in a width of
            // 40 become 20 and 20, leaving no centre column.
            if (b.x + b.z > r.width && b.x + b.z > 0) {
                const float k = r.width / (b.x + b.z);
                b.x *= k;
                b.z *= k;
            }
            if (b.y + b.w > r.height && b.y + b.w > 0) {
                const float k = r.height / (b.y + b.w);
                b.y *= k;
                b.w *= k;
            }
            const Vector2 size = glm::max(metrics.size, Vector2(1));
            // Texture coordinates use the unscaled border, since the multiplier and the shrinking
            // change the size on screen, not the part of the sprite shown. A border of 16 in a
            // sprite 64 wide ends at 0.25.
            const Vector4 ub = glm::max(metrics.border, Vector4(0));
            const float xs[4] = {r.x, r.x + b.x, r.xMax() - b.z, r.xMax()};
            const float ys[4] = {r.y, r.y + b.y, r.yMax() - b.w, r.yMax()};
            const float us[4] = {0, std::min(1.0f, ub.x / size.x), std::max(0.0f, 1 - ub.z / size.x), 1};
            const float vs[4] = {0, std::min(1.0f, ub.y / size.y), std::max(0.0f, 1 - ub.w / size.y), 1};
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    if (i == 1 && j == 1 && !fillCenter) continue;
                    mesh.AddQuad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]},
                                 {us[i + 1], vs[j + 1]}, kWhite);
                }
            return;
        }
        case Type::Filled:
            break;
    }

    // A fill amount that is not finite counts as empty, because clamp would let NaN through.
    const float fill = std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 0.0f;
    if (fill <= 0) return;
    const float dir = fillClockwise ? -1.0f : 1.0f;  // y up: clockwise turns the angle down
    // Wraps any integer into 0 to 3, so -1 becomes 3 and the tables below stay in range.
    const int origin = ((fillOrigin % 4) + 4) % 4;
    switch (fillMethod) {
        case FillMethod::Horizontal: {
            // Even origins fill from the left, odd ones from the right. The texture is cut by the
            // same fraction, so the image is revealed and not squeezed: 0.25 of a width of 200
            // draws 50 units with u from 0 to 0.25.
            if (origin % 2 == 0)
                mesh.AddQuad(r.min(), {r.x + r.width * fill, r.yMax()}, {0, 0}, {fill, 1}, kWhite);
            else
                mesh.AddQuad({r.xMax() - r.width * fill, r.y}, r.max(), {1 - fill, 0}, {1, 1}, kWhite);
            return;
        }
        case FillMethod::Vertical: {
            if (origin % 2 == 0)
                mesh.AddQuad(r.min(), {r.xMax(), r.y + r.height * fill}, {0, 0}, {1, fill}, kWhite);
            else
                mesh.AddQuad({r.x, r.yMax() - r.height * fill}, r.max(), {0, 1 - fill}, {1, 1}, kWhite);
            return;
        }
        case FillMethod::Radial90: {
            const Vector2 corners[4] = {r.min(), {r.x, r.yMax()}, r.max(), {r.xMax(), r.y}};
            const float quadrantStart[4] = {0, -90, 180, 90};  // the quadrant each corner opens into
            const float a = quadrantStart[origin];
            // Clockwise fills begin at the far side of the quadrant and turn back. From the bottom
            // left corner, half a clockwise fill sweeps from 90 down to 45.
            RadialFan(r, corners[origin], fillClockwise ? a + 90 : a, dir * 90 * fill, mesh);
            return;
        }
        case FillMethod::Radial180: {
            const Vector2 c = r.center();
            // Edge middles in the order bottom, left, top, right; halfStart has to match it,
            // giving the angle at which the half plane into the rect begins.
            const Vector2 edges[4] = {{c.x, r.y}, {r.x, c.y}, {c.x, r.yMax()}, {r.xMax(), c.y}};
            const float halfStart[4] = {0, -90, 180, 90};
            const float a = halfStart[origin];
            RadialFan(r, edges[origin], fillClockwise ? a + 180 : a, dir * 180 * fill, mesh);
            return;
        }
        case FillMethod::Radial360: {
            // Bottom, right, top, left. Origin 2 with a clockwise fill of 0.25 sweeps from 90 to
            // 0, the top right quarter.
            const float start[4] = {-90, 0, 90, 180};
            RadialFan(r, r.center(), start[origin], dir * 360 * fill, mesh);
            return;
        }
    }
}

}  // namespace Engine::UI
