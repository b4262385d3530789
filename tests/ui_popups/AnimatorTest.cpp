/*
 * Drives ElementAnimator, and the BasePopup built on top of it, by stepping frames of a chosen
 * length and then reading position, alpha and active state. A test sets up a panel, calls Init,
 * then Show, Hide or their instant forms, and runs enough frames to land before, inside or after
 * the animation. Positions are offsets from the panel's resting place, so a shown panel reads (0,
 * 0, 0). A hidden panel ends up as an inactive object, but during an animated hide it stays
 * active, so checks of activeSelf after Hide need frames in between.
 */
#include <algorithm>

#include "PopupFixture.h"
#include "ui/popups/BasePopup.h"
#include "ui/popups/ElementAnimator.h"
#include "ui/popups/SingletonPopup.h"

using namespace PopupTest;
using Default::ElementAnimator;
using Default::HideSideType;

namespace {

class AnimatorTest : public PopupFixture {
protected:
    // Builds a 600x400 panel at its resting place and sets the animator's fields before Init has
    // run. The canvases are laid out here, so their sizes are ready when Init is called. Init
    // itself is left to the test, because its argument and the flags set before it, such as
    // Elastic or ShowFromHide, differ from test to test.
    ElementAnimator* Panel(HideSideType show, HideSideType hide, float showTime = 0.5f, float hideTime = 0.5f) {
        RectTransform* rt = Box("Panel", {0, 0}, {600, 400});
        rt->gameObject()->AddComponent<Image>();
        auto* a = rt->gameObject()->AddComponent<ElementAnimator>();
        a->ShowType = show;
        a->HideType = hide;
        a->ShowTime = showTime;
        a->HideTime = hideTime;
        Canvas::ForceUpdateCanvases();
        return a;
    }
    static float Y(ElementAnimator* a) { return a->CurrentPosition().y; }
};

// The smallest SingletonPopup: it is its own template argument and adds only the Destroyable
// override, so what it does on Show, Hide and Instance comes from the base.
class TestWindow : public Default::SingletonPopup<TestWindow> {
    ENGINE_COMPONENT(TestWindow)
public:
    bool Destroyable() const override { return true; }
};

}  // namespace

// The same type serves as show and hide side, so the start and hide positions must agree. Top and
// right are the canvas size plus the panel size (1920 + 400 = 2320, 1080 + 600 = 1680), while
// bottom and left are just the panel size negated. Scale and Alpha do not move the panel, so both
// positions stay zero.
TEST_F(AnimatorTest, SidePositionsComeFromTheCanvasAndTheElement) {
    struct Case {
        HideSideType type;
        Vector3 expected;
    };
    // A 600x400 panel at the centre of a 1080x1920 canvas.
    const Case cases[] = {{HideSideType::MoveTop, {0, 1920 + 400, 0}},
                          {HideSideType::MoveBottom, {0, -400, 0}},
                          {HideSideType::MoveLeft, {-600, 0, 0}},
                          {HideSideType::MoveRight, {1080 + 600, 0, 0}},
                          {HideSideType::Scale, {0, 0, 0}},
                          {HideSideType::Alpha, {0, 0, 0}}};
    for (const Case& c : cases) {
        ElementAnimator* a = Panel(c.type, c.type);
        a->Init(false);
        EXPECT_EQ(a->hidePosition(), c.expected) << int(c.type);
        EXPECT_EQ(a->startPosition(), c.expected) << int(c.type);
        // The next case builds another panel of the same name on the same canvas, so this one goes
        // at once.
        GameObject::DestroyImmediate(a->gameObject());
    }
}

TEST_F(AnimatorTest, ElasticShowOvershootsAndHideAccelerates) {
    ElementAnimator* a = Panel(HideSideType::MoveBottom, HideSideType::MoveBottom, 0.5f, 0.5f);
    a->Elastic = true;
    a->Init(false);
    a->InstantHide();
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(Y(a), -400);

    a->Show();
    // Starts far below the hidden position of -400, so the first frame replaces it. Forty frames
    // of 0.01 s reach 0.4 s, past the peak at two thirds of the 0.5 s show, about 0.33 s.
    float highest = -1e9f;
    for (int i = 0; i < 40; ++i) {
        Frame(1.0 / 100);
        highest = std::max(highest, Y(a));
    }
    // From -400 to 0: the top of 4t - 5t^2 + 2t^3 is 1.037 at t = 2/3.
    EXPECT_NEAR(highest, 0.037f * 400, 2.0f) << "about 4 % past its place";
    // Brings the total to 0.6 s, beyond the show time, so the overshoot has come back to exactly
    // 0.
    Frames(20, 1.0 / 100);
    EXPECT_FLOAT_EQ(Y(a), 0) << "settled on its place";
    EXPECT_TRUE(a->isShown());

    a->Hide();
    Frames(25, 1.0 / 100);  // half the hide time
    // A quarter at half time fits t squared: 0.5 * 0.5 * -400 = -100, where a steady move would
    // already be at -200.
    EXPECT_NEAR(Y(a), -400 * 0.25f, 4.0f) << "a quarter of the way at half time";
    Frames(30, 1.0 / 100);
    EXPECT_FALSE(a->gameObject()->activeSelf());
}

