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

// A slab floating over a grey ground under a sun from straight above, seen at an angle: its shadow is the
// dark patch on the ground below it. Still casters live in a map drawn once; these pin that the map follows
// what the casters do.
class ShadowMap : public TestSupport::WindowTest {
protected:
    ShadowMap() : WindowTest("gl-shadow") {}
    void SetUp() override {
        WindowTest::SetUp();
        if (!open_) return;
        auto lit = Material::Create(Material::Shader::Lit, Colors::White(), "Lit");
        auto* ground = GameObject::Create("Ground")->AddComponent<MeshRenderer>();
        ground->mesh = Mesh::Plane(60, 60, Colors::Hex(0xB0B0B0));
        ground->sharedMaterial = lit;
        ground->castShadows = false;
        auto* slabGo = GameObject::Create("Slab");
        slabGo->transform().SetPosition({4, 3, 0});
        slab_ = slabGo->AddComponent<MeshRenderer>();
        slab_->mesh = Mesh::Box({3, 0.3f, 3});
        slab_->sharedMaterial = lit;
        auto* sun = GameObject::Create("Sun");
        sun->transform().SetRotation(LookRotation({0, -1, 0.001f}, {0, 0, 1}));
        auto* light = sun->AddComponent<Light>();
        light->shadowStrength = 0.8f;
        auto* camGo = GameObject::Create("Camera");
        camGo->transform().SetPosition({0, 14, -14});
        camGo->transform().LookAt({0, 0, 0});
        camera_ = camGo->AddComponent<Camera>();
    }
    // Brightness of the ground point (x, 0, z) as drawn now.
    float GroundAt(float x, float z) {
        Vector3 s = camera_->WorldToScreenPoint({x, 0, z});
        int w = Desktop::drawableWidth(), h = Desktop::drawableHeight();
        std::vector<std::uint8_t> rgba;
        Desktop::renderer()->Render(w, h);
        EXPECT_TRUE(Desktop::renderer()->ReadPixels(w, h, rgba));
        size_t i = (size_t(s.y) * size_t(w) + size_t(s.x)) * 4;
        return (rgba[i] + rgba[i + 1] + rgba[i + 2]) / (3.f * 255.f);
    }
    bool ShadowUnder(float x) { return GroundAt(x, 0) < 0.8f * GroundAt(x, -6); }

    MeshRenderer* slab_ = nullptr;
    Camera* camera_ = nullptr;
};

}  // namespace

TEST_F(ShadowMap, FollowsACasterThatMovesAfterStandingStill) {
    if (!open_) GTEST_SKIP() << "No GL context can be created on this machine (no GL driver)";
    Desktop::RunFrames(120);  // two seconds: the slab counts as still
    EXPECT_TRUE(ShadowUnder(4));
    EXPECT_FALSE(ShadowUnder(-4));
    slab_->transform().SetPosition({-4, 3, 0});
    Desktop::RunFrames(1);
    EXPECT_FALSE(ShadowUnder(4)) << "the old shadow is gone";
    EXPECT_TRUE(ShadowUnder(-4));
    Desktop::RunFrames(120);  // standing again: the shadow stays where the slab is
    EXPECT_FALSE(ShadowUnder(4));
    EXPECT_TRUE(ShadowUnder(-4));
}

TEST_F(ShadowMap, LeavesNoShadowOfAStillCasterHiddenOrRemoved) {
    if (!open_) GTEST_SKIP() << "No GL context can be created on this machine (no GL driver)";
    Desktop::RunFrames(120);
    ASSERT_TRUE(ShadowUnder(4));
    slab_->gameObject()->SetActive(false);
    Desktop::RunFrames(1);
    EXPECT_FALSE(ShadowUnder(4)) << "hidden";
    slab_->gameObject()->SetActive(true);
    Desktop::RunFrames(1);
    EXPECT_TRUE(ShadowUnder(4)) << "shown again";
    GameObject::Destroy(slab_->gameObject());
    Desktop::RunFrames(2);
    EXPECT_FALSE(ShadowUnder(4)) << "destroyed";
}

// Movers are drawn over a copy of the still map: a still caster's shadow stays while another caster moves,
// and the mover's shadow of the frame before is gone.
TEST_F(ShadowMap, DrawsStillAndMovingCastersTogether) {
    if (!open_) GTEST_SKIP() << "No GL context can be created on this machine (no GL driver)";
    auto* still = GameObject::Create("StillSlab");
    still->transform().SetPosition({-4, 3, 0});
    auto* stillRenderer = still->AddComponent<MeshRenderer>();
    stillRenderer->mesh = Mesh::Box({3, 0.3f, 3});
    stillRenderer->sharedMaterial = slab_->sharedMaterial;
    Desktop::RunFrames(120);
    ASSERT_TRUE(ShadowUnder(-4));
    ASSERT_TRUE(ShadowUnder(4));
    for (int f = 0; f < 90; ++f) {
        float x = f % 2 ? 4.f : 0.5f;
        slab_->transform().SetPosition({x, 3, 0});
        Desktop::RunFrames(1);
        if (f < 60) continue;  // long enough to count as a mover
        EXPECT_TRUE(ShadowUnder(-4)) << "the still shadow, frame " << f;
        EXPECT_TRUE(ShadowUnder(x)) << "the mover's shadow, frame " << f;
        EXPECT_FALSE(ShadowUnder(x == 4.f ? 0.5f : 4.f)) << "the mover's last place, frame " << f;
    }
    Desktop::RunFrames(120);  // standing again, at x = 4
    EXPECT_TRUE(ShadowUnder(-4));
    EXPECT_TRUE(ShadowUnder(4));
    EXPECT_FALSE(ShadowUnder(0.5f));
}

// A mover out of the picture still casts where its shadow falls into it (one above the camera's view
// over the lit ground).
TEST_F(ShadowMap, AMoverOutOfViewCastsWhereItsShadowIsSeen) {
    if (!open_) GTEST_SKIP() << "No GL context can be created on this machine (no GL driver)";
    slab_->transform().SetPosition({4, 20, 0});
    ASSERT_FALSE(camera_->WorldToScreenPoint({4, 20, 0}).y < float(Desktop::drawableHeight()))
        << "above the picture";
    for (int f = 0; f < 120; ++f) {
        slab_->transform().SetPosition({f % 2 ? 4.1f : 3.9f, 20, 0});
        Desktop::RunFrames(1);
    }
    EXPECT_TRUE(ShadowUnder(4));
    EXPECT_FALSE(ShadowUnder(-4));
}
