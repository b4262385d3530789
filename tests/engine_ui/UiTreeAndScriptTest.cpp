/*
 * Checks the dump of the visible UI and the line-based input script, then joins them by tapping an
 * element at the centre the dump reports. The tree tests build a canvas, run a frame to lay it out
 * and read the elements back in window pixels, with y counted down from the top. The script tests
 * parse JSON lines into events tagged with a frame, schedule them and watch them arrive as the
 * loop reaches that frame. Recorded events are written in the same line form, so they can be
 * parsed again.
 */
#include <nlohmann/json.hpp>
#include <sstream>

#include "UiFixture.h"
#include "engine/ui/InputScript.h"
#include "engine/ui/UiTree.h"

using namespace UiTest;

namespace {

class UiTreeTest : public UiTestBase {
protected:
    void SetUp() override {
        // Has to come first, as the base sets the screen to 1080x1920 and would undo the size
        // below.
        UiTestBase::SetUp();
        Screen::SetSize(540, 960);  // the canvas scales 1080x1920 by one half
    }
};

class ScriptTest : public UiTestBase {};

}  // namespace

TEST_F(UiTreeTest, DumpGivesWindowRectsTextsInteractionAndParents) {
    GameObject* canvas = MakeCanvas("Hud");
    // 200x100 reference units at the top-left corner, 40 in from each edge.
    RectTransform* bar = MakeRect("TopBar", canvas, {0, 1}, {0, 1}, {0, 1}, {40, -40}, {200, 100});
    bar->gameObject()->AddComponent<Image>();
    RectTransform* label = MakeRect("Coins", bar->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    label->gameObject()->AddComponent<Text>()->text = "<b>1.5a</b>/min";
    Image* pause = MakeImage("PauseButton", canvas, {0, 0}, {120, 120});
    auto* button = pause->gameObject()->AddComponent<Button>();
    Image* locked = MakeImage("Locked", canvas, {0, -300}, {120, 120});
    locked->gameObject()->AddComponent<Button>()->interactable = false;
    // From here on come elements the dump must leave out: an inactive one, one beyond the screen
    // edge, and a group with alpha 0 together with its child.
    MakeImage("Hidden", canvas, {0, 300}, {50, 50})->gameObject()->SetActive(false);
    MakeImage("OffScreen", canvas, {5000, 0}, {50, 50});
    auto* faded = MakeRect("Faded", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    faded->gameObject()->AddComponent<CanvasGroup>()->alpha = 0;
    MakeImage("UnderFaded", faded->gameObject(), {0, 0}, {50, 50});
    Frame();

    auto tree = ReadUiTree();
    std::vector<std::string> names;
    for (auto& e : tree) names.push_back(e.name);
    // Parents come before their children and siblings keep creation order; the JSON indices below
    // rely on this. "Locked" stays in, since being disabled for input does not hide it.
    EXPECT_EQ(names, (std::vector<std::string>{"Hud", "TopBar", "Coins", "PauseButton", "Locked"}));

    auto top = FindUiElement(tree, "TopBar");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->type, "Image");
    // 40 units in from the left and the top at one half give 20 and 20, and 200x100 becomes
    // 100x50.
    EXPECT_FLOAT_EQ(top->rect.x, 20);
    EXPECT_FLOAT_EQ(top->rect.y, 20);
    EXPECT_FLOAT_EQ(top->rect.width, 100);
    EXPECT_FLOAT_EQ(top->rect.height, 50);
    EXPECT_FALSE(top->text);
    EXPECT_EQ(top->parent, std::optional<std::string>("Hud"));

    auto coins = FindUiElement(tree, "Coins");
    EXPECT_EQ(coins->type, "Text");
    // The markup tags are dropped, leaving the text as a player reads it.
    EXPECT_EQ(coins->text, std::optional<std::string>("1.5a/min"));
    EXPECT_FALSE(coins->interactable);

    auto p = FindUiElement(tree, "PauseButton");
    EXPECT_EQ(p->type, "Button");
    EXPECT_TRUE(p->interactable);
    // The button sits in the middle of the canvas, hence half of 540 and half of 960.
    EXPECT_FLOAT_EQ(CentreOf(*p).x, 270);
    EXPECT_FLOAT_EQ(CentreOf(*p).y, 480);
    EXPECT_FALSE(FindUiElement(tree, "Locked")->interactable);
    EXPECT_FALSE(FindUiElement(tree, "Hud")->parent);

    // With the Button switched off the object is reported by its Image instead. The tree is read
    // again because `tree` is a snapshot from before the change.
    button->SetEnabled(false);
    EXPECT_EQ(FindUiElement(ReadUiTree(), "PauseButton")->type, "Image");

    // Uses the older snapshot, so "PauseButton" at index 3 still counts as interactable.
    auto json = nlohmann::json::parse(UiTreeJson(tree));
    ASSERT_TRUE(json.is_array());
    EXPECT_EQ(json[2]["name"], "Coins");
    EXPECT_EQ(json[2]["text"], "1.5a/min");
    // A rect is written as [x, y, width, height]. A missing text or parent appears as null, so the
    // key is there for every element checked here.
    EXPECT_EQ(json[1]["rect"], nlohmann::json({20, 20, 100, 50}));
    EXPECT_TRUE(json[1]["text"].is_null());
    EXPECT_TRUE(json[0]["parent"].is_null());
    EXPECT_EQ(json[3]["interactable"], true);
}

TEST_F(UiTreeTest, MasksCutWhatShowsAndAWriteFailureIsReported) {
    GameObject* canvas = MakeCanvas("Hud");
    Image* view = MakeImage("Viewport", canvas, {0, 0}, {400, 400});
    view->gameObject()->AddComponent<RectMask2D>();
    // Spans 100 to 300 from the view's centre, while the mask ends at 200.
    MakeImage("Half", view->gameObject(), {200, 0}, {200, 100});   // half inside
    MakeImage("Outside", view->gameObject(), {600, 0}, {100, 100});  // on the screen, outside the mask
    Frame();
    auto tree = ReadUiTree();
    EXPECT_FALSE(FindUiElement(tree, "Outside"));
    auto half = FindUiElement(tree, "Half");
    ASSERT_TRUE(half);
    EXPECT_FLOAT_EQ(half->rect.width, 50);  // 100 reference units inside, at one half

    std::string error;
    // The folder does not exist, so the write fails; the message has to name the path.
    EXPECT_FALSE(WriteUiTree("/nonexistent-folder/dump.json", error));
    EXPECT_NE(error.find("/nonexistent-folder/dump.json"), std::string::npos);
}

TEST_F(ScriptTest, LinesBecomeEventsInFrameOrder) {
    // Covers one line of several event types, plus an empty line and a `#` comment, which yield no
    // events. The drag overlaps the lines for frame 4, so its later events must be merged in by
    // frame.
    std::istringstream in(
        "{\"frame\": 2, \"type\": \"tap\", \"x\": 270, \"y\": 480}\n"
        "\n# a comment\n"
        "{\"frame\": 3, \"type\": \"drag\", \"x\": 0, \"y\": 0, \"x2\": 100, \"y2\": 0, \"frames\": 2}\n"
        "{\"frame\": 4, \"type\": \"wheel\", \"dy\": -1, \"x\": 5, \"y\": 6}\n"
        "{\"frame\": 4, \"type\": \"key\", \"key\": \"Escape\"}\n"
        "{\"frame\": 9, \"type\": \"pinch\", \"x\": 100, \"y\": 100, \"from\": 100, \"to\": 200, \"frames\": 1}\n"
        "{\"frame\": 20, \"type\": \"press\", \"x\": 1, \"y\": 2, \"button\": \"right\"}\n");
    std::vector<ScriptedInput> events;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(in, events, error)) << error;
    using T = InputEvent::Type;
    std::vector<std::pair<std::uint64_t, T>> got;
    for (auto& e : events) got.emplace_back(e.frame, e.event.type);
    // The drag starts in frame 3, moves in 4 and 5 and lets go in 6. Of the two moves in frame 4
    // one belongs to the drag, the other puts the pointer where the wheel turns. A key line
    // without an action gives both down and up in the same frame. The pinch takes one frame of
    // movement between its downs in 9 and its ups in 11.
    EXPECT_EQ(got, (std::vector<std::pair<std::uint64_t, T>>{
                       {2, T::TouchDown}, {2, T::TouchUp},                            // tap
                       {3, T::MouseMove}, {3, T::MouseDown},                          // drag starts
                       {4, T::MouseMove}, {4, T::MouseMove}, {4, T::Wheel}, {4, T::KeyDown}, {4, T::KeyUp},
                       {5, T::MouseMove}, {6, T::MouseUp},                            // drag ends
                       {9, T::TouchDown}, {9, T::TouchDown}, {10, T::TouchMove}, {10, T::TouchMove},
                       {11, T::TouchUp}, {11, T::TouchUp},                            // pinch
                       {20, T::MouseDown}}));
    // The pinch's fingers stand `to` apart at the end, about the centre.
    EXPECT_FLOAT_EQ(events[13].event.position.x, 0);
    // Entries 13 and 14 are the two touch moves of frame 10: 100 - 200 / 2 = 0 and 100 + 200 / 2 =
    // 200.
    EXPECT_FLOAT_EQ(events[14].event.position.x, 200);
    EXPECT_EQ(events.back().event.button, MouseButton::Right);
    EXPECT_EQ(InputScript::LastFrame(events), 20u);
}

