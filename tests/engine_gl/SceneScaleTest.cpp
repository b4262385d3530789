#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/gl/Renderer.h"
#include "engine/gl/SceneTarget.h"
#include "engine/platform/Desktop.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/ui/UI.h"
#include "support/TestWindow.h"

using namespace Engine;

namespace {

// A red box in front of a camera that clears to dark blue, and a white UI square over the window's
// middle quarter. The 3D view may be drawn smaller and filtered up; the UI is always drawn at full size.
class SceneScale : public TestSupport::WindowTest {
protected:
    SceneScale() : WindowTest("gl-scale") {}
    void SetUp() override {
        WindowTest::SetUp();
        if (!open_) return;
        auto* box = GameObject::Create("Box")->AddComponent<MeshRenderer>();
        box->gameObject()->transform().SetPosition({1.5f, 0.5f, 0});
        box->mesh = Mesh::Box({2, 2, 2}, Colors::Hex(0xFF0000));
        box->sharedMaterial = Material::Create(Material::Shader::Unlit, Colors::White(), "Unlit");
        auto* camGo = GameObject::Create("Camera");
        camGo->transform().SetPosition({0, 0, -10});
        camGo->transform().LookAt({0, 0, 0});
        auto* cam = camGo->AddComponent<Camera>();
        cam->clearFlags = Camera::ClearFlags::Color;
        cam->backgroundColor = Colors::Hex(0x102040);
        auto* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<UI::RectTransform>();
        canvas->AddComponent<UI::Canvas>();
        canvas->AddComponent<UI::CanvasScaler>();
        auto* square = GameObject::Create("Square", canvas);
        auto* rt = square->AddComponent<UI::RectTransform>();
        rt->anchorMin = {0.25f, 0.25f};
        rt->anchorMax = {0.75f, 0.75f};
        rt->sizeDelta = {0, 0};
        square->AddComponent<UI::Image>()->color = {1, 1, 1, 0.5f};
        w_ = Desktop::drawableWidth();
        h_ = Desktop::drawableHeight();
    }
    std::vector<std::uint8_t> Draw(float scale) {
        Desktop::renderer()->resolutionScale = scale;
        Loop::Frame(1.0 / 60.0);
        std::vector<std::uint8_t> rgba;
        Desktop::renderer()->Render(w_, h_);
        EXPECT_TRUE(Desktop::renderer()->ReadPixels(w_, h_, rgba));
        return rgba;
    }
    const std::uint8_t* At(const std::vector<std::uint8_t>& rgba, int x, int y) const {
        return &rgba[(size_t(y) * size_t(w_) + size_t(x)) * 4];
    }
    // Middle of the red pixels (red well over green), x and y.
    std::pair<double, double> RedCentre(const std::vector<std::uint8_t>& rgba, int& count) const {
        double sx = 0, sy = 0;
        count = 0;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const std::uint8_t* p = At(rgba, x, y);
                if (p[0] > 100 && p[0] > p[1] + 60) {
                    sx += x;
                    sy += y;
                    ++count;
                }
            }
        return {count ? sx / count : -1, count ? sy / count : -1};
    }

    int w_ = 0, h_ = 0;
};

}  // namespace

