#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

class Canvas;

inline Color MultiplyColor(const Color& a, const Color& b) {
    return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
inline Color LerpColor(const Color& a, const Color& b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

struct UIVertex {
    Vector2 position;  // the graphic's local rect space
    Vector2 uv;        // 0..1 across the sprite
    Color color;
};

struct UIMesh {
    std::vector<UIVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
    void AddQuad(Vector2 mn, Vector2 mx, Vector2 uvMin, Vector2 uvMax, Color c);
    void Clear() {
        vertices.clear();
        indices.clear();
    }
};

// What the UI needs to know of a sprite; the renderer's atlas knows it. Without a sprite (or headless)
// the defaults describe a plain square.
struct SpriteMetrics {
    Vector2 size{100, 100};      // pixels
    Vector4 border{0, 0, 0, 0};  // slicing borders in pixels: left, bottom, right, top
};

// Anything drawn on a canvas.
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    // Multiplied onto color; buttons fade it for their transitions.
    Color tintColor{1, 1, 1, 1};

    template <class F>
    void SerializeGraphic(F& f) {
        f("color", color)("raycastTarget", raycastTarget);
    }

    RectTransform* rectTransform() const;
    Canvas* canvas() const;
    // Whether a screen point hits this graphic (its rect; clipping is the caller's).
    virtual bool Raycast(Vector2 screen);
    // The element's natural size, for layout (0 when it has none).
    virtual float preferredWidth() const { return 0; }
    virtual float preferredHeight() const { return 0; }

    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale = true);
    void Update() override;

private:
    Color fadeFrom_{1, 1, 1, 1}, fadeTo_{1, 1, 1, 1};
    float fadeDuration_ = 0, fadeElapsed_ = 0;
    bool fading_ = false, fadeRealtime_ = true;
};

class Image : public Graphic {
    ENGINE_COMPONENT(Image)
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // fillOrigin: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial90 the corner
    // 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right; Radial180 the edge 0 bottom, 1 left,
    // 2 top, 3 right; Radial360 where the sweep starts 0 bottom, 1 right, 2 top, 3 left.

    std::string sprite;  // the sprite's name in the atlas; empty draws a plain colour
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool fillCenter = true;
    bool preserveAspect = false;
    float pixelsPerUnitMultiplier = 1;  // sliced borders: sprite pixels per canvas unit

    template <class F>
    void Serialize(F& f) {
        SerializeGraphic(f);
        f("sprite", sprite)("type", type)("fillMethod", fillMethod)("fillOrigin", fillOrigin);
        f("fillAmount", fillAmount)("fillClockwise", fillClockwise)("fillCenter", fillCenter);
        f("preserveAspect", preserveAspect)("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier);
    }

    // The triangles to draw, in local rect space with sprite UVs.
    void BuildMesh(const SpriteMetrics& sprite, UIMesh& mesh) const;
    void BuildMesh(UIMesh& mesh) const { BuildMesh(spriteMetrics(), mesh); }
    // Size and borders of `sprite` from the sprite registry (a plain square when it is not there).
    SpriteMetrics spriteMetrics() const;
    // The rect takes the sprite's pixel size.
    void SetNativeSize();
    // Layout: the sprite's pixel size (0 without one).
    float preferredWidth() const override;
    float preferredHeight() const override;
};

}  // namespace Engine::UI