TEST_F(ScriptTest, ABadLineIsRefusedWithItsNumber) {
    struct Case {
        const char* second;
        const char* says;
    };
    // Frames may repeat but not go back, which is why 4 after 5 is refused. Unknown fields are
    // errors too, so a misspelt name does not pass unnoticed.
    for (Case c : {Case{"{\"frame\": 5, \"type\": \"tap\", \"x\": 1", "line 2: not a JSON object"},
                   Case{"[1, 2]", "line 2: not a JSON object"},
                   Case{"{\"frame\": 5, \"type\": \"shake\"}", "line 2: unknown event type \"shake\""},
                   Case{"{\"frame\": 4, \"type\": \"tap\", \"x\": 1, \"y\": 1}", "line 2: frame 4 comes after frame 5"},
                   Case{"{\"type\": \"tap\", \"x\": 1, \"y\": 1}", "line 2: no \"frame\""},
                   Case{"{\"frame\": -3, \"type\": \"tap\", \"x\": 1, \"y\": 1}", "line 2: \"frame\" is not a whole"},
                   Case{"{\"frame\": 5, \"type\": \"tap\", \"x\": \"a\", \"y\": 1}", "line 2: \"x\" is not a number"},
                   Case{"{\"frame\": 5, \"type\": \"tap\", \"x\": 1, \"y\": 1, \"z\": 1}", "line 2: unknown field \"z\""},
                   Case{"{\"frame\": 5, \"type\": \"press\", \"x\": 1, \"y\": 1, \"button\": \"thumb\"}",
                        "line 2: unknown button"},
                   Case{"{\"frame\": 5, \"type\": \"key\", \"key\": \"Hyper\"}", "line 2: unknown key"}}) {
        std::istringstream in(std::string("{\"frame\": 5, \"type\": \"tap\", \"x\": 1, \"y\": 1}\n") + c.second +
                              "\n");
        std::vector<ScriptedInput> events;
        std::string error;
        EXPECT_FALSE(InputScript::Parse(in, events, error)) << c.second;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.second << " -> " << error;
        // The valid first line is not handed out either: a script is taken whole or not at all.
        EXPECT_TRUE(events.empty());
    }
}

