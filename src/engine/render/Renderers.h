#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/resources/FieldReader.h"

namespace Engine {

// A procedural mesh as a scene file names it; equal descriptions share one mesh (and batch together).
// `size`: Box/RoundedBox extents; Cylinder, Cone, Capsule: x = diameter, y = height; Sphere: x = diameter;
// Plane: x by z; Quad: x by y; Disc: x = diameter, lying flat. `radius` rounds a RoundedBox's edges.
// A Disc is `vertexColor` in its middle fading to clear at its rim (a soft shadow under a body).
// Round shapes get coarser copies drawn where they come out below a pixel of difference on the screen;
// `lodSegments` asks for one copy of that many segments instead, and `lodDistance` draws the first copy
// beyond that distance from the camera whatever its size on the screen.
struct PrimitiveShape {
    enum class Type { None, Box, RoundedBox, Cylinder, Cone, Capsule, Sphere, Plane, Quad, Disc };
    Type type = Type::None;
    Vector3 size{1, 1, 1};
    float radius = 0.15f;
    int segments = 16;
    Color vertexColor{1, 1, 1, 1};
    int lodSegments = 0;
    float lodDistance = 0;
    void Serialize(FieldReader& f) {
        f("type", type)("size", size)("radius", radius)("segments", segments)("vertexColor", vertexColor)(
            "lodSegments", lodSegments)("lodDistance", lodDistance);
    }
    // The shared mesh of this description (null for None).
    std::shared_ptr<Mesh> Build() const;
};
ENGINE_ENUM_NAMES(PrimitiveShape::Type, {"None", PrimitiveShape::Type::None},
                  {"Box", PrimitiveShape::Type::Box}, {"RoundedBox", PrimitiveShape::Type::RoundedBox},
                  {"Cylinder", PrimitiveShape::Type::Cylinder}, {"Cone", PrimitiveShape::Type::Cone},
                  {"Capsule", PrimitiveShape::Type::Capsule}, {"Sphere", PrimitiveShape::Type::Sphere},
                  {"Plane", PrimitiveShape::Type::Plane}, {"Quad", PrimitiveShape::Type::Quad},
                  {"Disc", PrimitiveShape::Type::Disc})
ENGINE_ENUM_NAMES(Material::Shader, {"Lit", Material::Shader::Lit}, {"Unlit", Material::Shader::Unlit},
                  {"Sprite", Material::Shader::Sprite})

// A material as a scene file names it; equal descriptions share one material. A `name` keeps a material
// of its own apart from equal-looking ones (the ground and the crowd each batch by themselves).
struct MaterialDescription {
    std::string name;
    Material::Shader shader = Material::Shader::Lit;
    Color color{1, 1, 1, 1};
    bool transparent = false;
    bool doubleSided = false;
    std::string texture;                  // a sprite name for "_BaseMap"
    std::map<std::string, float> floats;  // "FillAmount", ...
    void Serialize(FieldReader& f) {
        f("name", name)("shader", shader)("color", color)("transparent", transparent)("doubleSided", doubleSided)(
            "texture", texture)("floats", floats);
    }
    std::shared_ptr<Material> Build() const;
};

// Base of everything the renderer draws in the world. Every renderer is known from construction to
// destruction; inactive objects and disabled renderers are skipped when drawing.
class Renderer : public Component {
public:
    Renderer();
    Renderer(const Renderer& other);
    ~Renderer() override;

    std::shared_ptr<Material> sharedMaterial;
    // Scene files: the material, made (shared between equal descriptions) when the renderer wakes.
    std::optional<MaterialDescription> materialDescription;
    void Awake() override;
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
        bool operator<(const BatchKey& o) const {
            return mesh != o.mesh ? mesh < o.mesh : material < o.material;
        }
    };
    BatchKey batchKey() const;

    // Kept by the GL renderer. Still casters share a shadow map drawn again only when one of them
    // changes; a caster that moves again after standing still (a person, a car) is a mover for good and
    // (or one that keeps moving) is drawn into a second map every frame. A copy starts unknown.
    struct ShadowMotion {
        std::uint64_t version = ~std::uint64_t(0);
        double changedAt = 0, seenAt = 0;  // real time
        double movingFor = 0;
        bool settled = false, mover = false;
        ShadowMotion() = default;
        ShadowMotion(const ShadowMotion&) {}
        ShadowMotion& operator=(const ShadowMotion&) { return *this; }
    };
    ShadowMotion shadowMotion;

