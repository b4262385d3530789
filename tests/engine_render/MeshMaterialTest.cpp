#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/render/Renderers.h"

using namespace Engine;

namespace {
// Signed volume of a closed mesh: positive when every triangle winds outwards.
double SignedVolume(const Mesh& m) {
    double v = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        glm::dvec3 a = m.vertices[m.indices[i]], b = m.vertices[m.indices[i + 1]],
                   c = m.vertices[m.indices[i + 2]];
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}
}  // namespace

TEST(Mesh, PrimitivesAreClosedOutwardAndSized) {
    const double pi = 3.14159265358979;
    struct Case {
        const char* name;
        std::function<MeshPtr()> make;
        double volume, tolerance;
    };
    const Case cases[] = {
        {"box",
         [] {
             return Mesh::Box({2, 1, 3});
         },
         6.0, 1e-6},
        {"rounded box",
         [] {
             return Mesh::RoundedBox({2, 1, 3}, 0.2f, 4);
         },
         6.0 - 0.2 * 0.2 * (4 - pi) * 6 - 0.05, 0.1},
        {"cylinder", [] { return Mesh::Cylinder(0.5f, 2, 32); }, pi * 0.25 * 2, 0.02},
        {"cone", [] { return Mesh::Cone(0.5f, 3, 32); }, pi * 0.25 * 3 / 3, 0.02},
        {"sphere", [] { return Mesh::Sphere(1, 32); }, 4.0 / 3 * pi, 0.08},
        {"capsule", [] { return Mesh::Capsule(0.5f, 3, 32); }, pi * 0.25 * 2 + 4.0 / 3 * pi * 0.125, 0.04},
    };
    for (const auto& c : cases) {
        MeshPtr m = c.make();
        ASSERT_FALSE(m->indices.empty()) << c.name;
        EXPECT_EQ(m->normals.size(), m->vertices.size()) << c.name;
        EXPECT_EQ(m->colors.size(), m->vertices.size()) << c.name;
        EXPECT_NEAR(SignedVolume(*m), c.volume, c.volume * c.tolerance + 1e-6) << c.name;
        for (auto& n : m->normals) EXPECT_NEAR(glm::length(n), 1.f, 1e-4f) << c.name;
    }
    auto plane = Mesh::Plane(4, 2);
    EXPECT_EQ(plane->boundsMax(), Vector3(2, 0, 1));
    auto a = plane->indices;
    glm::vec3 n = glm::cross(plane->vertices[a[1]] - plane->vertices[a[0]],
                             plane->vertices[a[2]] - plane->vertices[a[0]]);
    EXPECT_GT(n.y, 0) << "the plane faces up";
}

TEST(Mesh, AppendMirroredKeepsOutwardWinding) {
    Mesh m;
    m.Append(*Mesh::Box(), glm::scale(Matrix4(1.f), Vector3(-1, 1, 1)), Colors::Red());
    EXPECT_NEAR(SignedVolume(m), 1.0, 1e-6);
    EXPECT_EQ(m.colors[0], Colors::Red());
}

TEST(Material, RendererCopiesTheSharedMaterialOnFirstUse) {
    Loop::ResetAll();
    auto shared = Material::Create(Material::Shader::Sprite, Colors::White(), "Bubble");
    auto* go = GameObject::Create("bubble");
    auto* a = go->AddComponent<SpriteRenderer>();
    auto* b = go->AddComponent<SpriteRenderer>();
    a->sharedMaterial = shared;
    b->sharedMaterial = shared;
    a->material().SetFloat("FillAmount", 0.25f);
    EXPECT_NE(a->sharedMaterial, shared);
    EXPECT_EQ(b->sharedMaterial, shared);
    EXPECT_FALSE(shared->HasProperty("FillAmount"));
    EXPECT_FLOAT_EQ(a->material().GetFloat("FillAmount"), 0.25f);
    EXPECT_NE(a->sharedMaterial->id(), shared->id()) << "a copy batches apart";

    auto atlas = std::make_shared<Texture>(64, 32);
    Sprite icon(atlas, Rect(32, 0, 32, 32));
    b->material().SetTexture("_BaseMap", icon);
    EXPECT_EQ(b->material().mainTexture(), atlas);
    EXPECT_EQ(b->material().GetTextureRect("_BaseMap"), Rect(0.5f, 0, 0.5f, 1));
    Loop::ResetAll();
}