TEST_F(AnimatorTest, AnAlphaHideTakesTheShowTime) {
    // The two times are ten times apart, so the moment the panel goes inactive tells which of them
    // the alpha hide used.
    ElementAnimator* a = Panel(HideSideType::Alpha, HideSideType::Alpha, 0.2f, 2.0f);
    a->Init(false);
    a->Show();
    Frames(10, 0.05);
    ASSERT_TRUE(a->gameObject()->activeSelf());
    a->Hide();
    Frames(3, 0.05);
    EXPECT_TRUE(a->gameObject()->activeSelf()) << "still fading after 0.15 s";
    Frames(2, 0.05);
    EXPECT_FALSE(a->gameObject()->activeSelf()) << "gone after 0.25 s, long before HideTime";
}

TEST_F(AnimatorTest, ShowFromHideComesBackFromTheSideItLeftBy) {
    ElementAnimator* a = Panel(HideSideType::MoveLeft, HideSideType::MoveRight, 0.2f, 0.2f);
    a->ShowFromHide = true;
    a->Init(false);
    a->InstantHide();
    // ShowFromHide is already on, but only an instant hide has happened so far, so this show still
    // starts from the ShowType side.
    a->Show();
    Frame(0.02);
    EXPECT_LT(a->CurrentPosition().x, 0) << "the first show comes from the left";
    Frames(20, 0.02);
    a->Hide();
    Frames(20, 0.02);
    a->Show();
    // One frame of 0.02 s out of a 0.2 s show leaves the panel close to where it started, so the
    // sign of x is enough to tell the side.
    Frame(0.02);
    EXPECT_GT(a->CurrentPosition().x, 0) << "the second comes from the right, where it left";
}

TEST_F(AnimatorTest, HideCallbackComesAtOnceOrAfterTheAnimation) {
    for (bool after : {false, true}) {
        ElementAnimator* a = Panel(HideSideType::Scale, HideSideType::Scale, 0.2f, 0.2f);
        // Init's argument picks when the Hide callback runs: false calls it inside Hide, before a
        // frame has passed, and true holds it until the animation is over. The second count, after
        // 0.3 s, also proves that the early call is not repeated at the end.
        a->Init(after);
        a->InstantShow();
        int called = 0;
        a->Hide([&] { ++called; });
        EXPECT_EQ(called, after ? 0 : 1);
        Frames(15, 0.02);
        EXPECT_EQ(called, 1);
        EXPECT_FALSE(a->gameObject()->activeSelf());
        GameObject::DestroyImmediate(a->gameObject());
    }
}

TEST_F(AnimatorTest, ACanvasMovesItsContentInAChild) {
    RectTransform* rt = Box("Window", {0, 0}, {0, 0});
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->gameObject()->AddComponent<Canvas>()->overrideSorting = true;
    // Content has to exist before Init, since it is Init that creates MovingObject and puts the
    // present children under it. From then on the animator moves that child rather than the object
    // that carries the Canvas.
    Box("Content", {0, 0}, {200, 200}, rt->gameObject());
    auto* a = rt->gameObject()->AddComponent<ElementAnimator>();
    a->Init(false);
    GameObject* moving = rt->gameObject()->Find("MovingObject");
    ASSERT_NE(moving, nullptr);
    EXPECT_EQ(rt->gameObject()->childCount(), 1u);
    EXPECT_NE(moving->Find("Content"), nullptr) << "the former children moved under it";
    EXPECT_EQ(a->movingTransform(), &moving->transform());
}