    // Scene files: the mesh, made (shared between equal descriptions) when the renderer wakes.
    PrimitiveShape primitive;
    void Awake() override;
    void Serialize(FieldReader& f) {
        f("primitive", primitive)("color", color)("castShadows", castShadows)(
            "receiveShadows", receiveShadows)("material", materialDescription);
    }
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
    std::string spriteName;  // scene files: the sprite by name ("icons/coin"), found when it wakes

    Vector2 worldSize() const;
    void Awake() override;
    void Serialize(FieldReader& f) {
        f("sprite", spriteName)("color", color)("billboard", billboard)("size", size)("flipX", flipX)(
            "flipY", flipY)("sortingOrder", sortingOrder)("material", materialDescription);
    }
};

// Text in the world, drawn with the UI font. `characterSize` is the world height of one line.
class TextMesh : public Renderer {
    ENGINE_COMPONENT(TextMesh)
public:
    enum class Anchor {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };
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

    void Serialize(FieldReader& f) {
        f("text", text)("characterSize", characterSize)("color", color)("anchor", anchor)(
            "alignment", alignment)("richText", richText)("bold", bold)("billboard", billboard)(
            "shadowColor", shadowColor)("sortingOrder", sortingOrder)("material", materialDescription);
    }
};
ENGINE_ENUM_NAMES(TextMesh::Anchor, {"UpperLeft", TextMesh::Anchor::UpperLeft},
                  {"UpperCenter", TextMesh::Anchor::UpperCenter},
                  {"UpperRight", TextMesh::Anchor::UpperRight}, {"MiddleLeft", TextMesh::Anchor::MiddleLeft},
                  {"MiddleCenter", TextMesh::Anchor::MiddleCenter},
                  {"MiddleRight", TextMesh::Anchor::MiddleRight}, {"LowerLeft", TextMesh::Anchor::LowerLeft},
                  {"LowerCenter", TextMesh::Anchor::LowerCenter},
                  {"LowerRight", TextMesh::Anchor::LowerRight})
ENGINE_ENUM_NAMES(TextMesh::Alignment, {"Left", TextMesh::Alignment::Left},
                  {"Center", TextMesh::Alignment::Center}, {"Right", TextMesh::Alignment::Right})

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

    void Serialize(FieldReader& f) {
        f("color", color)("intensity", intensity)("shadows", shadows)("shadowStrength", shadowStrength);
    }
};
ENGINE_ENUM_NAMES(Light::Shadows, {"None", Light::Shadows::None}, {"Soft", Light::Shadows::Soft})

// Makes Camera, Light, MeshRenderer, SpriteRenderer, TextMesh and SceneRenderSettings known to scene and
// prefab files.
void RegisterRenderComponents();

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

// A scene's own look: sets RenderSettings when it wakes, so a scene file carries its light and fog. Fields
// the file leaves out keep the look in force; the values stay after the scene is gone.
class SceneRenderSettings : public Component {
    ENGINE_COMPONENT(SceneRenderSettings)
public:
    Color ambientSkyColor = RenderSettings::ambientSkyColor;
    Color ambientGroundColor = RenderSettings::ambientGroundColor;
    float ambientIntensity = RenderSettings::ambientIntensity;
    bool fog = RenderSettings::fog;
    Color fogColor = RenderSettings::fogColor;
    float fogStart = RenderSettings::fogStart;
    float fogEnd = RenderSettings::fogEnd;
    float shadowDistance = RenderSettings::shadowDistance;

    void Awake() override;
    void Serialize(FieldReader& f) {
        f("ambientSkyColor", ambientSkyColor)("ambientGroundColor", ambientGroundColor)(
            "ambientIntensity", ambientIntensity)("fog", fog)("fogColor", fogColor)("fogStart", fogStart)(
            "fogEnd", fogEnd)("shadowDistance", shadowDistance);
    }
};

}  // namespace Engine
