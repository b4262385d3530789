#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace Engine {

// Base of everything the renderer draws in the world. Every renderer is known from construction to
// destruction; inactive objects and disabled renderers are skipped when drawing.
class Renderer : public Component {
public:
    Renderer();
    Renderer(const Renderer& other);
    ~Renderer() override;

    std::shared_ptr<Material> sharedMaterial;
    // A private copy of the shared material, made on first use (the shared one stays as it was).
    Material& material();
    bool hasPrivateMaterial() const { return privateMaterial_; }
    bool isVisible() const;

    template <class T>
    static std::vector<T*> All() {
        std::vector<T*> out;
        for (Renderer* r : Registry())
            if (auto* t = dynamic_cast<T*>(r)) out.push_back(t);
        return out;
    }
    static const std::vector<Renderer*>& Registry();

private:
    bool privateMaterial_ = false;
};

// A mesh with a material. Renderers with the same mesh and material are drawn in one instanced call,
// each with its own transform and `color` tint.
class MeshRenderer : public Renderer {
    ENGINE_COMPONENT(MeshRenderer)
public:
    std::shared_ptr<Mesh> mesh;
    Color color = Colors::White();  // per-instance tint, keeps batching
    bool castShadows = true;
    bool receiveShadows = true;

    struct BatchKey {
        std::uint64_t mesh = 0, material = 0;
        bool operator==(const BatchKey&) const = default;
        bool operator<(const BatchKey& o) const { return mesh != o.mesh ? mesh < o.mesh : material < o.material; }
    };
    BatchKey batchKey() const;
};

// A flat sprite. With `billboard` it always faces the camera (upright); otherwise it lies in the object's
// XY plane and is seen from both sides. Its material's "_BaseMap" (if set) replaces the sprite, and its
// "FillAmount" (0..1) shows a clockwise radial part of it.
class SpriteRenderer : public Renderer {
    ENGINE_COMPONENT(SpriteRenderer)
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Colors::White();
    bool billboard = false;
    // World size; zero means the sprite's pixel size / pixelsPerUnit.
    Vector2 size{0, 0};
    bool flipX = false, flipY = false;
    int sortingOrder = 0;

    Vector2 worldSize() const;
};

// Text in the world, drawn with the UI font. `characterSize` is the world height of one line.
class TextMesh : public Renderer {
    ENGINE_COMPONENT(TextMesh)
public:
    enum class Anchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                        LowerCenter, LowerRight };
    enum class Alignment { Left, Center, Right };

    std::string text;
    float characterSize = 0.5f;
    Color color = Colors::White();
    Anchor anchor = Anchor::MiddleCenter;
    Alignment alignment = Alignment::Center;
    bool richText = true;
    bool bold = false;
    bool billboard = false;
    // A soft dark copy behind the text keeps it readable on any background; alpha 0 turns it off.
    Color shadowColor{0, 0, 0, 0.45f};
    int sortingOrder = 0;
};

// A directional light: it shines along its transform's forward.
class Light : public Component {
    ENGINE_COMPONENT(Light)
public:
    enum class Type { Directional };
    enum class Shadows { None, Soft };

    Light();
    Light(const Light& other);
    ~Light() override;

    // The first enabled directional light on an active object.
    static Light* main();

    Type type = Type::Directional;
    Color color = Colors::Hex(0xFFF4E0);
    float intensity = 1.f;
    Shadows shadows = Shadows::Soft;
    float shadowStrength = 0.55f;
};

// Scene-wide look.
struct RenderSettings {
    static inline Color ambientSkyColor = Colors::Hex(0xC9E4F5);
    static inline Color ambientGroundColor = Colors::Hex(0x8E8272);
    static inline float ambientIntensity = 0.55f;
    static inline bool fog = true;
    static inline Color fogColor = Colors::Hex(0x9FD8F0);
    static inline float fogStart = 40.f;
    static inline float fogEnd = 140.f;
    // Shadows are drawn within this distance of the camera's focus.
    static inline float shadowDistance = 40.f;
};

}  // namespace Engine
