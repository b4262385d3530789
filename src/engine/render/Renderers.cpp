#include "engine/render/Renderers.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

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

Renderer::Renderer() {
    RendererList().push_back(this);
}
Renderer::Renderer(const Renderer& other) : Component(other), sharedMaterial(other.sharedMaterial) {
    // A clone shares the material again; its own copy is made on its first use.
    RendererList().push_back(this);
}
Renderer::~Renderer() {
    auto& l = RendererList();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}
const std::vector<Renderer*>& Renderer::Registry() {
    return RendererList();
}

Material& Renderer::material() {
    if (!privateMaterial_) {
        sharedMaterial =
            sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
        sharedMaterial->name += " (Instance)";
        privateMaterial_ = true;
    }
    return *sharedMaterial;
}

bool Renderer::isVisible() const {
    return gameObject() && !IsDestroying() && isActiveAndEnabled();
}

MeshRenderer::BatchKey MeshRenderer::batchKey() const {
    return {mesh ? mesh->id() : 0, sharedMaterial ? sharedMaterial->id() : 0};
}

Vector2 SpriteRenderer::worldSize() const {
    if (size.x > 0 && size.y > 0) return size;
    if (!sprite) return {1, 1};
    return sprite->size() / sprite->pixelsPerUnit();
}

Light::Light() {
    LightList().push_back(this);
}
Light::Light(const Light& o)
    : Component(o),
      type(o.type),
      color(o.color),
      intensity(o.intensity),
      shadows(o.shadows),
      shadowStrength(o.shadowStrength) {
    LightList().push_back(this);
}
Light::~Light() {
    auto& l = LightList();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}
Light* Light::main() {
    for (Light* l : LightList())
        if (l->gameObject() && !l->IsDestroying() && l->isActiveAndEnabled() && l->type == Type::Directional)
            return l;
    return nullptr;
}

}  // namespace Engine

#include <functional>
#include <map>

#include "engine/render/Camera.h"
#include "engine/render/Sprites.h"
#include "engine/resources/ComponentRegistry.h"

namespace Engine {

namespace {
// The largest distance between a mesh's triangles, sampled on a grid of each, and a surface given by
// its signed distance.
float LargestGap(const Mesh& m, const std::function<float(const Vector3&)>& distance) {
    float worst = 0;
    constexpr int n = 6;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vector3 a = m.vertices[m.indices[t]], b = m.vertices[m.indices[t + 1]], c = m.vertices[m.indices[t + 2]];
        for (int i = 0; i <= n; ++i)
            for (int j = 0; i + j <= n; ++j)
                worst = std::max(worst, std::abs(distance((a * float(i) + b * float(j) + c * float(n - i - j)) / float(n))));
    }
    return worst;
}

// The largest gap between a mesh's triangles and a surface given by its signed distance, split into its
// part across Y (in XZ) and along Y: each sample's offset to the surface is its distance along the
// surface's normal there.
Vector2 LargestGapAcrossAlong(const Mesh& m, const std::function<float(const Vector3&)>& distance, float eps) {
    Vector2 worst(0);
    constexpr int n = 6;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vector3 a = m.vertices[m.indices[t]], b = m.vertices[m.indices[t + 1]], c = m.vertices[m.indices[t + 2]];
        for (int i = 0; i <= n; ++i)
            for (int j = 0; i + j <= n; ++j) {
                const Vector3 p = (a * float(i) + b * float(j) + c * float(n - i - j)) / float(n);
                const float d = distance(p);
                Vector3 g(distance(p + Vector3(eps, 0, 0)) - distance(p - Vector3(eps, 0, 0)),
                          distance(p + Vector3(0, eps, 0)) - distance(p - Vector3(0, eps, 0)),
                          distance(p + Vector3(0, 0, eps)) - distance(p - Vector3(0, 0, eps)));
                const float len = glm::length(g);
                const Vector3 offset = len > 1e-12f ? g * (std::abs(d) / len) : Vector3(std::abs(d));
                worst = glm::max(worst, Vector2(glm::length(Vector2(offset.x, offset.z)), std::abs(offset.y)));
            }
    }
    return worst;
}

