/*
 * Drives the UI event system and the polled input state with synthetic events. A test builds
 * canvases, images and sometimes colliders, pushes events into the Input queue, and runs Frame()
 * to have them processed. It then checks click counters, component state, the polled Input
 * getters, or a shared log of "name:kind#pointerId" strings written by Recorder components. Pushed
 * events have no effect until a frame runs, while raycast queries through TopName answer at once.
 * Small helper components defined between the tests cover world clicks, polling from Update, and
 * overriding a button's state transitions.
 */
#include <algorithm>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

using namespace UiTest;

namespace {

// Recorders attached through Record write into one log owned by the fixture, so a test can check
// the order of events across several objects as well as on one.
class EventSystemTest : public UiTestBase {
protected:
    // The order matters: es keeps whatever current() returns at this moment, so the event system
    // has to be made first.
    void SetUp() override {
        UiTestBase::SetUp();
        MakeEventSystem();
        es = EventSystem::current();
    }

    // Screen point of a canvas position relative to the centre (the canvas scale is 1 at 1080x1920).
    static Vector2 At(float x, float y = 0) { return {540 + x, 960 + y}; }

    // Recorder gets the address of the fixture's log, so entries from different objects end up
    // interleaved in the order the events were delivered.
    Recorder* Record(GameObject* go) {
        auto* r = go->AddComponent<Recorder>();
        r->log = &log;
        return r;
    }
    // Returns a filtered copy and leaves the log as it is. Matching on ":" + kind + "#" compares
    // the whole kind: "enter" drops "panel:enter#-1" but would keep "center:down#-1".
    std::vector<std::string> Without(const std::vector<std::string>& kinds) const {
        std::vector<std::string> out;
        for (auto& l : log) {
            bool skip = false;
            for (auto& k : kinds) skip = skip || l.find(":" + k + "#") != std::string::npos;
            if (!skip) out.push_back(l);
        }
        return out;
    }
    std::string TopName(Vector2 p) {
        auto r = es->RaycastTop(p);
        return r.gameObject ? r.gameObject->name : "<none>";
    }
    // Press and release land in the same frame, so a click depends on the queued events being
    // handled one by one and in order, not on the state at the end of the frame.
    void Tap(Vector2 p) {
        Input::Push(InputEvent::MouseDown(p));
        Input::Push(InputEvent::MouseUp(p));
        Frame();
    }

    EventSystem* es = nullptr;
    // Entries are in delivery order. The mouse's left button appears as pointer -1, a touch as its
    // finger id.
    std::vector<std::string> log;
};

using V = std::vector<std::string>;

}  // namespace

TEST_F(EventSystemTest, HitTestingPicksTheTopmostRaycastTarget) {
    // The front canvas is created first: sort order decides, not creation.
    GameObject* front = MakeCanvas("Front", 5);
    GameObject* back = MakeCanvas("Back", 0);
    MakeImage("low", back, {0, 0}, {400, 400});
    MakeImage("high", front, {0, 0}, {200, 200});
    // Shifted by 50, this covers x from -50 to 150, while "high" covers -100 to 100 and "low" -200
    // to 200. That is why -80 finds only "high" above "low", -150 finds only "low", and -300 finds
    // nothing.
    Image* sibling = MakeImage("highSibling", front, {50, 0}, {200, 200});
    // The raycasts below come before any Frame(), so the layout has to be brought up to date by
    // hand.
    Canvas::ForceUpdateCanvases();

    EXPECT_EQ(TopName(At(0)), "highSibling") << "a later sibling draws on top";
    EXPECT_EQ(TopName(At(-80)), "high");
    EXPECT_EQ(TopName(At(-150)), "low") << "only the back canvas there";
    EXPECT_EQ(TopName(At(-300)), "<none>");

    // Each switch below is put back before the next one is tried, so every expectation depends on
    // a single change.
    sibling->raycastTarget = false;
    EXPECT_EQ(TopName(At(0)), "high") << "not a raycast target";
    sibling->raycastTarget = true;

    // The group sits on the front canvas and so covers both "high" and "highSibling". When it
    // stops blocking, the hit falls through to the other canvas.
    auto* group = front->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(TopName(At(0)), "low") << "a group that does not block lets the pointer through";
    group->blocksRaycasts = true;
    group->alpha = 0;
    EXPECT_EQ(TopName(At(0)), "highSibling") << "an invisible group still blocks";
    group->alpha = 1;

    sibling->gameObject()->SetActive(false);
    EXPECT_EQ(TopName(At(0)), "high") << "inactive";
    sibling->gameObject()->SetActive(true);

    // -1 sorts below the back canvas's 0. No frame runs in between, so the raycast has to use the
    // current sorting order.
    front->GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(TopName(At(0)), "low") << "the front canvas went behind";
    front->GetComponent<Canvas>()->sortingOrder = 5;

    // A mask clips its children for hit tests too.
    Image* viewport = MakeImage("viewport", front, {0, 400}, {100, 100});
    // With the viewport itself out of the hit test, a hit here can only come from its child, and
    // the mask must clip even though its own image is no target.
    viewport->raycastTarget = false;
    viewport->gameObject()->AddComponent<RectMask2D>();
    MakeImage("clipped", viewport->gameObject(), {0, 0}, {600, 100});
    EXPECT_EQ(TopName(At(0, 400)), "clipped");
    EXPECT_EQ(TopName(At(250, 400)), "<none>") << "outside the mask";
}

