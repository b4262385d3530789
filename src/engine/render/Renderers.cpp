#include "engine/render/Renderers.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace Engine {

namespace {
std::vector<Renderer*>& RendererList() {
    static std::vector<Renderer*> list;
    return list;
}
std::vector<Light*>& LightList() {
    static std::vector<Light*> list;
    return list;
}
}  // namespace

Renderer::Renderer() { RendererList().push_back(this); }
Renderer::Renderer(const Renderer& other) : Component(other), sharedMaterial(other.sharedMaterial) {
    // A clone shares the material again; its own copy is made on its first use.
    RendererList().push_back(this);
}
Renderer::~Renderer() {
    auto& l = RendererList();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}
const std::vector<Renderer*>& Renderer::Registry() { return RendererList(); }

Material& Renderer::material() {
    if (!privateMaterial_) {
        sharedMaterial = sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
        sharedMaterial->name += " (Instance)";
        privateMaterial_ = true;
    }
    return *sharedMaterial;
}

bool Renderer::isVisible() const { return gameObject() && !IsDestroying() && isActiveAndEnabled(); }

MeshRenderer::BatchKey MeshRenderer::batchKey() const {
    return {mesh ? mesh->id() : 0, sharedMaterial ? sharedMaterial->id() : 0};
}

Vector2 SpriteRenderer::worldSize() const {
    if (size.x > 0 && size.y > 0) return size;
    if (!sprite) return {1, 1};
    return sprite->size() / sprite->pixelsPerUnit();
}

Light::Light() { LightList().push_back(this); }
Light::Light(const Light& o)
    : Component(o), type(o.type), color(o.color), intensity(o.intensity), shadows(o.shadows),
      shadowStrength(o.shadowStrength) {
    LightList().push_back(this);
}
Light::~Light() {
    auto& l = LightList();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}
Light* Light::main() {
    for (Light* l : LightList())
        if (l->gameObject() && !l->IsDestroying() && l->isActiveAndEnabled() && l->type == Type::Directional) return l;
    return nullptr;
}

}  // namespace Engine