TEST_F(ScriptTest, ScheduledEventsArriveInTheirFrameAndRecordAsTheyCame) {
    Screen::SetSize(540, 960);
    std::vector<std::string> recorded;
    // Collects each event in script form as the input system reports it; events for which `Line`
    // returns nothing are skipped.
    Input::SetObserver([&](std::uint64_t frame, const InputEvent& e) {
        if (auto line = InputScript::Line(frame, e)) recorded.push_back(*line);
    });
    std::istringstream in(
        "{\"frame\": 2, \"type\": \"press\", \"x\": 10, \"y\": 20}\n"
        "{\"frame\": 3, \"type\": \"release\", \"x\": 10, \"y\": 20}\n"
        "{\"frame\": 3, \"type\": \"key\", \"key\": \"F5\", \"action\": \"down\"}\n");
    std::vector<ScriptedInput> events;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(in, events, error)) << error;
    // Frame numbers count from the loop reset in `SetUp`, so the first `Frame()` below is frame 1
    // and delivers nothing.
    InputScript::Schedule(events);
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // 960 - 20 = 940.
    EXPECT_EQ(Input::mousePosition(), Vector2(10, 940));  // window y down, screen y up
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F5));
    // Delivered events leave the schedule, so nothing fires a second time.
    EXPECT_EQ(Input::scheduledCount(), 0u);

    // What was recorded reads back as the same events.
    std::string joined;
    for (auto& l : recorded) joined += l + "\n";
    std::istringstream again(joined);
    std::vector<ScriptedInput> back;
    ASSERT_TRUE(InputScript::Parse(again, back, error)) << error << "\n" << joined;
    // Press, release and a key with an explicit action each stand for one event, so three lines
    // must come back as three events.
    ASSERT_EQ(back.size(), events.size()) << joined;
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].frame, events[i].frame);
        EXPECT_EQ(back[i].event.type, events[i].event.type);
        EXPECT_EQ(back[i].event.position, events[i].event.position);
        EXPECT_EQ(back[i].event.key, events[i].event.key);
    }
}

TEST_F(UiTreeTest, ATapScheduledOnAnElementsCentreClicksIt) {
    MakeEventSystem();
    GameObject* canvas = MakeCanvas("Hud");
    // In window pixels the centre is 270 + 300 / 2 = 420 across and 480 - 700 / 2 = 130 down.
    Image* pause = MakeImage("PauseButton", canvas, {300, 700}, {120, 120});
    int clicks = 0;
    pause->gameObject()->AddComponent<Button>()->onClick += [&] { ++clicks; };
    // Stands at the mirrored position and adds 100, so a tap with both axes flipped shows up as a
    // wrong count instead of a plain miss.
    MakeImage("Other", canvas, {-300, -700}, {120, 120})->gameObject()->AddComponent<Button>()->onClick +=
        [&] { clicks += 100; };
    Frame();
    auto target = FindUiElement(ReadUiTree(), "PauseButton");
    ASSERT_TRUE(target);
    // The next `Frame()` is one short of this, so no click may have happened yet; the tap arrives
    // in the one after, and the third leaves room for a late or repeated click.
    const std::uint64_t at = Time::frameCount() + 2;
    InputScript::ScheduleTap(at, CentreOf(*target));
    Frame();
    EXPECT_EQ(clicks, 0);
    Frame();
    Frame();
    EXPECT_EQ(clicks, 1);
}