TEST_F(EventSystemTest, ClicksBubbleToTheNearestHandlerAndRespectInteractable) {
    GameObject* canvas = MakeCanvas();
    // This reaches x = 300 and the panel in front only 150, so a tap at 250 lands here and nowhere
    // else.
    Record(MakeImage("behind", canvas, {0, 0}, {600, 600})->gameObject());
    Image* panel = MakeImage("panel", canvas, {0, 0}, {300, 300});
    auto* button = panel->gameObject()->AddComponent<Button>();
    MakeImage("icon", panel->gameObject(), {0, 0}, {50, 50});  // no handlers: events bubble to the button
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });

    // The first tap hits the icon, which reaches x = 25, and has to bubble up. The second, at 100,
    // hits the panel directly.
    Tap(At(0));
    EXPECT_EQ(clicks, 1);
    Tap(At(100));
    EXPECT_EQ(clicks, 2);

    button->interactable = false;
    Tap(At(0));
    EXPECT_EQ(clicks, 2) << "a disabled button does not click";
    // Hover entries are filtered out because the check is about presses: a disabled button must
    // swallow the tap and not hand it on to the recorder behind it.
    EXPECT_TRUE(Without({"enter", "exit"}).empty()) << "and still blocks what is behind it";

    button->interactable = true;
    // The button's own interactable flag is true again, so only the group on its ancestor can stop
    // the click.
    auto* group = canvas->AddComponent<CanvasGroup>();
    group->interactable = false;
    Tap(At(0));
    EXPECT_EQ(clicks, 2) << "a non-interactable group disables its buttons";
    group->interactable = true;
    Tap(At(0));
    EXPECT_EQ(clicks, 3);

    // Releasing somewhere else is no click.
    Input::Push(InputEvent::MouseDown(At(0)));
    // x = 400 is outside both the panel and "behind", so the release has no element under it that
    // could take a click.
    Input::Push(InputEvent::MouseUp(At(400)));
    Frame();
    EXPECT_EQ(clicks, 3);
    Tap(At(250));
    // The log is never cleared in this test, so the exact match also proves that none of the
    // earlier taps reached "behind".
    EXPECT_EQ(Without({"enter", "exit"}), (V{"behind:down#-1", "behind:up#-1", "behind:click#-1"}));
}

