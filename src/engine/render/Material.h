#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/render/Color.h"
#include "engine/render/Texture.h"

namespace Engine {

// A shader and its named properties. Well-known names: texture "_BaseMap" (with its region in 0..1, so an
// icon of an atlas can be set), colour "_BaseColor" (also `color`), float "FillAmount" (0..1, radial fill of
// sprites), float "_Smoothness".
class Material {
public:
    enum class Shader {
        Lit,     // vertex colours, soft directional light, shadows
        Unlit,   // vertex colours times colour
        Sprite,  // textured, alpha blended, unlit
    };

    explicit Material(Shader shader = Shader::Lit, std::string name = "Material");
    Material(const Material& other);
    Material& operator=(const Material& other);

    static std::shared_ptr<Material> Create(Shader shader = Shader::Lit, const Color& color = Colors::White(),
                                            std::string name = "Material");

    std::string name;
    Shader shader;
    // Drawn after the opaque ones, back to front, blended.
    bool transparent = false;
    bool doubleSided = false;

    Color color() const { return GetColor("_BaseColor", Colors::White()); }
    void SetColor(const Color& c) { SetColor("_BaseColor", c); }

    void SetFloat(const std::string& property, float value);
    float GetFloat(const std::string& property, float fallback = 0) const;
    void SetColor(const std::string& property, const Color& value);
    Color GetColor(const std::string& property, const Color& fallback = Colors::White()) const;
    void SetTexture(const std::string& property, TexturePtr texture, Rect uv = {0, 0, 1, 1});
    // The sprite's texture and its region.
    void SetTexture(const std::string& property, const Sprite& sprite);
    TexturePtr GetTexture(const std::string& property) const;
    Rect GetTextureRect(const std::string& property) const;
    bool HasProperty(const std::string& property) const;

    TexturePtr mainTexture() const { return GetTexture("_BaseMap"); }

    // Unique per material object (copies get their own), for batching.
    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }

private:
    struct TextureSlot {
        TexturePtr texture;
        Rect uv{0, 0, 1, 1};
    };
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
    std::map<std::string, TextureSlot> textures_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace Engine
