/*
 * Puts hand-made SDL events into the real event queue, runs a window frame and checks what the
 * input and application layers made of them. Deliver is the usual path: events go in, one frame
 * handles them, and the input events of that frame come back. Tests that need the window are
 * skipped when no GL context can be created, while the last test closes the window and checks that
 * opening it fails in an orderly way. Input is state shared by the whole process, so the fixture
 * resets it before the window is set up and after it is torn down.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/platform/Desktop.h"
#include "engine/render/Screen.h"
#include "engine/ui/Input.h"
#include "support/TestWindow.h"

using namespace Engine;

namespace {

class DesktopInput : public TestSupport::WindowTest {
protected:
    DesktopInput() : WindowTest("input") {}
    void SetUp() override {
        Input::Reset();
        WindowTest::SetUp();
    }
    void TearDown() override {
        WindowTest::TearDown();
        Input::Reset();
    }
    // Pushes SDL events as the window system would, runs one frame and returns what the input saw.
    std::vector<InputEvent> Deliver(std::vector<SDL_Event> events) {
        for (auto& e : events) SDL_PushEvent(&e);
        Desktop::RunFrames(1);
        return Input::frameEvents();
    }
    // SDL_Event is a union, so the type decides which member holds the position. Zeroing it first
    // leaves the which field at 0, which marks the event as coming from a real mouse and not from
    // a touch.
    static SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
        }
        return e;
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, not as pixels, with y
    // growing downwards.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
};

}  // namespace

TEST_F(DesktopInput, MouseAndWheelArriveInScreenPixelsWithYUp) {
    if (!open_) GTEST_SKIP() << "No GL context can be created on this machine (no GL driver)";
    ASSERT_EQ(Screen::width(), 540);
    ASSERT_EQ(Screen::height(), 960);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 2;
    wheel.wheel.y = 2;
    auto got = Deliver({Mouse(SDL_MOUSEBUTTONDOWN, 10, 20), Mouse(SDL_MOUSEMOTION, 30, 40),
                        Mouse(SDL_MOUSEBUTTONUP, 30, 40), wheel});
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].type, InputEvent::Type::MouseDown);
    // SDL counts y from the top and the engine from the bottom, so y is taken from the height: 960
    // - 20 = 940.
    EXPECT_EQ(got[0].position, Vector2(10, 940));
    EXPECT_EQ(got[1].type, InputEvent::Type::MouseMove);
    EXPECT_EQ(got[1].position, Vector2(30, 920));
    EXPECT_EQ(got[2].type, InputEvent::Type::MouseUp);
    EXPECT_EQ(got[3].type, InputEvent::Type::Wheel);
    EXPECT_FLOAT_EQ(got[3].scroll.y, 2.f) << "up is away from the user";

    // Mouse events SDL makes up from touches are dropped: the finger events carry the touch.
    SDL_Event fake = Mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
    fake.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_TRUE(Deliver({fake}).empty());
}

TEST_F(DesktopInput, FingersGetSmallIdsStableWhileDown) {
    if (!open_) GTEST_SKIP() << "No GL context can be created on this machine (no GL driver)";
    auto got = Deliver({Finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 42, 0.1f, 0.9f),
                        Finger(SDL_FINGERMOTION, 9001, 0.6f, 0.25f)});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].type, InputEvent::Type::TouchDown);
    // The ids are handed out in order of touching, whatever SDL calls the fingers: 9001 becomes 0
    // and 42 becomes 1.
    EXPECT_EQ(got[0].fingerId, 0);
    // 0.5 of 540 is 270, and 0.25 from the top is 0.75 from the bottom, 720 of 960.
    EXPECT_EQ(got[0].position, Vector2(270, 720));
    EXPECT_EQ(got[1].fingerId, 1);
    EXPECT_EQ(got[2].type, InputEvent::Type::TouchMove);
    EXPECT_EQ(got[2].fingerId, 0);
    EXPECT_EQ(Input::touchCount(), 2);

    got = Deliver({Finger(SDL_FINGERUP, 9001, 0.6f, 0.25f), Finger(SDL_FINGERDOWN, 7, 0.3f, 0.3f),
                   Finger(SDL_FINGERMOTION, 12345, 0.3f, 0.3f)});  // a finger never seen going down
    // The motion of the unknown finger gives no event, so three pushed events leave two. Finger
    // 9001 lifts before 7 lands, which frees id 0 within the same frame, while 42 still holds 1.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].type, InputEvent::Type::TouchUp);
    EXPECT_EQ(got[0].fingerId, 0);
    EXPECT_EQ(got[1].type, InputEvent::Type::TouchDown);
    EXPECT_EQ(got[1].fingerId, 0) << "a freed id is taken again";
}

TEST_F(DesktopInput, WindowEventsBecomeApplicationEvents) {
    if (!open_) GTEST_SKIP() << "No GL context can be created on this machine (no GL driver)";
    int focusLost = 0, paused = 0;
    // The callbacks get true for focus gained and for pause begun, so each counter takes only the
    // half that matters here.
    Application::onFocus().Add([&](bool f) { focusLost += f ? 0 : 1; });
    Application::onPause().Add([&](bool p) { paused += p ? 1 : 0; });
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_Event m{};
    m.type = SDL_WINDOWEVENT;
    m.window.event = SDL_WINDOWEVENT_MINIMIZED;
    auto got = Deliver({e, m});
    EXPECT_EQ(focusLost, 1);
    EXPECT_EQ(paused, 1);
    ASSERT_FALSE(got.empty());
    // Losing focus reaches the input as well as the application, as an event in the same frame.
    EXPECT_EQ(got[0].type, InputEvent::Type::FocusLost);

    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    Desktop::RunFrames(5);
    EXPECT_TRUE(Application::quitRequested());
}

// Without any video driver the window cannot open: a clear error, no crash, and the rest still works.
TEST(DesktopOpen, FailsCleanlyWithoutAVideoDriver) {
    Desktop::Close();
    const char* old = std::getenv("SDL_VIDEODRIVER");
    // Copied because a later setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    LogCapture log;
    EXPECT_FALSE(Desktop::Open());
    EXPECT_FALSE(Desktop::isOpen());
    EXPECT_TRUE(log.Contains("Video cannot be initialised", LogLevel::Error));
    // With no window there is no picture to save, so the call reports failure instead of writing a
    // file.
    EXPECT_FALSE(Desktop::Screenshot("/tmp/never-written.png"));
    Desktop::RunFrames(2);  // nothing to run, nothing breaks
    Desktop::Close();
    // The environment belongs to the whole process, so the driver must be put back for tests that
    // open a window later; a variable that was not set is removed, not left empty.
    if (old) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_VIDEODRIVER");
}