TEST_F(EventSystemTest, ADragBeginsPastTheThresholdAndNeverClicks) {
    GameObject* canvas = MakeCanvas();
    Record(MakeImage("panel", canvas, {0, 0}, {600, 600})->gameObject());

    Input::Push(InputEvent::MouseDown(At(0)));
    Input::Push(InputEvent::MouseMove(At(3)));  // inside the threshold: still a tap
    Frame();
    // This one move yields two entries, begin and then the first drag. The move to 60 adds the
    // second drag, and the release logs up before end.
    Input::Push(InputEvent::MouseMove(At(40)));
    Frame();
    Input::Push(InputEvent::MouseMove(At(60)));
    Input::Push(InputEvent::MouseUp(At(60)));
    Frame();
    EXPECT_EQ(Without({"enter", "exit"}), (V{"panel:down#-1", "panel:begin#-1", "panel:drag#-1",
                                             "panel:drag#-1", "panel:up#-1", "panel:end#-1"}));

    log.clear();
    Input::Push(InputEvent::MouseDown(At(0)));
    // The offset (3, 4) is 5 pixels long, still short enough for a click.
    Input::Push(InputEvent::MouseMove(At(3, 4)));
    Input::Push(InputEvent::MouseUp(At(3, 4)));
    Frame();
    EXPECT_EQ(Without({"enter", "exit"}), (V{"panel:down#-1", "panel:up#-1", "panel:click#-1"}));

    // Losing the focus lets go of the press: no click when the button comes up later.
    log.clear();
    Input::Push(InputEvent::MouseDown(At(0)));
    // The release is logged here, when the focus goes. The MouseUp that follows finds no press to
    // end, so there is one "up" entry and no click.
    Input::Push(InputEvent{InputEvent::Type::FocusLost});
    Input::Push(InputEvent::MouseUp(At(0)));
    Frame();
    EXPECT_EQ(Without({"enter", "exit"}), (V{"panel:down#-1", "panel:up#-1"}));

    // On a dense phone screen a fingertip's 20 pixels are still a tap.
    Screen::SetDpi(480);
    log.clear();
    Input::Push(InputEvent::MouseDown(At(0)));
    // 20 pixels at 480 dpi is 1/24 inch, the same physical distance as 4 pixels at 96 dpi.
    Input::Push(InputEvent::MouseMove(At(20)));
    Input::Push(InputEvent::MouseUp(At(20)));
    Frame();
    EXPECT_EQ(Without({"enter", "exit"}), (V{"panel:down#-1", "panel:up#-1", "panel:click#-1"}));
    // The dpi is static state, so it is put back before the next drag is measured.
    Screen::SetDpi(96);

    // Dragging off the element and back: the drag continues, and ends with no click.
    log.clear();
    Input::Push(InputEvent::MouseDown(At(0)));
    Input::Push(InputEvent::MouseMove(At(800)));
    // The pointer is back where it was pressed, at distance 0, but a drag that has begun does not
    // turn back into a tap.
    Input::Push(InputEvent::MouseMove(At(0)));
    Input::Push(InputEvent::MouseUp(At(0)));
    Frame();
    EXPECT_EQ(Without({"enter", "exit"}), (V{"panel:down#-1", "panel:begin#-1", "panel:drag#-1",
                                             "panel:drag#-1", "panel:up#-1", "panel:end#-1"}));
}

TEST_F(EventSystemTest, AButtonInAScrollViewClicksOnTapAndScrollsOnDrag) {
    GameObject* canvas = MakeCanvas();
    Image* view = MakeImage("view", canvas, {0, 0}, {400, 400});
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    view->gameObject()->AddComponent<RectMask2D>();
    // Anchored to the view's top edge and 1200 tall in a view of 400, the content has 800 units to
    // scroll, so the 100 used here stays well away from the end.
    auto* content = MakeRect("content", view->gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1200});
    scroll->content = content;
    scroll->horizontal = false;
    // Without inertia the content stops with the pointer, so its final position can be compared
    // with a fixed number.
    scroll->inertia = false;
    Image* item = MakeImage("item", content->gameObject(), {0, 0}, {300, 100});
    // Anchored to the top centre of the content. The view's top is at y = 200 from the screen
    // centre, so an offset of -100 puts the item at y = 100, the point used as onItem.
    item->rectTransform()->anchorMin = item->rectTransform()->anchorMax = {0.5f, 1};
    item->rectTransform()->anchoredPosition = {0, -100};
    auto* button = item->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    Canvas::ForceUpdateCanvases();
    const Vector2 onItem = At(0, 100);
    ASSERT_EQ(TopName(onItem), "item");

    Tap(onItem);
    EXPECT_EQ(clicks, 1);

    Input::Push(InputEvent::MouseDown(onItem));
    Frame();
    // These 50 pixels pass the threshold and start the drag. Content movement is counted from
    // here, so going on to 150 scrolls by 150 - 50 = 100.
    Input::Push(InputEvent::MouseMove(onItem + Vector2(0, 50)));
    Frame();
    Input::Push(InputEvent::MouseMove(onItem + Vector2(0, 150)));
    Input::Push(InputEvent::MouseUp(onItem + Vector2(0, 150)));
    Frame();
    EXPECT_EQ(clicks, 1) << "the drag went to the scroll view";
    EXPECT_NEAR(content->anchoredPosition.y, 100, 0.5f) << "it follows the pointer from where the drag began";
    // The pointer ends at y = 250, above the view's top edge at 200 where the mask clips the item,
    // so no hover keeps the button Highlighted.
    EXPECT_EQ(button->currentState(), Selectable::State::Normal) << "the button let go when the drag began";
}