// A fan whose rim fades to clear.
std::shared_ptr<Mesh> Disc(float radius, int segments, Color middle) {
    auto m = std::make_shared<Mesh>();
    m->vertices.push_back({0, 0, 0});
    m->colors.push_back(middle);
    for (int k = 0; k < segments; ++k) {
        float a = float(k) / float(segments) * glm::two_pi<float>();
        m->vertices.push_back({std::cos(a) * radius, 0, std::sin(a) * radius});
        m->colors.push_back({middle.r, middle.g, middle.b, 0});
    }
    for (int k = 0; k < segments; ++k)
        m->indices.insert(m->indices.end(),
                          {0u, 1u + std::uint32_t(k), 1u + std::uint32_t((k + 1) % segments)});
    m->normals.assign(m->vertices.size(), Vector3(0, 1, 0));
    m->name = "Disc";
    m->Finish();
    return m;
}
}  // namespace

std::shared_ptr<Mesh> PrimitiveShape::Build() const {
    static std::map<std::string, std::weak_ptr<Mesh>> cache;
    if (type == Type::None) return nullptr;
    Vector3 s = glm::max(size, Vector3(1e-4f));
    int seg = std::clamp(segments, 3, 64);
    std::string key = std::to_string(int(type)) + ":" + std::to_string(s.x) + "," + std::to_string(s.y) +
                      "," + std::to_string(s.z) + ":" + std::to_string(radius) + ":" + std::to_string(seg) +
                      ":" + std::to_string(Colors::ToRGBA8(vertexColor)) + ":" +
                      std::to_string(lodSegments) + ":" + std::to_string(lodDistance);
    if (auto m = cache[key].lock()) return m;
    std::shared_ptr<Mesh> m;
    switch (type) {
        case Type::Box:
            m = Mesh::Box(s, vertexColor);
            break;
        case Type::RoundedBox:
            m = Mesh::RoundedBox(s, radius, std::clamp(seg / 4, 1, 6), vertexColor);
            break;
        case Type::Cylinder:
            m = Mesh::Cylinder(s.x * 0.5f, s.y, seg, vertexColor);
            break;
        case Type::Cone:
            m = Mesh::Cone(s.x * 0.5f, s.y, seg, vertexColor);
            break;
        case Type::Capsule:
            m = Mesh::Capsule(s.x * 0.5f, s.y, seg, vertexColor);
            break;
        case Type::Sphere:
            m = Mesh::Sphere(s.x * 0.5f, seg, vertexColor);
            break;
        case Type::Plane:
            m = Mesh::Plane(s.x, s.z, vertexColor);
            break;
        case Type::Quad:
            m = Mesh::Quad(s.x, s.y, vertexColor);
            break;
        case Type::Disc:
            m = Disc(s.x * 0.5f, seg, vertexColor);
            break;
        case Type::None:
            break;
    }
    // Round shapes get coarser copies, each the lod of the one before, for where they come out small on
    // the screen; a level's error is the largest gap between its outline and the round one
    // (r (1 - cos(pi / n))), so each step's error bounds the gap to the finer level too.
    auto gap = [](float r, int n) { return r * (1.f - std::cos(glm::pi<float>() / float(n))); };
    Mesh* level = m.get();
    auto chain = [&](std::shared_ptr<Mesh> coarse, float error) {
        level->lod = coarse;
        level->lodError = error;
        level = coarse.get();
    };
    if (m && (type == Type::Cylinder || type == Type::Cone || type == Type::Capsule || type == Type::Sphere)) {
        const float r = s.x * 0.5f, hh = s.y * 0.5f;
        // Parts are mostly unit shapes scaled unevenly: each level also keeps its gap split across and
        // along Y, measured against the round shape's signed distance.
        auto distance = [&](const Vector3& p) -> float {
            const float radial = glm::length(Vector2(p.x, p.z));
            if (type == Type::Sphere) return glm::length(p) - r;
            if (type == Type::Capsule) {
                const float straight = std::max(hh - r, 0.f);
                return glm::length(p - Vector3(0, std::clamp(p.y, -straight, straight), 0)) - r;
            }
            if (type == Type::Cylinder) return std::max(radial - r, std::abs(p.y) - hh);
            const float slope = s.y / std::sqrt(s.y * s.y + r * r);
            return std::max((radial - r * (hh - p.y) / s.y) * slope, -hh - p.y);
        };
        auto split = [&](Mesh& finer) {
            const Vector2 gap = LargestGapAcrossAlong(*finer.lod, distance, 1e-3f * r);
            finer.lodErrorAcross = gap.x;
            finer.lodErrorAlong = gap.y;
        };
        // Each level has at most three quarters of the segments of the one before, down to four; or the
        // one coarse copy a file asks for.
        auto coarser = [&](int n) {
            if (lodSegments > 0) return n == seg ? std::clamp(lodSegments, 3, 64) : n;
            for (int k : {48, 32, 24, 16, 12, 8, 6})
                if (4 * k <= 3 * n) return k;
            return 4;
        };
        auto make = [&](int n, int rings) {
            if (type == Type::Cylinder) return Mesh::Cylinder(r, s.y, n, vertexColor);
            if (type == Type::Cone) return Mesh::Cone(r, s.y, n, vertexColor);
            if (type == Type::Capsule) return Mesh::Capsule(r, s.y, n, vertexColor, rings);
            return Mesh::Sphere(r, n, vertexColor, rings);
        };
        const bool lattice = (type == Type::Capsule || type == Type::Sphere) && lodSegments == 0;
        if (lattice) {
            // A lattice of segments around and rings from pole to pole, walked so that each level stands
            // further off than the one before both across and along the axis. The default rings are twice
            // as fine as the segments: first fewer rings, down to four; then fewer segments with those
            // four, which costs a long thin part (an arm, a leg) nothing along its length; then three
            // rings and fewer segments again; last two rings, an octahedron and a three-sided double
            // pyramid for specks. Each level's error is measured from its triangles.
            std::vector<std::pair<int, int>> path;
            const int rings = std::max(2, seg / 2) * 2;
            for (int R = rings - 2; R > 4; R -= 2) path.push_back({seg, R});
            if (rings > 4) path.push_back({seg, 4});
            for (int k = coarser(seg); k >= 6; k = coarser(k)) path.push_back({k, 4});
            for (auto [k, R] : {std::pair{6, 3}, {5, 3}, {4, 3}, {4, 2}, {3, 2}})
                if (k < seg || (k == seg && R < rings)) path.push_back({k, R});
            // A capsule's straight part keeps a band that a sphere would not need: a level that saves no
            // vertices goes.
            std::vector<std::pair<std::pair<int, int>, std::shared_ptr<Mesh>>> levels;
            for (auto [k, R] : path) {
                auto coarse = make(k, R);
                if (coarse->vertices.size() < (levels.empty() ? m : levels.back().second)->vertices.size())
                    levels.push_back({{k, R}, std::move(coarse)});
            }
            // The renderer steps down at most eight levels: past that, the finest coarse ones go.
            while (levels.size() > 8) levels.erase(levels.begin());
            // Chains of one shape share their coarse ends (a capsule no longer than wide is a sphere), so
            // small heads, hands and limbs at one level are one batch.
            static std::map<std::string, std::weak_ptr<Mesh>> tails;
            const float straight = type == Type::Capsule ? std::max(hh - r, 0.f) : 0.f;
            std::string tail = std::to_string(r) + ":" + std::to_string(straight) + ":" +
                               std::to_string(Colors::ToRGBA8(vertexColor));
            std::vector<std::string> keys(levels.size());
            for (size_t i = levels.size(); i-- > 0;)
                keys[i] = tail += ":" + std::to_string(levels[i].first.first) + "x" + std::to_string(levels[i].first.second);
            for (size_t i = 0; i < levels.size(); ++i) {
                Mesh* finer = level;
                std::shared_ptr<Mesh> shared = tails[keys[i]].lock();
                const bool known = shared != nullptr;
                if (!known) tails[keys[i]] = shared = levels[i].second;
                chain(shared, LargestGap(*shared, distance));
                split(*finer);
                if (known) break;
            }
        }
        int n = seg;
        for (int next = coarser(seg); !lattice && next < n; n = next, next = coarser(n)) {
            Mesh* finer = level;
            chain(make(next, 0), gap(r, next));
            split(*finer);
        }
        // Below four segments, for specks of a few pixels (buttons, far goods): a three-sided prism or pyramid.
        if (lodSegments == 0 && n == 4 && !lattice) {
            Mesh* finer = level;
            chain(make(3, 0), gap(r, 3));
            split(*finer);
        }
    }
    if (m && type == Type::RoundedBox) {
        // Coarser roundings down to the plain box, each level's error measured: the corners' patches
        // stand further off than the edges' quarter circles.
        const float r = std::clamp(radius, 0.f, std::min({s.x, s.y, s.z}) * 0.5f);
        const Vector3 inner = s * 0.5f - Vector3(r);
        auto distance = [&](const Vector3& p) { return glm::length(glm::max(glm::abs(p) - inner, Vector3(0))) - r; };
        if (r > 0)
            for (int q = std::clamp(seg / 4, 1, 6) - 1; q >= 0; --q) {
                auto coarse = q > 0 ? Mesh::RoundedBox(s, radius, q, vertexColor) : Mesh::Box(s, vertexColor);
                chain(coarse, LargestGap(*coarse, distance));
            }
    }
    if (m && m->lod && lodDistance > 0) {
        m->lodDistance = lodDistance;
        m->lodError = 0;
        m->lodErrorAcross = m->lodErrorAlong = 0;
    }
    cache[key] = m;
    return m;
}