TEST_F(AnimatorTest, PopupFadesItsPanelAndDrivesItsAnimators) {
    ElementAnimator* part = Panel(HideSideType::Scale, HideSideType::Scale, 0.2f, 0.2f);
    GameObject* go = GameObject::Create("TestWindow", canvas);
    go->AddComponent<RectTransform>();
    auto* popup = go->AddComponent<Default::BasePopup>();
    part->gameObject()->SetParent(go, false);
    // The test never calls Init or Show on this part; that it is shown later on is the popup's
    // doing.
    popup->additionAnimators.emplace_back(part);
    popup->showTime = popup->hideTime = 0.2f;
    auto* window = go->AddComponent<TestWindow>();
    Frame();
    EXPECT_FALSE(go->activeSelf()) << "hidden from creation";
    EXPECT_EQ(TestWindow::Instance(), window);

    int shown = 0, hidden = 0;
    popup->OnShow = [&] { ++shown; };
    popup->OnHide = [&] { ++hidden; };
    window->Show();
    EXPECT_TRUE(go->activeSelf());
    EXPECT_TRUE(window->initializedPopup);
    Frames(3, 0.05);
    // Read 0.15 s into a 0.2 s fade. The wide bounds only ask that the alpha is on its way, not
    // that it follows a certain curve.
    const float midway = popup->mainWindowCanvasGroup->alpha;
    EXPECT_GT(midway, 0.3f);
    EXPECT_LT(midway, 1.0f);
    Frames(3, 0.05);
    EXPECT_FLOAT_EQ(popup->mainWindowCanvasGroup->alpha, 1);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(part->isShown());

    window->Hide();
    EXPECT_TRUE(go->activeSelf()) << "fades out first";
    Frames(6, 0.05);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(hidden, 1);

    window->Show();
    Frames(6, 0.05);
    window->PreInitialize();
    EXPECT_FALSE(go->activeSelf()) << "the scene start hides it at once";
    EXPECT_FLOAT_EQ(popup->mainWindowCanvasGroup->alpha, 0);
}

TEST_F(AnimatorTest, BackgroundClosesOnlyWhenAllowed) {
    GameObject* go = GameObject::Create("Popup", canvas);
    go->AddComponent<RectTransform>();
    auto* popup = go->AddComponent<Default::BasePopup>();
    popup->Init(false);
    popup->InstantShow();
    // closeByBackground has not been set yet, so its default must refuse the click. The second of
    // waiting matters: a popup that had begun to hide would still be active right after the click.
    popup->BackGroundClick();
    Frames(20, 0.05);
    EXPECT_TRUE(go->activeSelf());
    popup->closeByBackground = true;
    popup->BackGroundClick();
    Frames(20, 0.05);
    EXPECT_FALSE(go->activeSelf());
}

// A page put away at once (a tab not on show) comes back at once, active and in its place, whatever its
// show and hide types: the popup reopened on that tab must not open empty.
TEST_F(AnimatorTest, AnInstantShowBringsBackWhatAnInstantHidePutAway) {
    // The mixed pairs matter as much as the plain ones: with Scale to show and Alpha to hide, the
    // show type alone does not say what the hide has changed. That is why position, scale and
    // alpha are all checked in every case.
    const std::pair<HideSideType, HideSideType> cases[] = {
        {HideSideType::MoveTop, HideSideType::MoveTop}, {HideSideType::MoveLeft, HideSideType::MoveRight},
        {HideSideType::Scale, HideSideType::Scale},     {HideSideType::Alpha, HideSideType::Alpha},
        {HideSideType::Scale, HideSideType::Alpha},     {HideSideType::None, HideSideType::None}};
    for (const auto& [show, hide] : cases) {
        SCOPED_TRACE(testing::Message() << int(show) << " " << int(hide));
        ElementAnimator* a = Panel(show, hide);
        a->Init(false);
        a->InstantHide();
        ASSERT_FALSE(a->gameObject()->activeSelf());
        a->InstantShow();
        EXPECT_TRUE(a->gameObject()->activeSelf());
        EXPECT_TRUE(a->isShown());
        EXPECT_EQ(a->CurrentPosition(), Vector3(0, 0, 0));
        EXPECT_EQ(a->movingTransform()->localScale(), Vector3(1, 1, 1));
        auto* group = a->gameObject()->GetComponent<Engine::UI::CanvasGroup>();
        // The test adds no CanvasGroup itself, so alpha is checked only where the object has one.
        if (group) EXPECT_FLOAT_EQ(group->alpha, 1);
        // Shown, it animates out again as any shown page does.
        a->Hide();
        // 0.8 s, longer than the 0.5 s hide time that Panel sets by default.
        Frames(40, 0.02);
        EXPECT_FALSE(a->gameObject()->activeSelf());
        GameObject::DestroyImmediate(a->gameObject());
    }
}
