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
#include "support/TestDir.h"
#include "support/TestWindow.h"
#include "support/UiCanvas.h"

using namespace Engine;

// A window-sized dim made of the small "ui/white" cell, as the popups draw it: filtering must not fade it
// towards the window's edges, so the corners are as dark as the middle.
class StretchedSprite : public TestSupport::WindowTest {
protected:
    StretchedSprite() : WindowTest("gl-dim") {}
};

TEST_F(StretchedSprite, AWindowSizedDimIsEvenToTheEdges) {
    if (!open_) GTEST_SKIP() << "No GL context can be created on this machine (no GL driver)";
    auto* canvas = TestSupport::CanvasOnWhite(true);
    auto* dim = GameObject::Create("Dim", canvas);
    auto* rt = dim->AddComponent<UI::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    auto* image = dim->AddComponent<UI::Image>();
    image->sprite = "ui/white";
    image->color = *Colors::Parse("#0F172A99");
    TestSupport::DrawnFrame frame;
    ASSERT_TRUE(TestSupport::DrawOneFrame(frame));
    const int w = frame.width, h = frame.height;
    const std::uint8_t* middle = frame.at(w / 2, h / 2);
    // 60% of the dark blue over white.
    EXPECT_NEAR(middle[0], 0.4 * 255 + 0.6 * 15, 2);
    EXPECT_NEAR(middle[2], 0.4 * 255 + 0.6 * 42, 2);
    for (auto [x, y] : {std::pair{0, 0},
                        {w - 1, 0},
                        {0, h - 1},
                        {w - 1, h - 1},
                        {w / 2, 0},
                        {0, h / 2},
                        {w - 1, h / 2},
                        {w / 2, h - 1}})
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(frame.at(x, y)[c], middle[c], 1) << x << "," << y << " channel " << c;
}