std::shared_ptr<Material> MaterialDescription::Build() const {
    static std::map<std::string, std::weak_ptr<Material>> cache;
    std::string key = name + ":" + std::to_string(int(shader)) + ":" + std::to_string(Colors::ToRGBA8(color)) + ":" +
                      (transparent ? "t" : "o") + (doubleSided ? "2" : "1") + ":" + texture;
    for (auto& [name, value] : floats) key += ":" + name + "=" + std::to_string(value);
    if (auto m = cache[key].lock()) return m;
    auto m = Material::Create(shader, color, name.empty() ? "Material " + key : name);
    m->transparent = transparent || shader == Material::Shader::Sprite;
    m->doubleSided = doubleSided;
    for (auto& [name, value] : floats) m->SetFloat(name, value);
    if (!texture.empty()) {
        if (auto sprite = Sprites::Find(texture))
            m->SetTexture("_BaseMap", *sprite);
        else
            Debug::LogWarning("Sprite not found for a material: " + texture);
    }
    cache[key] = m;
    return m;
}

void Renderer::Awake() {
    if (!sharedMaterial && materialDescription) sharedMaterial = materialDescription->Build();
}

void MeshRenderer::Awake() {
    Renderer::Awake();
    if (!mesh) mesh = primitive.Build();
    if (!sharedMaterial) {
        static std::shared_ptr<Material> fallback =
            Material::Create(Material::Shader::Lit, Colors::White(), "Default");
        sharedMaterial = fallback;
    }
}

void SpriteRenderer::Awake() {
    Renderer::Awake();
    if (!sprite && !spriteName.empty()) {
        sprite = Sprites::Find(spriteName);
        if (!sprite) Debug::LogWarning("Sprite not found: " + spriteName);
    }
}

void RegisterRenderComponents() {
    ComponentRegistry::Register<Camera>();
    ComponentRegistry::Register<Light>();
    ComponentRegistry::Register<MeshRenderer>();
    ComponentRegistry::Register<SpriteRenderer>();
    ComponentRegistry::Register<TextMesh>();
    ComponentRegistry::Register<SceneRenderSettings>();
}

void SceneRenderSettings::Awake() {
    RenderSettings::ambientSkyColor = ambientSkyColor;
    RenderSettings::ambientGroundColor = ambientGroundColor;
    RenderSettings::ambientIntensity = ambientIntensity;
    RenderSettings::fog = fog;
    RenderSettings::fogColor = fogColor;
    RenderSettings::fogStart = fogStart;
    RenderSettings::fogEnd = fogEnd;
    RenderSettings::shadowDistance = shadowDistance;
}

}  // namespace Engine