TEST_F(EventSystemTest, EachFingerReachesItsHandlersWithItsId) {
    GameObject* canvas = MakeCanvas();
    Record(MakeImage("left", canvas, {-300, 0}, {300, 300})->gameObject());
    Record(MakeImage("right", canvas, {300, 0}, {300, 300})->gameObject());
    using T = InputEvent::Type;

    Input::Push(InputEvent::Touch(T::TouchDown, 3, At(-300)));
    // Touches are listed in the order they went down, so index 1 is finger 7. The index and the
    // finger id are separate numbers.
    Input::Push(InputEvent::Touch(T::TouchDown, 7, At(300)));
    Frame();
    EXPECT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 7);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_TRUE(es->IsPointerOverGameObject(3));

    // Moving from -300 to -250 gives the delta of 50 checked below, and is also far enough to
    // start a drag for finger 3, which therefore gets no click.
    Input::Push(InputEvent::Touch(T::TouchMove, 3, At(-250)));
    Input::Push(InputEvent::Touch(T::TouchUp, 7, At(300)));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_NEAR(Input::GetTouch(0).deltaPosition.x, 50, 1e-4);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    Input::Push(InputEvent::Touch(T::TouchUp, 3, At(-250)));
    Frame();
    // A lifted finger is still listed as Ended in the frame of its release, as finger 7 was above,
    // so a second frame is run before the count is expected to be 0.
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);

    // The two fingers' events are interleaved in the log, so each object is checked by itself.
    // rfind(prefix, 0) == 0 is a starts-with test, and the ":" stops a name from matching a longer
    // one.
    auto of = [&](const std::string& name) {
        V out;
        for (auto& l : log)
            if (l.rfind(name + ":", 0) == 0) out.push_back(l);
        return out;
    };
    // The exit comes last because a lifted finger no longer hovers over anything, unlike the
    // mouse.
    EXPECT_EQ(of("left"), (V{"left:enter#3", "left:down#3", "left:begin#3", "left:drag#3", "left:up#3",
                             "left:end#3", "left:exit#3"}));
    EXPECT_EQ(of("right"),
              (V{"right:enter#7", "right:down#7", "right:up#7", "right:click#7", "right:exit#7"}));

    // A cancelled touch releases without a click.
    log.clear();
    Input::Push(InputEvent::Touch(T::TouchDown, 1, At(300)));
    Input::Push(InputEvent::Touch(T::TouchCancel, 1, At(300)));
    Frame();
    EXPECT_EQ(of("right"), (V{"right:enter#1", "right:down#1", "right:up#1", "right:exit#1"}));
}

