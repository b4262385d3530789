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
#include "engine/ui/UI.h"
#include "support/TestWindow.h"
#include "support/UiCanvas.h"

using namespace Engine;

// The renderer sends an image's slices as quads and other triangles (a radial fill's fan) one by one: each
// kind must still cover exactly its own part of the rect, a hollow slice's hole included.
class UiImageDraw : public TestSupport::WindowTest {
protected:
    UiImageDraw() : WindowTest("gl-image") {}
};

TEST_F(UiImageDraw, SlicesAndFansCoverTheirOwnParts) {
    if (!open_) GTEST_SKIP() << "No GL context can be created on this machine (no GL driver)";
    auto* canvas = TestSupport::CanvasOnWhite();

    struct Point {
        int x, y;  // pixels from the image's lower left corner (the image is 100 x 100)
        bool red;
    };
    struct Case {
        const char* name;
        UI::Image::Type type;
        bool fillCenter;
        float fillAmount;
        std::vector<Point> points;
    };
    const std::vector<Case> cases = {
        {"simple", UI::Image::Type::Simple, true, 1, {{50, 50, true}, {3, 3, true}, {96, 96, true}}},
        // "ui/white" has 2-pixel borders: at 0.1 pixels per unit they are 20 units wide.
        {"sliced", UI::Image::Type::Sliced, true, 1, {{50, 50, true}, {10, 50, true}, {90, 90, true}}},
        {"hollow",
         UI::Image::Type::Sliced,
         false,
         1,
         {{50, 50, false}, {10, 50, true}, {50, 90, true}, {90, 10, true}}},
        // A quarter swept clockwise from the bottom: the lower left quadrant only.
        {"quarter",
         UI::Image::Type::Filled,
         true,
         0.25f,
         {{25, 25, true}, {75, 25, false}, {75, 75, false}, {25, 75, false}}},
        {"three quarters",
         UI::Image::Type::Filled,
         true,
         0.75f,
         {{25, 25, true}, {25, 75, true}, {75, 75, true}, {75, 25, false}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        auto* go = GameObject::Create(cases[i].name, canvas);
        auto* rt = go->AddComponent<UI::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {20.f + 120.f * float(i % 4), 20.f + 120.f * float(i / 4)};
        rt->sizeDelta = {100, 100};
        auto* image = go->AddComponent<UI::Image>();
        image->sprite = "ui/white";
        image->color = Colors::Red();
        image->type = cases[i].type;
        image->fillCenter = cases[i].fillCenter;
        image->fillAmount = cases[i].fillAmount;
        image->fillMethod = UI::Image::FillMethod::Radial360;
        image->fillOrigin = 0;
        image->fillClockwise = true;
        image->pixelsPerUnitMultiplier = 0.1f;
    }
    TestSupport::DrawnFrame frame;
    ASSERT_TRUE(TestSupport::DrawOneFrame(frame));
    for (size_t i = 0; i < cases.size(); ++i)
        for (const Point& p : cases[i].points) {
            const int x = 20 + 120 * int(i % 4) + p.x, y = 20 + 120 * int(i / 4) + p.y;
            const std::uint8_t* px = frame.at(x, y);
            if (p.red)
                EXPECT_TRUE(px[0] > 240 && px[1] < 15 && px[2] < 15)
                    << cases[i].name << " at " << p.x << "," << p.y;
            else
                EXPECT_TRUE(px[0] > 240 && px[1] > 240 && px[2] > 240)
                    << cases[i].name << " at " << p.x << "," << p.y;
        }
}

// Images on two textures, some overlapping: the renderer groups them by texture into few draws, and where
// two overlap the later one still shows on top, whatever its texture.
TEST_F(UiImageDraw, GroupedByTextureTheLaterOfTwoOverlappingImagesStaysOnTop) {
    if (!open_) GTEST_SKIP() << "No GL context can be created on this machine (no GL driver)";
    auto* canvas = TestSupport::CanvasOnWhite();
    // "ui/white" lives in the built-in shapes' texture, an image without a sprite in the plain white one.
    auto add = [&](const char* name, float x, float y, const char* sprite, Color color) {
        auto* go = GameObject::Create(name, canvas);
        auto* rt = go->AddComponent<UI::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {x, y};
        rt->sizeDelta = {100, 100};
        auto* image = go->AddComponent<UI::Image>();
        image->sprite = sprite;
        image->color = color;
    };
    // A chain: each one over the one before, on the other texture.
    add("a", 20, 20, "ui/white", Colors::Red());
    add("b", 70, 20, "", Color(0, 1, 0, 1));
    add("c", 120, 20, "ui/white", Color(0, 0, 1, 1));
    // A row apart, alternating textures: one draw per texture, not one per image.
    for (int i = 0; i < 6; ++i)
        add("row", 20.f + 110.f * float(i % 3), 150.f + 110.f * float(i / 3), i % 2 ? "" : "ui/white",
            i % 2 ? Color(0, 1, 0, 1) : Colors::Red());
    TestSupport::DrawnFrame frame;
    ASSERT_TRUE(TestSupport::DrawOneFrame(frame));
    struct Expect {
        int x, y;
        int channel;  // the one bright channel: 0 red, 1 green, 2 blue
    };
    const Expect expects[] = {{40, 70, 0},  {100, 70, 1},  {150, 70, 2},  {200, 70, 2},  {40, 200, 0},
                              {150, 200, 1}, {260, 200, 0}, {40, 310, 1}, {150, 310, 0}, {260, 310, 1}};
    for (const Expect& e : expects) {
        const std::uint8_t* px = frame.at(e.x, e.y);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(px[k] > 100, k == e.channel) << "at " << e.x << "," << e.y << " channel " << k << " is "
                                                    << int(px[k]);
    }
    // In the canvas's order it takes nine draws: a, b, c, then the row's six.
    EXPECT_LE(Desktop::renderer()->stats().drawCalls, 3);
}
