#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Loop.h"
#include "engine/gl/FrameFence.h"
#include "engine/gl/GLApi.h"
#include "engine/platform/Desktop.h"
#include "engine/showroom/Showroom.h"
#include "support/Paths.h"
#include "support/TestWindow.h"

using namespace Engine;

namespace {

class FrameFenceTest : public TestSupport::WindowTest {
protected:
    FrameFenceTest() : WindowTest("fence", 320, 240) {}
    void SetUp() override {
        Application::SetContentPath(std::string(TestSupport::SourceDir) + "/content");
        WindowTest::SetUp();
    }
};

}  // namespace

// The window's frames never pile up in the driver: each frame's end leaves at most framesInFlight - 1
// earlier frames unfinished, whatever was drawn.
TEST_F(FrameFenceTest, LeavesAtMostTheFramesInFlightUnfinished) {
    if (!open_) GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(Showroom::Build(400).complete());
    for (int inFlight : {1, 2, 3}) {
        GL::FrameFence fence(inFlight);
        for (int frame = 0; frame < 12; ++frame) {
            Desktop::RunFrames(1);  // draws (and fences through the window's own fence)
            fence.EndFrame();
            EXPECT_LE(fence.pending(), inFlight - 1) << inFlight << " frames in flight, frame " << frame;
        }
        fence.Reset();
        EXPECT_EQ(fence.pending(), 0);
    }
    EXPECT_EQ(GL::gl().GetError(), GLenum(GL_NO_ERROR));
}

// Nonsense sizes fall back to one frame in flight: the game waits for each picture rather than queueing.
TEST_F(FrameFenceTest, ZeroOrNegativeFramesInFlightWaitForEachFrame) {
    if (!open_) GTEST_SKIP() << "no GL context";
    for (int inFlight : {0, -3}) {
        GL::FrameFence fence(inFlight);
        for (int frame = 0; frame < 3; ++frame) {
            Desktop::RunFrames(1);
            fence.EndFrame();
            EXPECT_EQ(fence.pending(), 0);
        }
    }
}
