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
        // Segments and rings: 10x6, 10x4, 6x4, 6x3, 5x3, 4x3, the octahedron 4x2, 3x2.
        {Type::Sphere, {1, 1, 1}, 10, 8},
        {Type::Sphere, {1, 1, 1}, 6, 6},      // 6x4, 6x3, 5x3, 4x3, 4x2, 3x2
        {Type::Sphere, {1, 1, 1}, 4, 3},      // 4x3, 4x2, 3x2
        {Type::Sphere, {1, 1, 1}, 16, 8},     // the eight coarsest of the lattice
        // 8x6, 8x4, 6x4, 6x3, 5x3, 4x3, 3x2: odd rings cross the straight part, and 4x2 would save nothing there.
        {Type::Capsule, {1, 2, 1}, 8, 7},
        {Type::Capsule, {1, 1, 1}, 8, 8},     // a person's unit capsule, scaled into an arm or a leg
        {Type::Cylinder, {1, 1, 1}, 16, 5},   // 12, 8, 6, 4, 3
        {Type::Cone, {1, 1, 1}, 5, 2},        // 4, 3
        {Type::RoundedBox, {2, 1, 1}, 12, 3}, // 2 and 1 segments a quarter, then a box
        {Type::RoundedBox, {2, 1, 1}, 4, 1},  // the box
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
            EXPECT_NEAR(level->lod->boundsMax().y, mesh->boundsMax().y, 1e-4f) << "same height";
            // Odd rings miss the equator: narrower, by no more than the level's error.
            EXPECT_LE(level->lod->boundsMax().x, mesh->boundsMax().x + 1e-4f);
            EXPECT_GE(level->lod->boundsMax().x, mesh->boundsMax().x - level->lodError - 1e-4f) << "same size";
            EXPECT_GT(SignedVolume(*level->lod), 0.0) << "winds outwards";
            if (c.type != Type::RoundedBox) {
                // The split gap bounds the real one for parts scaled unevenly: each sample's offset to the
                // round surface, stretched by the part's scale, stays within the split measure.
                EXPECT_GT(level->lodErrorAcross, 0.f);
                for (const Vector3 scale : {Vector3(0.17f, 0.5f, 0.17f), Vector3(0.13f, 0.48f, 0.13f), Vector3(1, 0.1f, 1),
                                            Vector3(0.3f, 0.3f, 0.6f), Vector3(0.37f, 0.26f, 0.37f)}) {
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

// A person's parts are unit spheres and capsules scaled into a head, an arm, a leg or hair. Walking down
// the chain as the renderer does (while the next level's gap, stretched by the part's scale, stays within
// the budget), small parts end on few triangles: fewer rings first, then fewer segments, which a thin part
// hardly sees across its width.
TEST(Mesh, ScaledRoundPartsStepDownTheLatticeWithinTheirBudget) {
    using Type = PrimitiveShape::Type;
    struct Case {
        const char* part;
        Type type;
        int segments;
        Vector3 scale;
        float budget;  // world units a level may stand off
        size_t triangles;  // of the level it ends on
    };
    const Case cases[] = {
        // With rings falling together with segments these were 60, 24, 24, 8, 180, 60, 180.
        {"leg, near", Type::Capsule, 8, {0.17f, 0.5f, 0.17f}, 0.03f, 36},     // 6x4
        {"leg, far", Type::Capsule, 8, {0.17f, 0.5f, 0.17f}, 0.05f, 20},      // 5x3
        {"arm, far", Type::Capsule, 8, {0.13f, 0.48f, 0.13f}, 0.05f, 20},     // 5x3
        {"arm, a speck", Type::Capsule, 8, {0.13f, 0.48f, 0.13f}, 0.1f, 6},   // 3x2
        {"head, near", Type::Sphere, 10, {0.34f, 0.36f, 0.34f}, 0.015f, 100}, // 10x6
        {"head, far", Type::Sphere, 10, {0.34f, 0.36f, 0.34f}, 0.045f, 36},   // 6x4
        {"flat hair", Type::Sphere, 10, {0.37f, 0.26f, 0.37f}, 0.02f, 100},   // 10x6
        {"whole, close", Type::Sphere, 10, {1, 1, 1}, 0.01f, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        PrimitiveShape shape;
        shape.type = c.type;
        shape.segments = c.segments;
        auto mesh = shape.Build();
        ASSERT_TRUE(mesh);
        const Mesh* level = mesh.get();
        while (level->lod) {
            const float across = level->lodErrorAcross * std::max(c.scale.x, c.scale.z);
            const float along = level->lodErrorAlong * c.scale.y;
            const float iso = level->lodError * std::max({c.scale.x, c.scale.y, c.scale.z});
            if (std::min(iso, std::sqrt(across * across + along * along)) >= c.budget) break;
            level = level->lod.get();
        }
        EXPECT_EQ(level->indices.size() / 3, c.triangles);
    }
}

// A person's head (10 segments), hands and eyes (6) and limbs (unit capsules, which are spheres) end on
// the same coarse meshes, so at one level they are one batch; a longer capsule and another colour keep
// their own.
TEST(Mesh, RoundShapesShareTheirCoarseEnds) {
    using Type = PrimitiveShape::Type;
    auto build = [](Type type, int segments, Vector3 size = {1, 1, 1}, Color color = Colors::White()) {
        PrimitiveShape shape;
        shape.type = type;
        shape.segments = segments;
        shape.size = size;
        shape.vertexColor = color;
        return shape.Build();
    };
    auto levels = [](const MeshPtr& m) {
        std::vector<const Mesh*> out;
        for (const Mesh* l = m.get(); l; l = l->lod.get()) out.push_back(l);
        return out;
    };
    const auto head = build(Type::Sphere, 10), eye = build(Type::Sphere, 6), limb = build(Type::Capsule, 8);
    const auto trunk = build(Type::Capsule, 8, {1, 2, 1}), red = build(Type::Sphere, 6, {1, 1, 1}, Colors::Red());
    const auto h = levels(head), e = levels(eye), l = levels(limb), t = levels(trunk), r = levels(red);
    ASSERT_EQ(h.size(), 9u);
    ASSERT_EQ(e.size(), 7u);
    ASSERT_EQ(l.size(), 9u);
    for (size_t i = 1; i <= 6; ++i) {
        EXPECT_EQ(h[h.size() - i], e[e.size() - i]) << i;
        EXPECT_EQ(h[h.size() - i], l[l.size() - i]) << i;
        EXPECT_NE(h[h.size() - i], r[r.size() - i]) << i;
    }
    for (const Mesh* level : t) EXPECT_EQ(std::find(h.begin(), h.end(), level), h.end());
    EXPECT_NE(h[0], e[0]);
    EXPECT_EQ(h[0]->indices.size(), 540u) << "the full mesh keeps its rings";
}