TEST_F(EventSystemTest, HoverEntersAndExitsAlongTheHierarchyAndTheWheelScrolls) {
    GameObject* canvas = MakeCanvas();
    Image* outer = MakeImage("outer", canvas, {0, 0}, {400, 400});
    Record(outer->gameObject());
    Image* inner = MakeImage("inner", outer->gameObject(), {0, 0}, {100, 100});
    Record(inner->gameObject());

    // x = 150 is on "outer" only, 0 is on "inner", and 900 is off both. All five events share one
    // frame, so each must be handled at its own position.
    Input::Push(InputEvent::MouseMove(At(150)));
    Input::Push(InputEvent::MouseMove(At(0)));
    Input::Push(InputEvent::Wheel({0, 1}));
    Input::Push(InputEvent::MouseMove(At(150)));
    Input::Push(InputEvent::MouseMove(At(900)));
    Frame();
    // Moving onto the child does not exit the parent, so "outer" enters once and exits once. The
    // wheel goes to the innermost handler under the pointer at the time it turned.
    EXPECT_EQ(log,
              (V{"outer:enter#-1", "inner:enter#-1", "inner:scroll#-1", "inner:exit#-1", "outer:exit#-1"}));
    EXPECT_FALSE(es->IsPointerOverGameObject());
    EXPECT_NEAR(Input::mouseScrollDelta().y, 1, 1e-6);
    // The position is that of the last move, 540 + 900 = 1440.
    EXPECT_NEAR(Input::mousePosition().x, 1440, 1e-4);
}

namespace {
// Collects the ids of the pointers that clicked and checks that the hit came from the world, at a
// positive distance. taps is used without a null check, so it has to be set before the first
// click.
class WorldTap : public Component, public IPointerClickHandler {
    ENGINE_COMPONENT(WorldTap)
public:
    std::vector<int>* taps = nullptr;
    void OnPointerClick(PointerEventData& e) override {
        taps->push_back(e.pointerId);
        EXPECT_TRUE(e.pointerCurrentRaycast.isWorld);
        EXPECT_GT(e.pointerCurrentRaycast.distance, 0);
    }
};
}  // namespace

TEST_F(EventSystemTest, TapsNoUiElementTookGoToTheWorldObjectUnderThePointer) {
    auto* camGo = GameObject::Create("Main Camera");
    camGo->transform().SetPosition({0, 10, -10});
    camGo->transform().LookAt({0, 0, 0});
    auto* cam = camGo->AddComponent<Camera>();

    auto* platform = GameObject::Create("platform");
    auto* box = platform->AddComponent<BoxCollider>();
    box->size = {2, 2, 2};
    // The handler sits on the parent of the collider's object: world events bubble too.
    auto* part = GameObject::Create("part", platform);
    // The box ends at x = 1, so a tap aimed at 2.5 hits only this sphere. The click then has to
    // climb from "part" to the handler on "platform".
    part->AddComponent<SphereCollider>()->center = {2.5f, 0, 0};
    std::vector<int> taps;
    platform->AddComponent<WorldTap>()->taps = &taps;

    GameObject* canvas = MakeCanvas();
    const Vector2 boxOnScreen(cam->WorldToScreenPoint({0, 0, 0}));
    const Vector2 sphereOnScreen(cam->WorldToScreenPoint({2.5f, 0, 0}));
    using T = InputEvent::Type;
    // Two different fingers tap in the same frame, so the recorded ids show which tap arrived and
    // in what order.
    Input::Push(InputEvent::Touch(T::TouchDown, 2, boxOnScreen));
    Input::Push(InputEvent::Touch(T::TouchUp, 2, boxOnScreen));
    Input::Push(InputEvent::Touch(T::TouchDown, 4, sphereOnScreen));
    Input::Push(InputEvent::Touch(T::TouchUp, 4, sphereOnScreen));
    Frame();
    EXPECT_EQ(taps, (std::vector<int>{2, 4}));

    // A panel over the box takes the tap.
    Image* panel = MakeImage("panel", canvas, boxOnScreen - Vector2(540, 960), {200, 200});
    Tap(boxOnScreen);
    EXPECT_EQ(taps.size(), 2u);
    EXPECT_EQ(TopName(boxOnScreen), "panel");
    panel->gameObject()->SetActive(false);
    Tap(boxOnScreen);
    // The new entry is -1 because Tap uses the mouse, and it appears only once the panel is
    // hidden.
    EXPECT_EQ(taps, (std::vector<int>{2, 4, -1}));

    Tap(Vector2(5, 5));  // sky
    EXPECT_EQ(taps.size(), 3u);
}

