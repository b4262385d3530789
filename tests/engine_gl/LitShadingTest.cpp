#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/gl/Renderer.h"
#include "engine/platform/Desktop.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "support/TestWindow.h"

using namespace Engine;

namespace {

// Small upright things are shaded per vertex (shadow tap and fog at the corners), large and flat ones per
// pixel; both must take the shadow of a slab over them and the fog far away.
class LitShading : public TestSupport::WindowTest {
protected:
    LitShading() : WindowTest("gl-lit") {}
    void SetUp() override {
        saved_ = {RenderSettings::fog, RenderSettings::fogStart, RenderSettings::fogEnd};
        WindowTest::SetUp();
        if (!open_) return;
        lit_ = Material::Create(Material::Shader::Lit, Colors::White(), "Lit");
        auto* sun = GameObject::Create("Sun");
        sun->transform().SetRotation(LookRotation({0, -1, 0.001f}, {0, 0, 1}));
        sun->AddComponent<Light>()->shadowStrength = 0.8f;
        auto* camGo = GameObject::Create("Camera");
        camGo->transform().SetPosition({0, 14, -14});
        camGo->transform().LookAt({0, 0, 0});
        camera_ = camGo->AddComponent<Camera>();
        camera_->clearFlags = Camera::ClearFlags::Color;
        camera_->backgroundColor = Colors::Hex(0x000000);
    }
    void TearDown() override {
        RenderSettings::fog = saved_.fog;
        RenderSettings::fogStart = saved_.start;
        RenderSettings::fogEnd = saved_.end;
        WindowTest::TearDown();
    }
    MeshRenderer* Add(const char* name, Vector3 at, Vector3 size) {
        auto* go = GameObject::Create(name);
        go->transform().SetPosition(at);
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->mesh = Mesh::Box(size);
        mr->sharedMaterial = lit_;
        return mr;
    }
    // Mean brightness of the top face of a box whose top is at `top`.
    float TopOf(Vector3 top) {
        Vector3 s = camera_->WorldToScreenPoint(top);
        int w = Desktop::drawableWidth(), h = Desktop::drawableHeight();
        std::vector<std::uint8_t> rgba;
        Desktop::renderer()->Render(w, h);
        EXPECT_TRUE(Desktop::renderer()->ReadPixels(w, h, rgba));
        float sum = 0;
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                size_t i = (size_t(int(s.y) + dy) * size_t(w) + size_t(int(s.x) + dx)) * 4;
                sum += (rgba[i] + rgba[i + 1] + rgba[i + 2]) / (3.f * 255.f);
                ++n;
            }
        return sum / float(n);
    }

    struct Fog {
        bool fog;
        float start, end;
    } saved_{};
    std::shared_ptr<Material> lit_;
    Camera* camera_ = nullptr;
};

}  // namespace

TEST_F(LitShading, SmallAndLargeThingsTakeShadowsAndFog) {
    if (!open_) GTEST_SKIP() << "No GL context can be created on this machine (no GL driver)";
    RenderSettings::fog = false;
    Add("Slab", {0, 4, 0}, {8, 0.3f, 3});  // its shadow falls on z in -1.5..1.5 (sun straight down)
    struct Case {
        const char* what;
        Vector3 size;
        bool withLarge;
    };
    const Case cases[] = {{"a small upright box (per vertex)", {0.6f, 1.2f, 0.6f}, false},
                          {"a large flat plate (per pixel)", {3.5f, 0.2f, 3.5f}, false},
                          {"small boxes sharing their mesh with a large plate", {0.6f, 1.2f, 0.6f}, true}};
    for (const Case& c : cases) {
        MeshRenderer* shaded = Add("Shaded", {-2, c.size.y / 2, 0}, c.size);
        MeshRenderer* open = Add("Open", {-2, c.size.y / 2, -6}, c.size);
        MeshRenderer* plate = nullptr;
        if (c.withLarge) {
            // One mesh, scaled: the small and the large instances land in one batch.
            plate = Add("Plate", {2, 0.1f, -6}, c.size);
            plate->transform().SetLocalScale({3.5f / c.size.x, 0.2f / c.size.y, 3.5f / c.size.z});
            plate->mesh = shaded->mesh;
            open->mesh = shaded->mesh;
        }
        Desktop::RunFrames(90);  // still: drawn into the still casters' map
        const float inShade = TopOf({-2, c.size.y, 0}), inSun = TopOf({-2, c.size.y, -6});
        EXPECT_LT(inShade, 0.8f * inSun) << c.what;
        EXPECT_GT(inShade, 0.05f) << c.what << ": shade keeps the ambient light";
        if (plate) {
            EXPECT_NEAR(TopOf({2, 0.2f, -6}), inSun, 0.1f) << c.what << ": the plate is drawn and lit";
        }
        // Fog all the way: both tops turn to the fog's colour.
        RenderSettings::fog = true;
        RenderSettings::fogStart = 0.f;
        RenderSettings::fogEnd = 1.f;
        const Color fog = RenderSettings::fogColor;
        const float fogBrightness = (fog.r + fog.g + fog.b) / 3.f;
        EXPECT_NEAR(TopOf({-2, c.size.y, 0}), fogBrightness, 0.02f) << c.what;
        EXPECT_NEAR(TopOf({-2, c.size.y, -6}), fogBrightness, 0.02f) << c.what;
        RenderSettings::fog = false;
        GameObject::Destroy(shaded->gameObject());
        GameObject::Destroy(open->gameObject());
        if (plate) GameObject::Destroy(plate->gameObject());
        Desktop::RunFrames(2);
    }
}

