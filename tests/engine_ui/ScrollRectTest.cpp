/*
 * Drives a vertical scroll list with simulated mouse and wheel input and checks where its content
 * comes to rest. The fixture puts 1200 units of content in a 400-unit view, so
 * `anchoredPosition.y` runs from 0 at the top to 800 at the bottom. Input is queued with
 * `Input::Push` and takes effect in the next `Frame()`, so the checks come after frames. The tests
 * set movement type and inertia themselves, before the first drag.
 */
#include "UiFixture.h"

using namespace UiTest;

namespace {
class ScrollRectTest : public UiTestBase {
protected:
    void SetUp() override {
        UiTestBase::SetUp();
        MakeEventSystem();
        GameObject* canvas = MakeCanvas();
        Image* view = MakeImage("view", canvas, {0, 0}, {400, 400});
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        view->gameObject()->AddComponent<RectMask2D>();
        content = MakeRect("content", view->gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1200});
        scroll->content = content;
        // Leaves the vertical axis as the only one the tests have to reason about.
        scroll->horizontal = false;
        Canvas::ForceUpdateCanvases();
    }

    // Drags from the view's centre by `dy` pixels in `steps` frames, then releases.
    void Drag(float dy, int steps = 4, bool release = true) {
        // Centre of the 1080x1920 screen, so the press lands inside the centred view.
        const Vector2 start(540, 960);
        Input::Push(InputEvent::MouseDown(start));
        Frame();
        for (int i = 1; i <= steps; ++i) {
            // With dy = -300 and 4 steps the pointer stands at -75, -150, -225 and -300; the
            // release repeats the last point and adds no movement.
            Input::Push(InputEvent::MouseMove(start + Vector2(0, dy * float(i) / float(steps))));
            Frame();
        }
        if (release) {
            Input::Push(InputEvent::MouseUp(start + Vector2(0, dy)));
            Frame();
        }
    }

    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
};
}  // namespace

TEST_F(ScrollRectTest, ClampedMovementStopsAtBothEnds) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    scroll->inertia = false;
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4) << "starts showing the top";

    Drag(-300);  // pulling down at the top: nothing above
    EXPECT_NEAR(content->anchoredPosition.y, 0, 1e-3);

    Drag(500, 50);  // 10 pixels a frame: the drag begins at the threshold
    EXPECT_NEAR(content->anchoredPosition.y, 500 - 10, 1e-3) << "follows the pointer past the drag threshold";
    // From 490 this would reach well past the end, so the limit of 1200 - 400 decides.
    Drag(900);
    EXPECT_NEAR(content->anchoredPosition.y, 800, 1e-3) << "1200 of content in a 400 view";
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);

    // 1 is the top and 0 the bottom: (1 - 0.25) * 800 = 600.
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(content->anchoredPosition.y, 600, 1e-3);

    // The wheel moves it too, clamped.
    Input::Push(InputEvent::MouseMove({540, 960}));
    Input::Push(InputEvent::Wheel({0, -1}));
    Frame();
    EXPECT_NEAR(content->anchoredPosition.y, 640, 1e-3) << "one notch down shows 40 units further";
    Input::Push(InputEvent::Wheel({0, -1000}));
    Frame();
    EXPECT_NEAR(content->anchoredPosition.y, 800, 1e-3);

    // Content shorter than the view stays at the top.
    content->sizeDelta = {0, 100};
    Drag(200);
    EXPECT_NEAR(content->anchoredPosition.y, 0, 1e-3);
}

TEST_F(ScrollRectTest, ElasticOvershootSpringsBack) {
    scroll->movementType = ScrollRect::MovementType::Elastic;
    scroll->inertia = false;
    // The button stays down, so the stretch is measured before the spring can pull it back.
    Drag(-300, 4, false);
    const float pulled = content->anchoredPosition.y;
    EXPECT_LT(pulled, -10) << "it gives";
    EXPECT_GT(pulled, -290) << "but less than the pointer moved";
    Input::Push(InputEvent::MouseUp({540, 660}));
    Frame();
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_NEAR(content->anchoredPosition.y, 0, 0.5f) << "back at the top";
}

TEST_F(ScrollRectTest, InertiaGlidesAndDecelerates) {
    scroll->movementType = ScrollRect::MovementType::Elastic;
    // Leaves 19600 units of travel, so the glide ends by slowing down and not by meeting the
    // bottom.
    content->sizeDelta = {0, 20000};
    Drag(240, 4);
    const float released = content->anchoredPosition.y;
    EXPECT_GT(scroll->velocity.y, 100);
    Frame();
    const float v1 = scroll->velocity.y;
    EXPECT_GT(content->anchoredPosition.y, released) << "keeps moving after the release";
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_LT(scroll->velocity.y, v1) << "slows down";
    for (int i = 0; i < 300; ++i) Frame();
    // Exact zero: the velocity has to be cut off at some point, not just shrink for ever.
    EXPECT_EQ(scroll->velocity.y, 0);
    const float rest = content->anchoredPosition.y;
    Frame();
    EXPECT_EQ(content->anchoredPosition.y, rest);

    // A touch on a gliding list stops it.
    Drag(240, 4);
    // Without a glide under way the zero check below would prove nothing.
    ASSERT_GT(scroll->velocity.y, 0);
    Input::Push(InputEvent::MouseDown({540, 960}));
    Frame();
    EXPECT_EQ(scroll->velocity.y, 0);
}