TEST_F(EventSystemTest, ButtonTintFollowsHoverPressAndDisabled) {
    GameObject* canvas = MakeCanvas();
    Image* img = MakeImage("button", canvas, {0, 0}, {200, 200});
    auto* button = img->gameObject()->AddComponent<Button>();
    button->colors.fadeDuration = 0.1f;
    // Lets the button apply its normal tint before the pointer arrives.
    Frame();
    EXPECT_EQ(img->tintColor, button->colors.normalColor);

    Input::Push(InputEvent::MouseMove(At(0)));
    Frame();
    EXPECT_EQ(button->currentState(), Selectable::State::Highlighted);
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(img->tintColor, button->colors.highlightedColor) << "faded in after fadeDuration";

    Input::Push(InputEvent::MouseDown(At(0)));
    // 0.05 s is half of the 0.1 s fade, so the state has already changed while the tint is still
    // on its way.
    Frame(0.05);
    EXPECT_EQ(button->currentState(), Selectable::State::Pressed);
    EXPECT_NE(img->tintColor, button->colors.pressedColor) << "half way";
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(img->tintColor, button->colors.pressedColor);

    Input::Push(InputEvent::MouseUp(At(0)));
    // Set before the frame that handles the release, so the button ends up Disabled even though
    // the pointer is still over it.
    button->interactable = false;
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(button->currentState(), Selectable::State::Disabled);
    EXPECT_EQ(img->tintColor, button->colors.disabledColor);
}

TEST_F(EventSystemTest, PolledMouseButtonsLastOneFrame) {
    Input::Push(InputEvent::MouseDown({10, 20}, MouseButton::Right));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    // A frame with no events: the "down" edge is gone, while the button still counts as held.
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButton(1));
    Input::Push(InputEvent::MouseUp({10, 20}, MouseButton::Right));
    Input::Push(InputEvent::Key(InputEvent::Type::KeyDown, KeyCode::Escape));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    // No KeyUp was pushed for Escape, so the key-up seen below can only come from the focus loss.
    Input::Push(InputEvent{InputEvent::Type::FocusLost});
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape)) << "focus loss releases held keys";
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST_F(EventSystemTest, TheFirstFingerStandsInForTheMouseInThePolledState) {
    using T = InputEvent::Type;
    Input::Push(InputEvent::Touch(T::TouchDown, 5, {100, 200}));
    Input::Push(InputEvent::Touch(T::TouchDown, 6, {300, 300}));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vector2(100, 200)) << "the second finger does not take over";
    Input::Push(InputEvent::Touch(T::TouchMove, 5, {110, 210}));
    // Lifting the second finger must not release the simulated button, which belongs to finger 5.
    Input::Push(InputEvent::Touch(T::TouchUp, 6, {300, 300}));
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), Vector2(110, 210));
    Input::Push(InputEvent::Touch(T::TouchUp, 5, {120, 220}));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), Vector2(120, 220));
    // The simulation only feeds the polled getters. Asking for the mouse pointer finds nothing,
    // because the touches were tracked under their own ids.
    EXPECT_FALSE(es->IsPointerOverGameObject(kMouseLeftId)) << "the event system keeps fingers apart";

    // With the simulation off a touch leaves mouse button 0 alone, but is still listed as a touch.
    Input::SetSimulateMouseWithTouches(false);
    Input::Push(InputEvent::Touch(T::TouchDown, 1, {5, 5}));
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::touchCount(), 1);
}

namespace {
// Game code deciding in its Update whether a lifted finger tapped the world or a panel.
class TapDecider : public Component {
    ENGINE_COMPONENT(TapDecider)
public:
    std::vector<std::string>* seen = nullptr;
    // Asks about a finger that has already been lifted, so the event system must still know what
    // it was over during this Update.
    void Update() override {
        for (const Touch& t : Input::touches())
            if (t.phase == TouchPhase::Ended)
                seen->push_back(EventSystem::current()->IsPointerOverGameObject(t.fingerId) ? "ui" : "world");
    }
};
}  // namespace

