/*
 * Holds a shader choice with named floats, colours and textures, each kind in its own map. The
 * setters store a value and raise version_, while the getters hand back a fallback for a missing
 * name. With the id taken at construction, the version lets a reader tell whether the values it
 * saw earlier are still current.
 */
#include "engine/render/Material.h"

#include <atomic>

namespace Engine {

namespace {
std::uint64_t NextMaterialId() {
    // Atomic, so materials made on different threads get different ids; counting starts at 1.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
}  // namespace

Material::Material(Shader s, std::string n) : name(std::move(n)), shader(s), id_(NextMaterialId()) {}

// A copy takes a fresh id because the two can change separately from here on.
Material::Material(const Material& o)
    : name(o.name),
      shader(o.shader),
      transparent(o.transparent),
      doubleSided(o.doubleSided),
      floats_(o.floats_),
      colors_(o.colors_),
      textures_(o.textures_),
      id_(NextMaterialId()) {}

Material& Material::operator=(const Material& o) {
    if (this == &o) return *this;
    name = o.name;
    shader = o.shader;
    transparent = o.transparent;
    doubleSided = o.doubleSided;
    floats_ = o.floats_;
    colors_ = o.colors_;
    textures_ = o.textures_;
    // Assignment keeps id_, so the raised version is what marks the new contents. Assigning to
    // itself returns earlier and leaves it alone.
    ++version_;
    return *this;
}

std::shared_ptr<Material> Material::Create(Shader shader, const Color& color, std::string name) {
    auto m = std::make_shared<Material>(shader, std::move(name));
    m->SetColor(color);
    if (shader == Shader::Sprite) m->transparent = true;
    return m;
}

void Material::SetFloat(const std::string& p, float v) {
    floats_[p] = v;
    ++version_;
}
float Material::GetFloat(const std::string& p, float fallback) const {
    // find rather than [], so reading a missing name adds no entry.
    auto it = floats_.find(p);
    return it == floats_.end() ? fallback : it->second;
}
void Material::SetColor(const std::string& p, const Color& v) {
    colors_[p] = v;
    ++version_;
}
Color Material::GetColor(const std::string& p, const Color& fallback) const {
    auto it = colors_.find(p);
    return it == colors_.end() ? fallback : it->second;
}
void Material::SetTexture(const std::string& p, TexturePtr t, Rect uv) {
    textures_[p] = TextureSlot{std::move(t), uv};
    ++version_;
}
void Material::SetTexture(const std::string& p, const Sprite& s) {
    SetTexture(p, s.texture(), s.uvRect());
}
TexturePtr Material::GetTexture(const std::string& p) const {
    auto it = textures_.find(p);
    return it == textures_.end() ? nullptr : it->second.texture;
}
Rect Material::GetTextureRect(const std::string& p) const {
    auto it = textures_.find(p);
    return it == textures_.end() ? Rect{0, 0, 1, 1} : it->second.uv;
}
bool Material::HasProperty(const std::string& p) const {
    // The maps are separate, so one name can exist as several kinds at once.
    return floats_.count(p) || colors_.count(p) || textures_.count(p);
}

}  // namespace Engine