TEST_F(SceneScale, TheSmallerViewCoversTheWindowWithItsThingsInPlaceAndTheUiStaysSharp) {
    if (!open_) GTEST_SKIP() << "No GL context can be created on this machine (no GL driver)";
    const std::vector<std::uint8_t> full = Draw(1.f);
    EXPECT_EQ(Desktop::renderer()->stats().sceneWidth, w_) << "drawn straight into the window";
    int fullCount = 0;
    const auto [fx, fy] = RedCentre(full, fullCount);
    ASSERT_GT(fullCount, 1000);
    for (float scale : {0.6f, 0.5f}) {
        const std::vector<std::uint8_t> small = Draw(scale);
        const auto& st = Desktop::renderer()->stats();
        EXPECT_EQ(st.sceneWidth, int(std::lround(w_ * scale))) << scale;
        EXPECT_EQ(st.sceneHeight, int(std::lround(h_ * scale))) << scale;
        int count = 0;
        const auto [x, y] = RedCentre(small, count);
        EXPECT_NEAR(count, fullCount, fullCount * 0.05) << scale;
        EXPECT_NEAR(x, fx, 1.5) << scale;
        EXPECT_NEAR(y, fy, 1.5) << scale;
        // The window's corners show the camera's background: the view reaches every edge.
        for (auto [cx, cy] : {std::pair{0, 0}, std::pair{w_ - 1, 0}, std::pair{0, h_ - 1}, std::pair{w_ - 1, h_ - 1}}) {
            const std::uint8_t* p = At(small, cx, cy);
            EXPECT_NEAR(p[0], 0x10, 2) << scale;
            EXPECT_NEAR(p[2], 0x40, 2) << scale;
        }
        // The UI square's edge is as sharp as at full size: the pixel rows each side of it match exactly.
        for (int row : {h_ / 4 - 1, h_ / 4, h_ / 4 + 1, h_ * 3 / 4 - 1, h_ * 3 / 4})
            for (int col = w_ / 8; col < w_ * 7 / 8; col += 7) {
                const std::uint8_t* a = At(full, col, row);
                const std::uint8_t* b = At(small, col, row);
                const bool inRed = a[0] > a[1] + 30 || b[0] > b[1] + 30;  // where the box's blur may differ
                if (inRed) continue;
                EXPECT_NEAR(a[1], b[1], 2) << "row " << row << " col " << col << " at " << scale;
            }
    }
    // Back to full size: straight into the window again.
    const std::vector<std::uint8_t> again = Draw(1.f);
    EXPECT_EQ(Desktop::renderer()->stats().sceneWidth, w_);
    EXPECT_EQ(again, full);
}

// Frame times in, scales out: down a step at a time while over budget, up when the next step would fit,
// never back and forth once settled.
TEST(ResolutionScaler, FollowsTheFrameTimeBetweenItsFloorAndCeiling) {
    GL::ResolutionScaler::Config c;  // floor 0.6, step 0.1, 60 fps, 20 frames a decision
    struct Case {
        const char* name;
        double fixedMs, pixelMs;  // frame time = fixed + pixel * scale²
        float start, settles;
    };
    const Case cases[] = {
        {"a slow frame goes down to the floor", 10, 30, 1.f, 0.6f},
        {"pixels that cost a little over the budget", 0, 19, 1.f, 0.9f},
        {"mostly fixed cost: down until it fits", 10, 10, 1.f, 0.8f},
        {"a fast frame stays at full size", 4, 6, 1.f, 1.f},
        {"room again: back up to the ceiling", 2, 8, 0.6f, 1.f},
        {"room for some: up as far as it fits", 0, 24, 0.6f, 0.7f},
    };
    for (const Case& k : cases) {
        GL::ResolutionScaler r(c);
        // Starting low: run it down first with heavy frames.
        while (r.scale() > k.start + 1e-3f) r.AddFrame(100);
        std::vector<float> seen;
        float s = r.scale();
        for (int f = 0; f < 3000; ++f) {
            float next = r.AddFrame(k.fixedMs + k.pixelMs * s * s);
            if (std::abs(next - s) > 1e-4f) seen.push_back(next);
            s = next;
        }
        EXPECT_NEAR(s, k.settles, 1e-3f) << k.name;
        // Every change a step of 0.1 in one direction only: no flicker.
        float prev = k.start;
        bool down = !seen.empty() && seen.front() < prev;
        for (float v : seen) {
            EXPECT_NEAR(std::abs(v - prev), 0.1f, 1e-3f) << k.name;
            EXPECT_EQ(v < prev, down) << k.name << ": went back at " << v;
            prev = v;
        }
    }
}

TEST(ResolutionScaler, ALoadOrAOneOffSlowFrameChangesNothing) {
    GL::ResolutionScaler r;
    for (int f = 0; f < 200; ++f) {
        double ms = 8;
        if (f == 50) ms = 240;   // one slow frame inside a window of quick ones
        if (f == 120) ms = 3000;  // a scene load
        EXPECT_FLOAT_EQ(r.AddFrame(ms), 1.f) << f;
    }
    // A floor off the steps still keeps to the steps on the way back up.
    GL::ResolutionScaler::Config c;
    c.floor = 0.65f;
    GL::ResolutionScaler low(c);
    for (int f = 0; f < 1000; ++f) low.AddFrame(100);
    EXPECT_FLOAT_EQ(low.scale(), 0.65f);
    float s = low.scale();
    for (int f = 0; f < 400 && s == 0.65f; ++f) s = low.AddFrame(1);
    EXPECT_NEAR(s, 0.7f, 1e-4f);
}