TEST_F(EventSystemTest, AFingerLiftedOverAPanelStillCountsAsOverTheUiThatFrame) {
    GameObject* canvas = MakeCanvas();
    MakeImage("panel", canvas, {0, 0}, {300, 300});
    std::vector<std::string> seen;
    GameObject::Create("Game")->AddComponent<TapDecider>()->seen = &seen;
    using T = InputEvent::Type;
    // The panel reaches x = 150, so the first point is on it and the second is not. The extra
    // frame lets the ended touch leave the list before finger id 0 is used again.
    for (Vector2 p : {At(0), At(400)}) {
        Input::Push(InputEvent::Touch(T::TouchDown, 0, p));
        Input::Push(InputEvent::Touch(T::TouchUp, 0, p));
        Frame();
        Frame();
    }
    EXPECT_EQ(seen, (V{"ui", "world"}));
    EXPECT_FALSE(es->IsPointerOverGameObject()) << "the lifted finger is gone a frame later";
}

TEST_F(EventSystemTest, AFloodOfEventsIsCappedWithAWarning) {
    // Has to exist before the flood, so that it catches the warning.
    LogCapture capture;
    // 5000 events are 904 over the limit of 4096, yet the warning is expected once, not once per
    // dropped event.
    for (int i = 0; i < 5000; ++i) Input::Push(InputEvent::MouseMove({float(i % 100), 0}));
    Frame();
    EXPECT_EQ(Input::frameEvents().size(), 4096u);
    EXPECT_EQ(
        capture.Count("Input: more than 4096 events in one frame, the rest are dropped", LogLevel::Warning),
        1u);
    // The next frame holds just this event: nothing from the flood is carried over.
    Input::Push(InputEvent::MouseMove({1, 1}));
    Frame();
    EXPECT_EQ(Input::frameEvents().size(), 1u);
}

namespace {
// A button that also fades a group with its state, as the game's windows do.
class GroupFadeButton : public Button {
    ENGINE_COMPONENT(GroupFadeButton)
public:
    std::vector<std::string> states;

protected:
    // The base call keeps the normal tinting. The group's alpha is set at once, not faded, and
    // without a CanvasGroup the state is only recorded.
    void DoStateTransition(State state, bool instant) override {
        Button::DoStateTransition(state, instant);
        // Indexed by the value of State, so the names must stay in the order of that enum.
        const char* names[] = {"normal", "highlighted", "pressed", "selected", "disabled"};
        states.push_back(names[int(state)]);
        if (auto* g = GetComponent<CanvasGroup>()) g->alpha = StateColor(state).a;
    }
    // Called when the button is deactivated, as the test below shows. Resetting alpha to 1 keeps a
    // group from staying faded after its button is switched off.
    void InstantClearState() override {
        Button::InstantClearState();
        states.push_back("clear");
        if (auto* g = GetComponent<CanvasGroup>()) g->alpha = 1;
    }
};
}  // namespace

TEST_F(EventSystemTest, ButtonSubclassesSeeEveryStateTransition) {
    GameObject* canvas = MakeCanvas();
    Image* img = MakeImage("button", canvas, {0, 0}, {200, 200});
    auto* group = img->gameObject()->AddComponent<CanvasGroup>();
    auto* button = img->gameObject()->AddComponent<GroupFadeButton>();
    Frame();
    // Three transitions in one frame: the override must see each of them, not just the last. After
    // the release the state goes back to highlighted because the pointer is still over the button.
    Input::Push(InputEvent::MouseMove(At(0)));
    Input::Push(InputEvent::MouseDown(At(0)));
    Input::Push(InputEvent::MouseUp(At(0)));
    Frame();
    button->interactable = false;
    Frame();
    EXPECT_NEAR(group->alpha, button->colors.disabledColor.a, 1e-6);
    // No frame follows, so the clear has to happen inside SetActive itself.
    img->gameObject()->SetActive(false);
    EXPECT_EQ(group->alpha, 1);
    // An exact list, so repeating a transition while the state stays the same would fail here too.
    EXPECT_EQ(button->states, (V{"normal", "highlighted", "pressed", "highlighted", "disabled", "clear"}));
}