TEST(Color, ParsesMarkupColours) {
    EXPECT_EQ(Colors::Parse("#FF8000"), Colors::Hex(0xFF8000));
    EXPECT_EQ(Colors::Parse("#ff800080"), Colors::Hex(0xFF800080, true));
    EXPECT_EQ(Colors::Parse("#F00"), Colors::Red());
    EXPECT_EQ(Colors::Parse("\"red\""), Colors::Red());
    EXPECT_EQ(Colors::Parse("#12345"), std::nullopt);
    EXPECT_EQ(Colors::Parse("nope"), std::nullopt);
    EXPECT_EQ(Colors::Parse(""), std::nullopt);
}

// The largest distance between a mesh's triangles (sampled densely) and a surface given by its signed
// distance.
namespace {
float LargestGap(const Mesh& m, const std::function<float(Vector3)>& distance) {
    float worst = 0;
    const int n = 8;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vector3 a = m.vertices[m.indices[t]], b = m.vertices[m.indices[t + 1]], c = m.vertices[m.indices[t + 2]];
        for (int i = 0; i <= n; ++i)
            for (int j = 0; i + j <= n; ++j)
                worst = std::max(worst, std::abs(distance((a * float(i) + b * float(j) + c * float(n - i - j)) / float(n))));
    }
    return worst;
}
}  // namespace

