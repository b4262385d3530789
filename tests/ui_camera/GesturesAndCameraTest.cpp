/*
 * Drives touch, mouse and camera code without a window, in three groups that share only the frame
 * step. The gesture tests queue input events, run a frame and read what InputCanvas reported
 * through its callbacks. The camera tests skip input and call GameCamera's handlers directly, then
 * look at the rig's position, its angle and the field of view. The raycaster tests click at a
 * screen point and record which object answered. Each fixture resets the loop before and after a
 * test, because scene objects live in global state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "ui/camera/ClickRaycaster.h"
#include "ui/camera/GameCamera.h"
#include "ui/camera/InputCanvas.h"

using namespace Engine;
using namespace Engine::UI;
using Game::ClickableObject;
using Game::ClickRaycaster;
using Game::GameCamera;
using Game::InputCanvas;

namespace {

// At 30 frames a second, 3 frames last 0.1 s and 15 last half a second; the frame counts below
// rest on this.
constexpr double kStep = 1.0 / 30.0;

// Builds a canvas with one InputCanvas across it and collects each callback's values in a vector,
// in the order they arrive.
class GesturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Loop::ResetAll();
        // Input is global like the loop, so it is cleared on both sides of a test; a finger left
        // down would otherwise carry over into the next one.
        Input::Reset();
        Screen::SetSize(540, 960);
        auto* es = GameObject::Create("EventSystem");
        es->AddComponent<EventSystem>();
        auto* canvas = GameObject::Create("Input Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        auto* surface = GameObject::Create("Surface", canvas);
        auto* rt = surface->AddComponent<RectTransform>();
        // Anchors at opposite corners with no extra size stretch the surface over the whole
        // canvas, so a touch at any point used below lands on it.
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        // Fully transparent: the image is there to be hit, not to be seen.
        surface->AddComponent<Image>()->color = {1, 1, 1, 0};
        input = surface->AddComponent<InputCanvas>();
        input->onTap += [this](Vector2 p) { taps.push_back(p); };
        input->onDrag += [this](Vector2 d) { drags.push_back(d); };
        input->onZoom += [this](float z) { zooms.push_back(z); };
        input->onRotate += [this](float r) { turns.push_back(r); };
        // One frame passes before the first touch, so the new objects have been through the loop
        // once.
        Frame();
    }
    void TearDown() override {
        Loop::ResetAll();
        Input::Reset();
    }
    static void Frame() { Loop::Frame(kStep); }
    // Only queues the event; the tests call Frame() afterwards to have it handled.
    static void Touch(InputEvent::Type type, int finger, Vector2 p) { Input::Push(InputEvent::Touch(type, finger, p)); }
    // Separates the parts of a test: sums and counts taken afterwards cover only the later
    // gestures.
    void Forget() {
        taps.clear();
        drags.clear();
        zooms.clear();
        turns.clear();
    }

    InputCanvas* input = nullptr;
    std::vector<Vector2> taps, drags;
    std::vector<float> zooms, turns;
};

}  // namespace

TEST_F(GesturesTest, AQuickTapTapsAndAStillHoldDoesNot) {
    struct Case {
        const char* what;
        int heldFrames;  // frames between the press and the release
        bool taps;
    };
    for (Case c : {Case{"released in the same frame", 0, true}, Case{"released after 0.1 s", 3, true},
                   Case{"held still for 0.3 s", 9, false}}) {
        Forget();
        Touch(InputEvent::Type::TouchDown, 0, {270, 480});
        Frame();
        // The extra frames set the length of the hold: 3 add 0.1 s, which must still be a tap, and
        // 9 add 0.3 s, which must not.
        for (int i = 0; i < c.heldFrames; ++i) Frame();
        Touch(InputEvent::Type::TouchUp, 0, {270, 480});
        Frame();
        if (c.taps) {
            // Comparing the whole vector also proves that the tap is reported once, not only at
            // the right point.
            ASSERT_EQ(taps, std::vector<Vector2>{Vector2(270, 480)}) << c.what;
            EXPECT_TRUE(drags.empty()) << c.what;
        } else {
            EXPECT_TRUE(taps.empty()) << c.what;
            // Past the tap time a still finger is a drag that does not move.
            ASSERT_FALSE(drags.empty()) << c.what;
            for (Vector2 d : drags) EXPECT_EQ(d, Vector2(0, 0)) << c.what;
        }
    }
}

TEST_F(GesturesTest, OneFingerDragsWithZeroZoomAndNoTurnTwoFingersPinchAndTwist) {
    Touch(InputEvent::Type::TouchDown, 0, {100, 400});
    Frame();
    // Five moves of 27 pixels, one per frame, take the finger from x = 100 to 235.
    for (int i = 1; i <= 5; ++i) {
        Touch(InputEvent::Type::TouchMove, 0, {100 + 27.f * i, 400});
        Frame();
    }
    Touch(InputEvent::Type::TouchUp, 0, {235, 400});
    Frame();
    EXPECT_TRUE(taps.empty());
    ASSERT_FALSE(drags.empty());
    float dragged = 0;
    // The steps are summed, so the check does not depend on how the movement is split between
    // callbacks.
    for (Vector2 d : drags) dragged += d.x;
    EXPECT_NEAR(dragged, -0.25f, 1e-4f);  // 135 of 540 pixels to the right: the view follows the finger
    // A drag is reported together with a zoom of exactly 0, so the two lists must be equally long.
    ASSERT_EQ(zooms.size(), drags.size());
    for (float z : zooms) EXPECT_EQ(z, 0.f);
    EXPECT_TRUE(turns.empty());

    // Two fingers 108 pixels apart spread to 216 while their line turns by 90 degrees.
    Forget();
    Touch(InputEvent::Type::TouchDown, 0, {216, 480});
    Touch(InputEvent::Type::TouchDown, 1, {324, 480});
    Frame();
    // Both moves are queued before one frame, so they count as a single change. The midpoint stays
    // at (270, 480), while each finger's distance from it grows from 54 to 108 pixels, which is
    // 0.1 to 0.2 of the 540 pixel width.
    Touch(InputEvent::Type::TouchMove, 0, {270, 372});
    Touch(InputEvent::Type::TouchMove, 1, {270, 588});
    Frame();
    Touch(InputEvent::Type::TouchUp, 0, {270, 372});
    Touch(InputEvent::Type::TouchUp, 1, {270, 588});
    Frame();
    float zoomed = 0, turned = 0;
    for (float z : zooms) zoomed += z;
    for (float r : turns) turned += r;
    EXPECT_NEAR(zoomed, 0.1f, 1e-4f);  // the mean radius grows from 0.1 to 0.2 screen widths
    EXPECT_NEAR(turned, 90.f, 1e-3f);
    EXPECT_TRUE(taps.empty());
}

TEST_F(GesturesTest, TheWheelZoomsAndTheRightButtonTurns) {
    // Puts the pointer over the surface first, so that the wheel has a target.
    Input::Push(InputEvent::MouseMove({270, 480}));
    Input::Push(InputEvent::Wheel({0, 2}));
    Frame();
    ASSERT_FALSE(zooms.empty());
    // Two wheel units give 0.2, so one unit is worth 0.1 of zoom.
    EXPECT_NEAR(zooms.back(), 0.2f, 1e-5f);

    Input::Push(InputEvent::MouseDown({100, 480}, MouseButton::Right));
    Frame();
    Input::Push(InputEvent::MouseMove({370, 480}));
    Frame();
    Input::Push(InputEvent::MouseUp({370, 480}, MouseButton::Right));
    Frame();
    float turned = 0;
    for (float r : turns) turned += r;
    EXPECT_NEAR(turned, 90.f, 1e-3f);  // half the width
    // Neither the wheel nor the right button may leak into the drag and tap callbacks, or turning
    // the view would also move it.
    EXPECT_TRUE(drags.empty());
    EXPECT_TRUE(taps.empty());
}

namespace {

// A rig at the origin carries a camera 10 units up and 10 back, pitched down by 45 degrees. The
// borders are narrow enough for one call to reach them.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Loop::ResetAll();
        Screen::SetSize(540, 960);
        rig = GameObject::Create("Camera Rig");
        auto* camGo = GameObject::Create("Main Camera", rig);
        camGo->transform().SetLocalPosition({0, 10, -10});
        camGo->transform().SetLocalEulerAngles({45, 0, 0});
        camera = camGo->AddComponent<Camera>();
        camera->fieldOfView = 40;
        gameCamera = rig->AddComponent<GameCamera>();
        // The rig is its own turning point, so pans show in its position and turns in its local y
        // angle.
        gameCamera->rotatePoint = &rig->transform();
        gameCamera->dragSensitive = 0.1f;
        gameCamera->positionBorderX = {-10, 10};
        gameCamera->positionBorderZ = {-20, 20};
        gameCamera->zoomBorder = {20, 60};
        gameCamera->anglesBorder = {-45, 45};
        Loop::Frame(kStep);
    }
    void TearDown() override { Loop::ResetAll(); }
    Vector3 Pivot() const { return rig->transform().position(); }

    GameObject* rig = nullptr;
    Camera* camera = nullptr;
    GameCamera* gameCamera = nullptr;
};

}  // namespace

TEST_F(CameraTest, APanStopsAtTheBorderOnThatAxisOnly) {
    struct Case {
        Vector3 from;
        Vector2 drag;
        bool xAtBorder, zAtBorder;
    };
    // One screen width of drag moves zoom (40) x dragSensitive (0.1) = 4 units sideways.
    for (Case c : {Case{{9, 0, 0}, {1, 0.5f}, true, false}, Case{{0, 0, 19}, {0.5f, 1}, false, true},
                   Case{{-9, 0, -19}, {-1, -1}, true, true}, Case{{0, 0, 0}, {1, 1}, false, false}}) {
        rig->transform().SetPosition(c.from);
        gameCamera->OnDrag(c.drag);
        const Vector3 p = Pivot();
        // The camera looks down at 45 degrees, so a vertical drag covers more ground than a
        // sideways one and is divided by the sine of the pitch. In the first case 0.5 / 0.7071 x 4
        // gives about 2.83 units along z, while x would go from 9 to 13 and is held at 10.
        const float zMove = c.drag.y / std::sin(45.f * 3.14159265f / 180.f) * 4.f;
        EXPECT_FLOAT_EQ(p.x, c.xAtBorder ? (c.drag.x > 0 ? 10.f : -10.f) : c.from.x + c.drag.x * 4.f);
        EXPECT_NEAR(p.z, c.zAtBorder ? (c.drag.y > 0 ? 20.f : -20.f) : c.from.z + zMove, 1e-4f);
        EXPECT_FLOAT_EQ(p.y, 0.f);
    }
}

TEST_F(CameraTest, ZoomAndTurnStayWithinTheirBorders) {
    // With a factor of 100 the field of view goes 40 + 10 = 50, then 50 + 100 is held at 60, and
    // 60 - 500 is held at 20.
    gameCamera->zoomSensitive = 100;
    gameCamera->OnZoom(0.1f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50);
    gameCamera->OnZoom(1);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
    gameCamera->OnZoom(-5);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 20);

    // With a factor of -1 a twist of 30 turns the rig to +30; the second would make 60 and is held
    // at the border of 45.
    gameCamera->rotateSensitive = -1;
    gameCamera->OnRotate(30);
    EXPECT_NEAR(rig->transform().localEulerAngles().y, 30, 1e-3);
    gameCamera->OnRotate(30);
    EXPECT_NEAR(rig->transform().localEulerAngles().y, 45, 1e-3);
}

TEST_F(CameraTest, GesturesMoveNothingDuringAFlightAndMoveAgainAfterIt) {
    gameCamera->MoveTo(1.0f, Vector3(5, 0, 5));
    EXPECT_TRUE(gameCamera->locked());
    // 15 frames are 0.5 s of the 1 s flight. The wide bounds below leave the easing curve open and
    // only ask that the rig is under way.
    for (int i = 0; i < 15; ++i) Loop::Frame(kStep);  // half way
    const Vector3 halfWay = Pivot();
    EXPECT_GT(halfWay.x, 0.5f);
    EXPECT_LT(halfWay.x, 4.5f);
    gameCamera->OnDrag({1, 0});
    gameCamera->OnZoom(10);
    gameCamera->OnRotate(10);
    EXPECT_EQ(Pivot(), halfWay);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40);
    EXPECT_NEAR(rig->transform().localEulerAngles().y, 0, 1e-4);

    // Paused games still fly: the flight counts real time.
    Time::SetTimeScale(0);
    // 15 + 20 frames make about 1.17 s, enough to end the flight only if it ignores the time scale
    // of 0.
    for (int i = 0; i < 20; ++i) Loop::Frame(kStep);
    Time::SetTimeScale(1);
    EXPECT_FALSE(gameCamera->locked());
    EXPECT_NEAR(Pivot().x, 5, 1e-4);
    gameCamera->OnDrag({1, 0});
    // A full-width drag is worth 4 units, so 5 becomes 9 once the flight has released the camera.
    EXPECT_NEAR(Pivot().x, 9, 1e-4);

    // A lock held by someone else stops them too.
    gameCamera->Locked = true;
    gameCamera->OnDrag({-1, 0});
    EXPECT_NEAR(Pivot().x, 9, 1e-4);
}

namespace {

// The camera sits at z = -10 and the targets lie straight ahead of it on the z axis, so a click at
// the screen's centre, (270, 480), passes through all of them.
class RaycasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Loop::ResetAll();
        Screen::SetSize(540, 960);
        auto* camGo = GameObject::Create("Main Camera");
        camGo->transform().SetPosition({0, 0, -10});
        camGo->AddComponent<Camera>();
        raycaster = GameObject::Create("Raycaster")->AddComponent<ClickRaycaster>();
    }
    void TearDown() override { Loop::ResetAll(); }
    ClickableObject* Target(const char* name, float z, int priority) {
        auto* go = GameObject::Create(name);
        go->transform().SetPosition({0, 0, z});
        go->AddComponent<BoxCollider>();
        auto* c = go->AddComponent<ClickableObject>();
        c->clickPriority = priority;
        // The callback keeps the bare pointer, so the name must outlive the object; the tests pass
        // string literals.
        c->onClick += [this, name] { clicked.push_back(name); };
        return c;
    }
    std::vector<std::string> clicked;
    ClickRaycaster* raycaster = nullptr;
};

}  // namespace

TEST_F(RaycasterTest, TheHigherPriorityWinsEvenFartherAwayEqualOnesGoToTheNearest) {
    struct Case {
        const char* what;
        int nearPriority, farPriority;
        bool usePriority;
        const char* wins;
    };
    for (Case c : {Case{"higher priority farther away", 0, 1, true, "far"},
                   Case{"higher priority nearer", 1, 0, true, "near"},
                   Case{"equal priorities", 2, 2, true, "near"},
                   Case{"priorities ignored", 0, 1, false, "near"}}) {
        // Each case needs an empty scene, and SetUp() also replaces the raycaster pointer, which
        // the reset has made stale. The list of clicks belongs to the fixture and is cleared by
        // hand.
        Loop::ResetAll();
        SetUp();
        clicked.clear();
        Target("near", 0, c.nearPriority);
        Target("far", 5, c.farPriority);
        // Its priority of 5 would beat both others if inactive objects were counted.
        Target("plain", 2.5f, 5)->gameObject()->SetActive(false);  // inactive objects are not there
        raycaster->usePriority = c.usePriority;
        raycaster->Click({270, 480});
        EXPECT_EQ(clicked, std::vector<std::string>{c.wins}) << c.what;
    }
    // Beyond maxDistance or beside everything: nothing.
    clicked.clear();
    // The nearest target is centred 10 units from the camera, out of reach at 5. The limit is then
    // raised again, so that the corner click can fail only because nothing lies under it.
    raycaster->maxDistance = 5;
    raycaster->Click({270, 480});
    raycaster->maxDistance = 1000;
    raycaster->Click({10, 10});
    EXPECT_TRUE(clicked.empty());
}
