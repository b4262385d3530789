/*
 * Feeds mouse events to a HoldableButton through the Input queue, steps frames and counts its
 * onTick calls. Queued events take effect when a frame runs, so a press is pushed first and its
 * result read after Frame or Frames. A hold ticks repeatedly while it lasts, and a press that ends
 * before its first tick still ticks once on release. SetInteractable, by contrast, shows in the
 * button's state and in the UI tree without a frame.
 */
#include "PopupFixture.h"
#include "engine/ui/UiTree.h"
#include "ui/popups/HoldableButton.h"

using namespace PopupTest;
using Default::HoldableButton;
using Default::SelectionState;

namespace {

class HoldableButtonTest : public PopupFixture {
protected:
    // Counts ticks through a listener that adds to the fixture's own counter, then runs one frame
    // so the button has been through an update before input arrives.
    void SetUp() override {
        PopupFixture::SetUp();
        RectTransform* rt = Box("Buy", {0, 0}, {300, 120});
        rt->gameObject()->AddComponent<Image>();
        button = rt->gameObject()->AddComponent<HoldableButton>();
        button->onTick.Add([this] { ++ticks; });
        Frame();
    }
    HoldableButton* button = nullptr;
    int ticks = 0;
};

}  // namespace

// Ticks of a press held for a while, then ended by lifting or by sliding off the button.
TEST_F(HoldableButtonTest, TicksFollowTheHold) {
    struct Case {
        const char* what;
        double heldSeconds;
        bool slideOff;
        int ticksWhileHeld;
        int ticksAfter;
    };
    // The ticks speed up as the hold goes on: four in the first 1.45 s, then five more in the next
    // 0.55 s. Where ticks came during the hold, the release adds none, so both counts are equal.
    const Case cases[] = {
        {"a tap ticks once, on release", 0.0, false, 0, 1},
        {"a short hold ticks once, on release", 0.3, false, 0, 1},
        {"1.45 s held ticks four times", 1.45, false, 4, 4},
        {"sliding off before the first tick ticks once", 0.3, true, 0, 1},
        {"2 s held: then every tenth of a second", 2.0, false, 9, 9},
    };
    const double dt = 1.0 / 64;  // exact in binary, so the frame each tick lands on is certain
    const Vector2 on = Centre(), off = Centre() + Vector2(400, 0);
    for (const Case& c : cases) {
        ticks = 0;
        Input::Push(InputEvent::MouseMove(on));
        Input::Push(InputEvent::MouseDown(on));
        // Press and release land in the same frame, which must still count as a tap.
        if (c.heldSeconds == 0) Input::Push(InputEvent::MouseUp(on));
        Frame(dt);
        if (c.heldSeconds > 0) {
            // Rounds to whole frames and takes off the one already run: 1.45 s is 92.8 frames, so
            // 93 in all and 92 here.
            Frames(int(c.heldSeconds / dt + 0.5) - 1, dt);
            EXPECT_EQ(ticks, c.ticksWhileHeld) << c.what;
            if (c.slideOff) Input::Push(InputEvent::MouseMove(off));
            Input::Push(InputEvent::MouseUp(c.slideOff ? off : on));
        }
        // Nearly half a second after the release, so a button that went on ticking would be
        // caught.
        Frames(30, dt);
        EXPECT_EQ(ticks, c.ticksAfter) << c.what;
        EXPECT_EQ(button->State(), SelectionState::Normal) << c.what;
    }
}

TEST_F(HoldableButtonTest, DisablingWhileHeldKeepsTicking) {
    Input::Push(InputEvent::MouseMove(Centre()));
    Input::Push(InputEvent::MouseDown(Centre()));
    Frames(10);
    // Disabling does not cut off a press in progress: the state stays Pressed and ticks go on
    // until the release, and only then does it turn Disabled.
    button->SetInteractable(false);
    EXPECT_EQ(button->State(), SelectionState::Pressed) << "a held button stays pressed";
    Frames(30);
    EXPECT_GE(ticks, 2);
    Input::Push(InputEvent::MouseUp(Centre()));
    Frame();
    EXPECT_EQ(button->State(), SelectionState::Disabled);

    const int before = ticks;
    Input::Push(InputEvent::MouseDown(Centre()));
    Input::Push(InputEvent::MouseUp(Centre()));
    Frames(5);
    EXPECT_EQ(ticks, before) << "a disabled button does not tick";
    button->SetInteractable(true);
    EXPECT_EQ(button->State(), SelectionState::Normal);
}

TEST_F(HoldableButtonTest, ACounterOfOneDoesNotTickAgainOnRelease) {
    button->tickCounterLength = 1;
    Input::Push(InputEvent::MouseMove(Centre()));
    Input::Push(InputEvent::MouseDown(Centre()));
    Frames(16, 0.01);  // one interval and a little
    EXPECT_EQ(ticks, 1);
    Input::Push(InputEvent::MouseUp(Centre()));
    Frames(3, 0.01);
    EXPECT_EQ(ticks, 1) << "the release after a tick adds none";
}

// The tree a test or the tap player reads (--ui-dump) says what a press would do.
TEST_F(HoldableButtonTest, TheScreenTreeReadsADisabledButtonAsNotInteractable) {
    // Reads the tree afresh on every call. A missing button also gives false, so the true results
    // before and after are what show that it was found.
    auto interactable = [] {
        auto e = FindUiElement(ReadUiTree(), "Buy");
        return e && e->interactable;
    };
    EXPECT_TRUE(interactable());
    button->SetInteractable(false);
    EXPECT_FALSE(interactable());
    button->SetInteractable(true);
    EXPECT_TRUE(interactable());
}