// One mesh scaled into a ground, a road on it, a wall and a small box: one batch, drawn in parts (the
// small box per vertex, the wall, then the flat ones from the highest down). Each keeps its place and
// colour in the picture.
TEST_F(LitShading, AGroundARoadAWallAndABoxFromOneMeshAllShow) {
    if (!open_) GTEST_SKIP() << "No GL context can be created on this machine (no GL driver)";
    RenderSettings::fog = false;
    std::shared_ptr<Mesh> mesh = Mesh::Box({1, 1, 1});
    struct Part {
        const char* what;
        Vector3 center, size;
        Color color;
        Vector3 seenAt;  // a point of its top, or of its face to the camera
        int channel;     // the colour's strongest channel there
    };
    const Part parts[] = {
        {"the ground", {0, -0.05f, 0}, {40, 0.1f, 40}, {0, 1, 0, 1}, {-5, 0, -5}, 1},
        {"a road on the ground", {0, 0.02f, -3}, {30, 0.04f, 2}, {1, 0, 0, 1}, {5, 0.04f, -3}, 0},
        {"a wall on the ground", {0, 1.5f, 4}, {8, 3, 0.4f}, {0, 0, 1, 1}, {0, 2.5f, 3.8f}, 2},
        {"a small box on the road", {-2, 0.34f, -3}, {0.6f, 0.6f, 0.6f}, {1, 1, 0, 1}, {-2, 0.64f, -3}, -1},
    };
    std::vector<GameObject*> made;
    for (const Part& p : parts) {
        MeshRenderer* mr = Add(p.what, p.center, {1, 1, 1});
        mr->mesh = mesh;
        mr->color = p.color;
        mr->transform().SetLocalScale(p.size);
        made.push_back(mr->gameObject());
    }
    Desktop::RunFrames(3);
    const int w = Desktop::drawableWidth(), h = Desktop::drawableHeight();
    std::vector<std::uint8_t> rgba;
    Desktop::renderer()->Render(w, h);
    ASSERT_TRUE(Desktop::renderer()->ReadPixels(w, h, rgba));
    for (const Part& p : parts) {
        const Vector3 s = camera_->WorldToScreenPoint(p.seenAt);
        const size_t i = (size_t(s.y) * size_t(w) + size_t(s.x)) * 4;
        const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
        if (p.channel < 0) {  // yellow: red and green, no blue
            EXPECT_GT(std::min(r, g), 2 * b + 20) << p.what << " " << r << "," << g << "," << b;
            continue;
        }
        const int c[3] = {r, g, b};
        for (int k = 0; k < 3; ++k)
            if (k != p.channel) {
                EXPECT_GT(c[p.channel], 2 * c[k] + 20) << p.what << " " << r << "," << g << "," << b;
            }
    }
    for (GameObject* go : made) GameObject::Destroy(go);
    Desktop::RunFrames(2);
}