// Round shapes of scene files carry a chain of coarser copies for where they come out small: each level
// has fewer vertices, the same size and outward winding, and an error that grows down the chain and is
// its real gap to the round shape: never much less (it would show), nor much more (it would keep
// triangles nobody sees); a round level's faces may lie a little deeper than the edges of its outline.
// Shapes with nothing coarser keep none.
TEST(Mesh, RoundPrimitivesCarryAChainOfCoarserCopiesWithTheirErrors) {
    using Type = PrimitiveShape::Type;
    struct Case {
        Type type;
        Vector3 size;
        int segments;
        int levels;
    };
    const Case cases[] = {
        {Type::Sphere, {1, 1, 1}, 10, 3},     // 6, 4, the octahedron
        {Type::Capsule, {1, 2, 1}, 8, 3},     // 6, 4, with octahedral ends
        {Type::Cylinder, {1, 1, 1}, 16, 5},   // 12, 8, 6, 4, 3
        {Type::Cone, {1, 1, 1}, 5, 2},        // 4, 3
        {Type::RoundedBox, {2, 1, 1}, 12, 3}, // 2 and 1 segments a quarter, then a box
        {Type::RoundedBox, {2, 1, 1}, 4, 1},  // the box
        {Type::Sphere, {1, 1, 1}, 4, 1},      // the octahedron
        {Type::Cylinder, {1, 1, 1}, 3, 0},
        {Type::Box, {1, 1, 1}, 16, 0},
    };
    for (const Case& c : cases) {
        PrimitiveShape shape;
        shape.type = c.type;
        shape.size = c.size;
        shape.segments = c.segments;
        auto mesh = shape.Build();
        ASSERT_TRUE(mesh);
        SCOPED_TRACE(mesh->name + " " + std::to_string(c.segments));
        const float r = c.type == Type::RoundedBox ? shape.radius : c.size.x * 0.5f, hh = c.size.y * 0.5f;
        // Signed distance to the round shape, accurate near its surface.
        auto distance = [&](Vector3 p) -> float {
            const float radial = glm::length(Vector2(p.x, p.z));
            switch (c.type) {
                case Type::Sphere:
                    return glm::length(p) - r;
                case Type::Capsule:
                    return glm::length(p - Vector3(0, std::clamp(p.y, -(hh - r), hh - r), 0)) - r;
                case Type::Cylinder:
                    return std::max(radial - r, std::abs(p.y) - hh);
                case Type::Cone: {
                    const float slope = c.size.y / std::sqrt(c.size.y * c.size.y + r * r);
                    return std::max((radial - r * (hh - p.y) / c.size.y) * slope, -hh - p.y);
                }
                case Type::RoundedBox:
                    return glm::length(glm::max(glm::abs(p) - (c.size * 0.5f - Vector3(r)), Vector3(0))) - r;
                default:
                    return 0.f;
            }
        };
        int levels = 0;
        float error = 0;
        for (const Mesh* level = mesh.get(); level->lod; level = level->lod.get(), ++levels) {
            ASSERT_LT(levels, 8);
            EXPECT_LT(level->lod->vertices.size(), level->vertices.size());
            EXPECT_GT(level->lodError, error) << "coarser levels stand further off";
            error = level->lodError;
            EXPECT_LT(level->lodError, 0.3f * c.size.x);
            const float gap = LargestGap(*level->lod, distance);
            EXPECT_LE(gap, level->lodError * (c.type == Type::RoundedBox ? 1.02f : 1.2f) + 1e-5f) << "level " << levels + 1;
            EXPECT_GE(gap, level->lodError * 0.6f) << "level " << levels + 1;
            EXPECT_NEAR(level->lod->boundsMax().y, mesh->boundsMax().y, 1e-4f) << "same size";
            EXPECT_NEAR(level->lod->boundsMax().x, mesh->boundsMax().x, 1e-4f) << "same size";
            EXPECT_GT(SignedVolume(*level->lod), 0.0) << "winds outwards";
            if (c.type != Type::RoundedBox) {
                // The split gap bounds the real one for parts scaled unevenly: each sample's offset to the
                // round surface, stretched by the part's scale, stays within the split measure.
                EXPECT_GT(level->lodErrorAcross, 0.f);
                for (const Vector3 scale : {Vector3(0.17f, 0.5f, 0.17f), Vector3(1, 0.1f, 1), Vector3(0.3f, 0.3f, 0.6f)}) {
                    const float across = level->lodErrorAcross * std::max(scale.x, scale.z);
                    const float bound = std::sqrt(across * across + std::pow(level->lodErrorAlong * scale.y, 2.f));
                    const Mesh& lod = *level->lod;
                    float worst = 0;
                    for (size_t t = 0; t + 2 < lod.indices.size(); t += 3)
                        for (const Vector3 w : {Vector3(1, 1, 1) / 3.f, Vector3(0.5f, 0.5f, 0), Vector3(0.5f, 0, 0.5f), Vector3(0, 0.5f, 0.5f)}) {
                            const Vector3 p = lod.vertices[lod.indices[t]] * w.x + lod.vertices[lod.indices[t + 1]] * w.y +
                                              lod.vertices[lod.indices[t + 2]] * w.z;
                            const float e = 1e-3f, d = distance(p);
                            const Vector3 g(distance(p + Vector3(e, 0, 0)) - distance(p - Vector3(e, 0, 0)),
                                            distance(p + Vector3(0, e, 0)) - distance(p - Vector3(0, e, 0)),
                                            distance(p + Vector3(0, 0, e)) - distance(p - Vector3(0, 0, e)));
                            if (glm::length(g) > 1e-9f) worst = std::max(worst, glm::length(scale * glm::normalize(g) * d));
                        }
                    EXPECT_LE(worst, bound * 1.05f + 1e-5f) << "level " << levels + 1;
                }
            }
        }
        EXPECT_EQ(levels, c.levels);
    }
}
