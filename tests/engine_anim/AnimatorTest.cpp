/*
 * Drives Animator through small JSON controllers written inline and through ones loaded by path,
 * then compares state names, normalized times and the objects the animator moves, shows or
 * colours. The usual path is Ctl to parse a controller, Make to attach it to a small hierarchy,
 * setters to change parameters, and Advance to move time by an exact step without a real clock.
 * Play, and parameters bound to child counts, take effect inside the call, while conditions are
 * only weighed when time advances, so many tests check once before and once after Advance. A few
 * tests run whole frames through HeadlessRunner instead.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Renderers.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/SceneLoader.h"

using namespace Engine;

namespace {

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = std::filesystem::temp_directory_path() / ("anim_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        Application::SetPersistentDataPath(dir_.string());
        Loop::ResetAll();
        AnimatorController::ClearCache();
    }
    void TearDown() override {
        Loop::ResetAll();
        std::filesystem::remove_all(dir_);
    }

    static std::shared_ptr<const AnimatorController> Ctl(const std::string& text) {
        // Malformed text makes parse throw, which fails the test at once. A controller that
        // FromJson refuses comes back null; EXPECT is used because ASSERT needs a function
        // returning void, so the null still reaches the caller.
        auto c = AnimatorController::FromJson(nlohmann::json::parse(text), "test");
        EXPECT_TRUE(c);
        return c;
    }
    // An object with an animator on `controller`.
    static Animator* Make(std::shared_ptr<const AnimatorController> controller, GameObject* go = nullptr) {
        // The default hierarchy has a child named "Arm" because tracks here address objects by
        // path from the animator. Tests that need the child's pointer build the pair themselves
        // and pass it as go.
        if (!go) {
            go = GameObject::Create("Figure");
            GameObject::Create("Arm", go);
        }
        auto* a = go->AddComponent<Animator>();
        a->SetController(std::move(controller));
        return a;
    }
    static std::string State(const Animator* a, int layer = 0) { return a->GetCurrentStateInfo(layer).name; }

    std::filesystem::path dir_;
};

// Two states A and B; A goes to B under one condition on parameter "p" of the given type.
std::string OneTransition(const std::string& type, const std::string& mode, float threshold) {
    // to_string writes a float with six decimals, so 0.5 becomes 0.500000, which is a valid JSON
    // number. Neither state has tracks, a length or an exit time, so the condition alone decides.
    return R"({"parameters": [{"name": "p", "type": ")" + type + R"("}],
      "layers": [{"states": [
        {"name": "A", "transitions": [{"to": "B", "conditions": [
          {"parameter": "p", "mode": ")" +
           mode + R"(", "threshold": )" + std::to_string(threshold) + R"(}]}]},
        {"name": "B"}]}]})";
}

// Each row gets its own animator, so no parameter or state carries over to the next. One Advance
// is enough to take the transition, and a row that must not move still has to be in A after it. A
// is the start state because it is listed first and no defaultState is given.
TEST_F(AnimatorTest, EachConditionKindDecidesTheTransition) {
    struct Case {
        const char* type;
        const char* mode;
        float threshold;
        float value;  // set through the setter of the type
        bool moves;
    };
    // The rows sit on the edges: Greater and Less are strict, so 2 against a threshold of 2 moves
    // neither way, and neither does 0.5 against 0.5. If and IfNot have no use for the threshold
    // and leave it at 0.
    const Case cases[] = {
        {"Int", "Greater", 2, 3, true},
        {"Int", "Greater", 2, 2, false},
        {"Int", "Less", 2, 1, true},
        {"Int", "Less", 2, 2, false},
        {"Int", "Equals", 4, 4, true},
        {"Int", "Equals", 4, 5, false},
        {"Int", "NotEqual", 4, 5, true},
        {"Int", "NotEqual", 4, 4, false},
        {"Float", "Greater", 0.5f, 0.6f, true},
        {"Float", "Greater", 0.5f, 0.5f, false},
        {"Float", "Less", 0.5f, 0.25f, true},
        {"Float", "Less", 0.5f, 0.75f, false},
        {"Bool", "If", 0, 1, true},
        {"Bool", "If", 0, 0, false},
        {"Bool", "IfNot", 0, 0, true},
        {"Bool", "IfNot", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.mode + " " + std::to_string(c.value));
        Animator* a = Make(Ctl(OneTransition(c.type, c.mode, c.threshold)));
        // The default of every kind must not satisfy the condition on its own (except IfNot).
        if (std::string(c.type) == "Int") a->SetInteger("p", static_cast<int>(c.value));
        if (std::string(c.type) == "Float") a->SetFloat("p", c.value);
        if (std::string(c.type) == "Bool") a->SetBool("p", c.value != 0);
        a->Advance(0.1f);
        EXPECT_EQ(State(a), c.moves ? "B" : "A");
    }
}

// Both states leave on the same trigger, so a trigger that stayed set would bounce the machine
// between A and B on later steps. GetBool also reads triggers, which lets the test see when one is
// used up.
TEST_F(AnimatorTest, ATriggerIsConsumedByTheTransitionItFiresAndOnlyOnce) {
    Animator* a =
        Make(Ctl(R"({"parameters": [{"name": "go", "type": "Trigger"}, {"name": "other", "type": "Trigger"}],
      "layers": [{"states": [
        {"name": "A", "transitions": [{"to": "B", "conditions": [{"parameter": "go", "mode": "If"}]}]},
        {"name": "B", "transitions": [{"to": "A", "conditions": [{"parameter": "go", "mode": "If"}]}]}]}]})"));
    a->SetTrigger("go");
    a->SetTrigger("other");
    EXPECT_TRUE(a->GetBool("go"));
    a->Advance(0.1f);
    EXPECT_EQ(State(a), "B");
    EXPECT_FALSE(a->GetBool("go"));
    EXPECT_TRUE(a->GetBool("other"));  // no transition used it: it waits
    for (int i = 0; i < 5; ++i) a->Advance(0.1f);
    EXPECT_EQ(State(a), "B");  // not back to A: the trigger fired one transition

    a->SetTrigger("go");
    // Takes the trigger back before any Advance has looked at it, so B's transition to A finds
    // nothing set.
    a->ResetTrigger("go");
    a->Advance(0.1f);
    EXPECT_EQ(State(a), "B");
}

// Runs two layers from one Advance, each with its own state and time. The first shows that an exit
// time holds a transition back until it is reached, the second that a looping state offers its
// exit time again in each pass, and that a condition met between two offers has to wait for the
// next.
TEST_F(AnimatorTest, ExitTimeWaitsForTheNormalizedTimeAndALoopOffersItOncePerPass) {
    auto c = Ctl(R"({"parameters": [{"name": "ok", "type": "Bool"}],
      "layers": [
        {"name": "Once", "states": [
          {"name": "A", "loop": false, "length": 2, "transitions": [{"to": "B", "exitTime": 0.75}]},
          {"name": "B"}]},
        {"name": "Looping", "states": [
          {"name": "A", "loop": true, "length": 1,
           "transitions": [{"to": "B", "exitTime": 0.5, "conditions": [{"parameter": "ok", "mode": "If"}]}]},
          {"name": "B"}]}]})");
    Animator* a = Make(c);
    a->Advance(1.25f);  // 0.625 of a 2 s state
    EXPECT_EQ(State(a, 0), "A");
    EXPECT_NEAR(a->GetCurrentStateInfo(0).normalizedTime, 0.625f, 1e-5);
    // The first layer reaches 1.75 s of 2 s, which is 0.875 and past 0.75. The second goes from
    // 1.25 to 1.75 and so passes 1.5, but "ok" is still false and that offer is lost too.
    a->Advance(0.5f);
    EXPECT_EQ(State(a, 0), "B");

    // The looping layer passed 0.5 while "ok" was false; setting it later waits for the next pass.
    EXPECT_EQ(State(a, 1), "A");
    a->SetBool("ok", true);
    a->Advance(0.5f);  // 1.75 → 2.25: no pass through x.5
    EXPECT_EQ(State(a, 1), "A");
    a->Advance(0.5f);  // 2.25 → 2.75 passes 2.5
    EXPECT_EQ(State(a, 1), "B");
}

TEST_F(AnimatorTest, AnyStateTransitionsLeaveEveryStateButNotRestartTheirOwnTarget) {
    Animator* a = Make(Ctl(R"({"parameters": [{"name": "hurt", "type": "Bool"}, {"name": "n", "type": "Int"}],
      "layers": [{"defaultState": "A",
        "anyState": [{"to": "Hit", "conditions": [{"parameter": "hurt", "mode": "If"}]}],
        "states": [
          {"name": "A", "transitions": [{"to": "B", "conditions": [{"parameter": "n", "mode": "Greater", "threshold": 0}]}]},
          {"name": "B"},
          {"name": "Hit", "transitions": [{"to": "A", "conditions": [{"parameter": "hurt", "mode": "IfNot"}]}]}]}]})"));
    std::vector<std::string> entered;
    // Added after the controller is set, so the list holds only the changes made by the steps
    // below and not the start in A.
    a->OnStateEnter.Add([&](const AnimatorStateInfo& i) { entered.push_back(i.name); });
    a->SetInteger("n", 1);
    a->Advance(0.1f);
    EXPECT_EQ(State(a), "B");
    a->SetBool("hurt", true);
    // The condition stays true for all four steps. Hit is entered on the first, and the later ones
    // must not enter it again, which the single "Hit" in the list proves.
    for (int i = 0; i < 4; ++i) a->Advance(0.1f);
    EXPECT_EQ(State(a), "Hit");
    a->SetBool("hurt", false);
    // With n still at 1, A's own condition (n > 0) would hold again and could carry the machine on
    // to B.
    a->SetInteger("n", 0);
    a->Advance(0.1f);
    EXPECT_EQ(State(a), "A");
    EXPECT_EQ(entered, (std::vector<std::string>{"B", "Hit", "A"}));
}

// Two poses for the same object with ranges far apart, so that a height tells which state produced
// it: Low runs from 0 to 1 and High from 10 to 20. No length is written; it follows from the last
// key, 1 s for Low and 2 s for High.
const char* TwoPoses = R"({"layers": [{"states": [
    {"name": "Low", "tracks": [{"path": "Arm", "property": "position", "keys": [[0, [0, 0, 0]], [1, [0, 1, 0]]]}]},
    {"name": "High", "loop": false,
     "tracks": [{"path": "Arm", "property": "position", "keys": [[0, [0, 10, 0]], [2, [0, 20, 0]]]}]}]}]})";

// Play takes a normalized time, not seconds: 0.5 of High's 2 s is 1 s, half way from 10 to 20,
// hence 15. The pose is written inside the call. Leaving the time out means "be in this state" and
// changes nothing if it already plays, whereas giving one restarts it and reports another entry.
TEST_F(AnimatorTest, PlayJumpsAtOnceAndShowsThePoseOfTheGivenTime) {
    GameObject* go = GameObject::Create("Figure");
    GameObject* arm = GameObject::Create("Arm", go);
    Animator* a = Make(Ctl(TwoPoses), go);
    std::vector<std::string> entered;
    a->OnStateEnter.Add([&](const AnimatorStateInfo& i) { entered.push_back(i.name); });

    a->Play("High", 0, 0.5f);
    EXPECT_EQ(State(a), "High");
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(arm->transform().localPosition().y, 15);  // no frame needed
    EXPECT_FALSE(a->GetCurrentStateInfo().loop);
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().length, 2);

    // Half a second is a quarter of High's 2 s, so the time goes from 0.5 to 0.75.
    a->Advance(0.5f);
    a->Play("High");  // already playing: keeps its time
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 0.75f, 1e-6);
    a->Play("High", 0, 0);  // an explicit time restarts it
    EXPECT_FLOAT_EQ(arm->transform().localPosition().y, 10);
    EXPECT_EQ(entered, (std::vector<std::string>{"High", "High"}));

    // Play cancels a running cross-fade.
    a->CrossFade("Low", 1.0f);
    EXPECT_TRUE(a->IsInTransition());
    // With -1 for the layer the call still finds High in the only layer. Normalized time 1 of a
    // state that does not loop is its last key, 20, and not a wrap back to 10.
    a->Play("High", -1, 1);
    EXPECT_FALSE(a->IsInTransition());
    EXPECT_FLOAT_EQ(arm->transform().localPosition().y, 20);
    EXPECT_TRUE(a->HasState("Low"));
    EXPECT_TRUE(a->HasState(0, "High"));
    EXPECT_FALSE(a->HasState(1, "High"));
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("High"));
    EXPECT_EQ(a->GetCurrentStateInfo().nameHash, AnimatorStringToHash("High"));
}

// The blend starts from the pose at the moment of leaving, held still. Half way, High has played
// 0.5 s and stands at 12.5, so the result is (0.5 + 12.5) / 2 = 6.5. Had Low kept running to its
// end at 1, the result would be 6.75. Until the blend ends, Low stays the current state and High
// is only the next one.
TEST_F(AnimatorTest, ATransitionWithDurationBlendsFromThePoseItLeft) {
    GameObject* go = GameObject::Create("Figure");
    GameObject* arm = GameObject::Create("Arm", go);
    Animator* a = Make(Ctl(TwoPoses), go);
    a->Advance(0.5f);  // Low at y = 0.5
    a->CrossFade("High", 1.0f, 0, 0);
    EXPECT_EQ(State(a), "Low");
    EXPECT_EQ(a->GetNextStateInfo().name, "High");
    a->Advance(0.5f);  // half way; High itself is at y = 12.5
    EXPECT_NEAR(arm->transform().localPosition().y, (0.5f + 12.5f) / 2, 1e-4);
    a->Advance(0.5f);
    EXPECT_FALSE(a->IsInTransition());
    EXPECT_EQ(State(a), "High");
    // High kept the second it played during the blend, so it stands at 15 and does not start again
    // from 10.
    EXPECT_NEAR(arm->transform().localPosition().y, 15, 1e-4);
}

// A department: service points (each with its worker) and a waypoint folder below the queue.
GameObject* MakeDepartment() {
    GameObject* dep = GameObject::Create("department_fruits");
    GameObject* queue = GameObject::Create("Queue", dep);
    for (int i = 0; i < 4; ++i) {
        GameObject* p = GameObject::Create("ServicePoint_" + std::to_string(i), queue);
        GameObject::Create("Worker", p);
        // Only the first point starts active.
        if (i > 0) p->SetActive(false);
    }
    // Created last, so it is the fifth child and the last entry in what Shown returns. It lets the
    // tests see that a count running past the four points does not reach into other children.
    GameObject::Create("Waypoints", queue);
    return dep;
}

// Reads each child's own flag in sibling order, so an inactive parent would not change the result.
std::vector<bool> Shown(GameObject* dep) {
    std::vector<bool> out;
    for (GameObject* c : dep->Find("Queue")->children()) out.push_back(c->activeSelf());
    return out;
}

// The parameter drives the visible points directly, with no Advance anywhere in the test. The
// count is limited to the points there are: 9 shows all four and -2 shows none, while the
// waypoints stay on throughout. The limit applies to what is shown and not to the parameter, which
// still reads -2 at the end.
TEST_F(AnimatorTest, WorkersShowsThatManyServicePointsUpAndDownAtOnce) {
    GameObject* dep = MakeDepartment();
    auto* a = dep->AddComponent<Animator>();
    ASSERT_TRUE(a->LoadController("Animators/Department"));
    using V = std::vector<bool>;
    EXPECT_EQ(Shown(dep), (V{true, false, false, false, true}));  // default 1; the waypoints are no point
    a->SetInteger("Workers", 3);
    EXPECT_EQ(Shown(dep), (V{true, true, true, false, true}));  // before any frame
    a->SetInteger("Workers", 1);
    EXPECT_EQ(Shown(dep), (V{true, false, false, false, true}));
    a->SetInteger("Workers", 0);
    EXPECT_EQ(Shown(dep), (V{false, false, false, false, true}));
    a->SetInteger("Workers", 9);
    EXPECT_EQ(Shown(dep), (V{true, true, true, true, true}));
    a->SetInteger("Workers", -2);
    EXPECT_EQ(Shown(dep), (V{false, false, false, false, true}));
    EXPECT_EQ(a->GetInteger("Workers"), -2);
}

TEST_F(AnimatorTest, StatesSwitchObjectsAndShowChildrenOnEntry) {
    GameObject* go = GameObject::Create("Lot");
    GameObject* gate = GameObject::Create("Gate", go);
    GameObject* rows = GameObject::Create("Rows", go);
    for (int i = 0; i < 3; ++i) GameObject::Create("Row", rows);
    Animator* a = Make(Ctl(R"({"parameters": [{"name": "size", "type": "Int"}], "layers": [{"states": [
        {"name": "Closed", "active": {"Gate": false}, "showChildren": [{"path": "Rows", "count": 1}]},
        {"name": "Open", "active": {"Gate": true}, "showChildren": [{"path": "Rows", "parameter": "size", "offset": 1}]}]}]})"),
                       go);
    // Closed is the start state, and its effects are already applied by SetController inside Make.
    EXPECT_FALSE(gate->activeSelf());
    EXPECT_EQ(
        rows->GetChild(0)->activeSelf() + rows->GetChild(1)->activeSelf() + rows->GetChild(2)->activeSelf(),
        1);
    // Set before Play, so that Open shows 1 + 1 = 2 rows as it is entered. Raising it to 2 later
    // gives 3 rows, again without a step.
    a->SetInteger("size", 1);
    a->Play("Open");
    EXPECT_TRUE(gate->activeSelf());
    EXPECT_TRUE(rows->GetChild(1)->activeSelf());
    EXPECT_FALSE(rows->GetChild(2)->activeSelf());
    a->SetInteger("size", 2);  // a state's parameter binding follows while the state lasts
    EXPECT_TRUE(rows->GetChild(2)->activeSelf());
}

// The worker figure as the world scene builds it.
GameObject* MakeWorker() {
    GameObject* w = GameObject::Create("Worker");
    // The heights and scale given here are the rest values that the Work and Idle checks compare
    // with.
    GameObject::Create("Body", w)->transform().SetLocalScale({0.5f, 1.1f, 0.42f});
    GameObject::Create("Apron", w);
    GameObject::Create("Head", w)->transform().SetLocalPosition({0, 1.32f, 0});
    GameObject::Create("Cap", w)->transform().SetLocalPosition({0, 1.55f, 0});
    return w;
}

TEST_F(AnimatorTest, WorkerWorkBobsAndNodsOnItsKeyframesAndLoops) {
    GameObject* w = MakeWorker();
    auto* a = w->AddComponent<Animator>();
    // Only the path is set; nothing is loaded until the Play below needs a controller.
    a->controllerPath = "Animators/Worker";
    a->Play("Work");  // loads the controller on first use
    ASSERT_EQ(State(a), "Work");
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().length, 0.5f);
    const Transform& head = w->Find("Head")->transform();
    // An explicit time of 0 fixes the starting point for the sums that follow.
    a->Play("Work", 0, 0);
    // Half of the 0.5 s cycle: the head is at its lowest, 0.07 below rest, and tilted by 14
    // degrees. The next quarter second completes the cycle and brings it back to 1.32.
    a->Advance(0.25f);
    EXPECT_NEAR(head.localPosition().y, 1.25f, 1e-4);
    EXPECT_NEAR(head.localEulerAngles().x, 14, 1e-3);
    a->Advance(0.25f);
    EXPECT_NEAR(head.localPosition().y, 1.32f, 1e-4);
    // The downward stroke takes 0.25 s, so 0.125 s is its middle. The eased curve is half way
    // there as well, which gives 1.285.
    a->Advance(0.125f);  // 0.625: a quarter into the second pass, half way up the eased curve
    EXPECT_NEAR(head.localPosition().y, 1.32f + (1.25f - 1.32f) * 0.5f, 1e-4);
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 1.25f, 1e-5);

    // Idle has to put back what Work changed; a head left at its last tilt would fail here.
    a->Play("Idle");
    EXPECT_NEAR(head.localEulerAngles().x, 0, 1e-3);
    EXPECT_NEAR(w->Find("Body")->transform().localScale().y, 1.1f, 1e-5);
}

// Two equal lots tell the two ways in apart: one starts in the controller's default state and
// grows from almost nothing, the other is sent to "Instant" and has full height at once. Both have
// to end in Idle. The second half uses the instant lot to check the levels, where lamps and tiers
// follow their parameters at once but the "Size" and "Billboard" layers change state only on
// Advance.
TEST_F(AnimatorTest, ParkingPopsUpUnlessInstantAndFollowsItsLevels) {
    auto makeLot = [] {
        GameObject* lot = GameObject::Create("parking");
        GameObject* model = GameObject::Create("Model", lot);
        GameObject* gate = GameObject::Create("Gate", model);
        // Starts hidden, so that seeing it later proves the "Large" state turned it on.
        gate->SetActive(false);
        GameObject* lamps = GameObject::Create("Lamps", model);
        for (int i = 0; i < 4; ++i) GameObject::Create("Lamp_" + std::to_string(i), lamps);
        GameObject* board = GameObject::Create("Billboard", lot);
        GameObject::Create("Sign", board)->AddComponent<MeshRenderer>();
        for (int i = 0; i < 3; ++i) GameObject::Create("Tier_" + std::to_string(i), board);
        return lot;
    };
    GameObject* popping = makeLot();
    GameObject* instant = makeLot();
    auto* pa = popping->AddComponent<Animator>();
    auto* ia = instant->AddComponent<Animator>();
    ASSERT_TRUE(pa->LoadController("Animators/Parking"));
    ASSERT_TRUE(ia->LoadController("Animators/Parking"));
    ia->Play("Instant");
    EXPECT_NEAR(instant->Find("Model")->transform().localScale().y, 1, 1e-5);
    EXPECT_LT(popping->Find("Model")->transform().localScale().y, 0.1f);
    // Three steps make 0.75 s, by which time the pop is over and the scale has settled at 1.
    for (int i = 0; i < 3; ++i) {
        pa->Advance(0.25f);
        ia->Advance(0.25f);
    }
    EXPECT_EQ(State(pa), "Idle");
    EXPECT_EQ(State(ia), "Idle");
    EXPECT_NEAR(popping->Find("Model")->transform().localScale().y, 1, 1e-5);

    // Lamps come in steps of four: 12 / 4 + 1 = 4 lights them all. Tiers come in steps of ten with
    // the rest dropped: 21 / 10 + 1 = 3.
    ia->SetInteger("ParkingSize", 12);
    ia->SetInteger("BillboardState", 21);
    EXPECT_TRUE(instant->Find("Model/Lamps/Lamp_3")->activeSelf());  // 12 / 4 + 1
    EXPECT_TRUE(instant->Find("Billboard/Tier_2")->activeSelf());    // 21 / 10 + 1
    ia->Advance(0.1f);
    EXPECT_EQ(State(ia, ia->GetLayerIndex("Size")), "Large");
    EXPECT_TRUE(instant->Find("Model/Gate")->activeSelf());
    ia->Advance(0.5f);
    EXPECT_EQ(State(ia, ia->GetLayerIndex("Billboard")), "Lit");
    // 3 / 4 + 1 = 1 leaves only Lamp_0 on, before any step. The gate waits for the next Advance,
    // when the layer goes back to "Small".
    ia->SetInteger("ParkingSize", 3);
    EXPECT_FALSE(instant->Find("Model/Lamps/Lamp_1")->activeSelf());
    ia->Advance(0.1f);
    EXPECT_EQ(State(ia, ia->GetLayerIndex("Size")), "Small");
    EXPECT_FALSE(instant->Find("Model/Gate")->activeSelf());
    auto* sign = instant->Find("Billboard/Sign")->GetComponent<MeshRenderer>();
    EXPECT_GT(sign->material().color().r, 0.99f);
}

// Both animators share one controller yet keep their own time, speed and clock. They play Low,
// which lasts 1 s, so normalized time equals seconds played: two frames of 0.25 s give 0.5.
TEST_F(AnimatorTest, FrameLoopRunsOnGameTimeAndTimeScaleZeroFreezesUnlessUnscaled) {
    auto c = Ctl(TwoPoses);
    Animator* scaled = Make(c);
    Animator* unscaled = Make(c);
    unscaled->unscaledTime = true;
    HeadlessRunner(0.25).RunFrames(2);
    EXPECT_NEAR(scaled->GetCurrentStateInfo().normalizedTime, 0.5f, 1e-5);
    Time::SetTimeScale(0);
    // Four frames add nothing to the scaled animator and a full second to the other, 0.5 + 1 =
    // 1.5.
    HeadlessRunner(0.25).RunFrames(4);
    EXPECT_NEAR(scaled->GetCurrentStateInfo().normalizedTime, 0.5f, 1e-5);
    EXPECT_NEAR(unscaled->GetCurrentStateInfo().normalizedTime, 1.5f, 1e-5);
    // The scale is global, so it has to be back at 1 before the speed check: 0.25 s at speed 2
    // adds 0.5. A disabled animator then gets no time at all.
    Time::SetTimeScale(1);
    scaled->speed = 2;
    HeadlessRunner(0.25).RunFrames(1);
    EXPECT_NEAR(scaled->GetCurrentStateInfo().normalizedTime, 1.0f, 1e-5);
    scaled->SetEnabled(false);
    HeadlessRunner(0.25).RunFrames(1);
    EXPECT_NEAR(scaled->GetCurrentStateInfo().normalizedTime, 1.0f, 1e-5);
}

// Repeats each wrong call three times and counts the messages, so a mistake made in every frame is
// reported once and does not flood the log. Values and state have to stay as they were: n keeps
// its default of 2 and A keeps playing.
TEST_F(AnimatorTest, UnknownNamesWarnOnceAndChangeNothing) {
    GameObject* go = GameObject::Create("Figure");
    GameObject::Create("Arm", go);
    Animator* a =
        Make(Ctl(R"({"parameters": [{"name": "n", "type": "Int", "default": 2}], "layers": [{"states": [
        {"name": "A"}, {"name": "B", "active": {"Missing/Leg": false}}]}]})"),
             go);
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        a->SetInteger("Nope", 1);
        a->SetFloat("n", 1.5f);  // wrong kind
        a->SetTrigger("n");
        a->Play("Fly");
        a->Play("A", 3);
        // Reading an unknown parameter gives 0. It shares its warning with SetInteger above, since
        // the count for "Nope" stays at 1 for both.
        EXPECT_EQ(a->GetInteger("Nope"), 0);
    }
    EXPECT_EQ(a->GetInteger("n"), 2);
    EXPECT_EQ(State(a), "A");
    EXPECT_EQ(log.Count("no parameter \"Nope\"", LogLevel::Warning), 1u);
    EXPECT_EQ(log.Count("parameter \"n\" is an Int, not a Float", LogLevel::Warning), 1u);
    EXPECT_EQ(log.Count("parameter \"n\" is an Int, not a Trigger", LogLevel::Warning), 1u);
    EXPECT_EQ(log.Count("no state \"Fly\"", LogLevel::Warning), 1u);
    EXPECT_EQ(log.Count("no layer 3", LogLevel::Warning), 1u);
    // The explicit time makes the second call enter B again, so the missing object is looked for
    // twice but reported once.
    for (int i = 0; i < 2; ++i) a->Play("B", 0, 0);
    EXPECT_EQ(log.Count("Animator on 'Figure': no object \"Missing/Leg\"", LogLevel::Warning), 1u);

    // No controller at all: every call is harmless.
    auto* bare = GameObject::Create("Bare")->AddComponent<Animator>();
    bare->SetInteger("Workers", 2);
    bare->Play("Instant");
    bare->Advance(1);
    EXPECT_FALSE(bare->GetCurrentStateInfo().valid);
    EXPECT_EQ(log.Count("Animator on 'Bare': no controller", LogLevel::Warning), 1u);
}

// A single controller holds many faults at once, and each is dropped or replaced without losing
// the rest. Anything that is not a JSON object at the top gives null and an error instead. The
// sizes are checked with ASSERT because the lines after them index into those lists.
TEST_F(AnimatorTest, FaultyControllersAreReadAsFarAsTheyMakeSense) {
    LogCapture log;
    auto c = AnimatorController::FromJson(nlohmann::json::parse(R"({
      "parameters": [{"name": "n", "type": "Int"}, {"name": "n", "type": "Float"}, {"type": "Bool"},
                     {"name": "x", "type": "Colour"}, 5],
      "bindings": [{"path": "Q", "parameter": "missing"}],
      "layers": [
        {"name": "Base", "defaultState": "Nowhere", "states": [
          {"name": "A", "length": -1, "transitions": [
             {"to": "Ghost", "exitTime": 1}, {"to": "B"},
             {"to": "B", "conditions": [{"parameter": "n", "mode": "If"}]},
             {"to": "B", "conditions": [{"parameter": "n", "mode": "Equals", "threshold": 1}]}]},
          {"name": "B", "tracks": [{"path": "Arm", "property": "size", "keys": [[0, [1, 1, 1]]]},
                                   {"path": "Arm", "property": "position", "keys": [[0, "up"], [1, [0, 1, 0]]]}]},
          {"name": "A"}]},
        {"name": "Empty", "states": []},
        "junk"]})"),
                                          "Animators/Broken");
    ASSERT_TRUE(c);
    // Of the five entries one is left: the others repeat a name, have no name, have an unknown
    // type or are not objects.
    ASSERT_EQ(c->parameters().size(), 1u);
    ASSERT_EQ(c->layers().size(), 1u);
    const auto& layer = c->layers()[0];
    // An unknown default state falls back to the first one, the second "A" is dropped as a
    // duplicate, and the length of -1 becomes 1.
    EXPECT_EQ(layer.defaultState, 0);
    ASSERT_EQ(layer.states.size(), 2u);
    EXPECT_FLOAT_EQ(layer.states[0].length, 1);
    ASSERT_EQ(layer.states[0].transitions.size(), 1u);  // only the Equals one survives
    EXPECT_EQ(layer.states[0].transitions[0].conditions[0].mode, AnimatorConditionMode::Equals);
    // The track with the unknown property is gone. The position track stays but loses its key
    // "up", which is no vector.
    ASSERT_EQ(layer.states[1].tracks.size(), 1u);
    EXPECT_EQ(layer.states[1].tracks[0].keys.size(), 1u);
    EXPECT_TRUE(c->bindings().empty());
    // The message gives the place inside the file by index, so a reader can find the faulty entry.
    EXPECT_TRUE(log.Contains("Animators/Broken: layers[0].states[0].transitions[0]: no state \"Ghost\"",
                             LogLevel::Warning));
    EXPECT_TRUE(log.Contains("mode If does not suit parameter \"n\"", LogLevel::Warning));

    EXPECT_FALSE(AnimatorController::FromJson(nlohmann::json::array(), "Animators/List"));
    EXPECT_TRUE(
        log.Contains("Animators/List: an animator controller must be a JSON object", LogLevel::Error));

    auto* a = GameObject::Create("Lost")->AddComponent<Animator>();
    EXPECT_FALSE(a->LoadController("Animators/DoesNotExist"));
    EXPECT_TRUE(log.Contains("Animator on 'Lost': cannot use controller \"Animators/DoesNotExist\"",
                             LogLevel::Error));
}

TEST_F(AnimatorTest, SceneFieldsAndCopiesWorkOnTheirOwnObjects) {
    RegisterAnimComponents();
    const auto* entry = ComponentRegistry::Find("Animator");
    ASSERT_TRUE(entry && entry->serialize);
    GameObject* dep = MakeDepartment();
    dep->SetActive(false);  // as a scene builds it: fields first, then the object wakes
    Component* comp = ComponentRegistry::AddTo(*dep, "Animator");
    ASSERT_TRUE(comp);
    const nlohmann::json fields = {
        {"controller", "Animators/Department"}, {"speed", 0.5}, {"unscaledTime", true}};
    FieldReader reader(fields, "test: object 'department_fruits', component 'Animator'");
    entry->serialize(*comp, reader);
    // Waking comes after the fields are set, so the animator knows which controller to use. The
    // parameter check below shows that it has been loaded by then.
    dep->SetActive(true);
    auto* a = dynamic_cast<Animator*>(comp);
    ASSERT_TRUE(a);
    EXPECT_FLOAT_EQ(a->speed, 0.5f);
    EXPECT_TRUE(a->unscaledTime);
    EXPECT_TRUE(a->HasParameter("Workers"));
    a->SetInteger("Workers", 2);

    GameObject* copy = GameObject::Instantiate(dep);
    auto* b = copy->GetComponent<Animator>();
    ASSERT_TRUE(b && b != a);
    EXPECT_EQ(b->GetInteger("Workers"), 1);  // a copy starts from the defaults
    // The copy shows all four points while the original keeps the two its own value asks for. Had
    // the copy kept pointers into the original's hierarchy, ServicePoint_3 would have appeared
    // there instead.
    b->SetInteger("Workers", 4);
    EXPECT_TRUE(copy->Find("Queue/ServicePoint_3")->activeSelf());
    EXPECT_FALSE(dep->Find("Queue/ServicePoint_3")->activeSelf());
    EXPECT_TRUE(dep->Find("Queue/ServicePoint_1")->activeSelf());
}

}  // namespace

namespace {

// The scene text has the points the wrong way round on purpose: the first is off and the others
// are on. With the default of one worker the animator has to swap them, which it can do only if
// the children exist when it wakes. The check for no warnings at the end catches an animator that
// woke too early and did not find its objects.
TEST_F(AnimatorTest, ASceneFileAnimatorWakesWithItsHierarchyBuilt) {
    RegisterAnimComponents();
    LogCapture log;
    const char* scene = R"({"objects": [{"name": "department_fruits",
      "components": [{"type": "Animator", "fields": {"controller": "Animators/Department"}}],
      "children": [{"name": "Queue", "children": [
        {"name": "ServicePoint_0", "active": false}, {"name": "ServicePoint_1"}, {"name": "ServicePoint_2"},
        {"name": "Waypoints"}]}]}]})";
    ASSERT_TRUE(SceneLoader::LoadSceneFromText("anim_scene", scene));
    HeadlessRunner().RunFrames(1);
    GameObject* dep = SceneManager::ActiveScene().Find("department_fruits");
    ASSERT_TRUE(dep);
    auto* a = dep->GetComponent<Animator>();
    ASSERT_TRUE(a && a->controller());
    EXPECT_TRUE(dep->Find("Queue/ServicePoint_0")->activeSelf());
    EXPECT_FALSE(dep->Find("Queue/ServicePoint_1")->activeSelf());
    EXPECT_TRUE(dep->Find("Queue/Waypoints")->activeSelf());
    a->SetInteger("Workers", 2);
    EXPECT_TRUE(dep->Find("Queue/ServicePoint_1")->activeSelf());
    EXPECT_EQ(log.Count("Animator", LogLevel::Warning), 0u);
}

}  // namespace

namespace {

TEST_F(AnimatorTest, CustomerWalkCycleSwingsLegsAndArmsInTurnAndIdleStandsStill) {
    GameObject* c = GameObject::Create("Customer");
    GameObject* body = GameObject::Create("Body", c);
    GameObject::Create("Head", body);
    GameObject* armLeft = GameObject::Create("ArmLeft", body);
    GameObject::Create("ArmRight", body);
    GameObject* legLeft = GameObject::Create("LegLeft", c);
    GameObject* legRight = GameObject::Create("LegRight", c);
    // A position away from zero, so that the check after the walk can tell an untouched position
    // from one written as 0.
    legLeft->transform().SetLocalPosition({-0.1f, 0.5f, 0});
    auto* a = c->AddComponent<Animator>();
    ASSERT_TRUE(a->LoadController("Animators/Customer"));
    a->Play("Move");
    struct At {
        float step, legLeftX, legRightX, armLeftX, bodyY;
    };
    // Cumulative steps through one 0.6 s stride and into the next.
    auto off = [](float angle, float expected) { return std::remainder(angle - expected, 360.f); };
    // The steps add up to 0.15, 0.3, 0.6 and 0.9 s. At 0.15 the legs pass each other and the body
    // is at its highest; at 0.3 and 0.6 they are at opposite ends of the swing. 0.9 is 0.3 into
    // the second stride and has to repeat the second row. The left arm always swings against the
    // left leg.
    for (At at : {At{0.15f, 0, 0, 0, 0.04f}, At{0.15f, -25, 25, 20, 0}, At{0.3f, 25, -25, -20, 0},
                  At{0.3f, -25, 25, 20, 0}}) {
        a->Advance(at.step);
        EXPECT_NEAR(off(legLeft->transform().localEulerAngles().x, at.legLeftX), 0, 1e-2);
        EXPECT_NEAR(off(legRight->transform().localEulerAngles().x, at.legRightX), 0, 1e-2);
        EXPECT_NEAR(off(armLeft->transform().localEulerAngles().x, at.armLeftX), 0, 1e-2);
        EXPECT_NEAR(body->transform().localPosition().y, at.bodyY, 1e-4);
    }
    EXPECT_FLOAT_EQ(legLeft->transform().localPosition().x, -0.1f);  // only rotation is keyed
    a->Play("Idle");
    EXPECT_NEAR(legLeft->transform().localEulerAngles().x, 0, 1e-3);
    EXPECT_NEAR(armLeft->transform().localEulerAngles().x, 0, 1e-3);
    for (const char* s : {"Idle", "Move", "Wait", "Pay"}) EXPECT_TRUE(a->HasState(s)) << s;
}

}  // namespace

namespace {

// A "color" track changes the renderer's own material, while a "tint" track changes only the
// renderer's colour field. At 0.5 s the board is a quarter along its 2 s fade, so red is 0.25, and
// the lamp is half way to its key at 1 s, so green is 0.5. The emission track has a single key and
// holds that value throughout.
TEST_F(AnimatorTest, ColourTracksSetTheMaterialOrTheTintAlongTheirKeys) {
    GameObject* go = GameObject::Create("Sign");
    auto* shared = GameObject::Create("Board", go)->AddComponent<MeshRenderer>();
    shared->sharedMaterial = Material::Create(Material::Shader::Lit, Colors::White());
    auto* tinted = GameObject::Create("Lamp", go)->AddComponent<MeshRenderer>();
    // Both renderers start from the same material, so a board colour written into the shared one
    // would show up in the last check, where it has to be white still.
    tinted->sharedMaterial = shared->sharedMaterial;
    Animator* a = Make(Ctl(R"({"layers": [{"states": [{"name": "Glow", "length": 2, "tracks": [
        {"path": "Board", "property": "color", "keys": [[0, "#000000"], [2, "#FFFFFF"]]},
        {"path": "Board", "property": "color", "materialProperty": "_EmissionColor", "keys": [[0, [1, 0, 0, 1]]]},
        {"path": "Lamp", "property": "tint", "keys": [[0, [0, 0, 1]], [1, [0, 1, 1]]]}]}]}]})"),
                       go);
    a->Advance(0.5f);
    EXPECT_NEAR(shared->material().color().r, 0.25f, 1e-4);
    EXPECT_EQ(shared->material().GetColor("_EmissionColor"), (Color{1, 0, 0, 1}));
    EXPECT_NEAR(tinted->color.g, 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(tinted->color.a, 1);         // [r, g, b] keeps alpha 1
    EXPECT_FALSE(tinted->hasPrivateMaterial());  // a tint leaves the shared material alone
    EXPECT_EQ(tinted->sharedMaterial->color(), Colors::White());
}

// The step that fires a transition leaves the new state at time 0 and does not pass on its own
// length: after 0.5 s and 0.25 s Hop stands at 0.25, not 0.75. The restart follows the same rule.
// The last step finds the trigger used up, so the count stays at 2.
TEST_F(AnimatorTest, AnAnyStateTransitionAllowedToRestartItsStateDoesSoOncePerTrigger) {
    Animator* a = Make(Ctl(R"({"parameters": [{"name": "hop", "type": "Trigger"}], "layers": [{
        "anyState": [{"to": "Hop", "canTransitionToSelf": true, "conditions": [{"parameter": "hop", "mode": "If"}]}],
        "states": [{"name": "Stand"}, {"name": "Hop", "loop": false, "length": 1}]}]})"));
    int hops = 0;
    a->OnStateEnter.Add([&](const AnimatorStateInfo& i) { hops += i.IsName("Hop"); });
    a->SetTrigger("hop");
    a->Advance(0.5f);
    a->Advance(0.25f);
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 0.25f, 1e-5);
    a->SetTrigger("hop");
    a->Advance(0.25f);
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 0.f, 1e-5);  // restarted
    a->Advance(0.25f);
    EXPECT_EQ(hops, 2);
}

}  // namespace

namespace {

TEST_F(AnimatorTest, ExtremeValuesStayHarmless) {
    GameObject* go = GameObject::Create("Rack");
    GameObject* arm = GameObject::Create("Arm", go);
    GameObject* shelf = GameObject::Create("Shelf", go);
    for (int i = 0; i < 3; ++i) GameObject::Create("Box", shelf);
    Animator* a = Make(Ctl(R"({"parameters": [{"name": "fill", "type": "Float"}],
        "bindings": [{"path": "Shelf", "parameter": "fill"}],
        "layers": [{"states": [{"name": "Swing", "length": 1,
          "tracks": [{"path": "Arm", "property": "position", "keys": [[0, [0, 0, 0]], [0.5, [0, 1, 0]], [1, [0, 0, 0]]]}]}]}]})"),
                       go);
    // Far beyond the range of an int, so the count has to be limited before or while it is
    // converted: all three boxes show, and none for the negative value.
    a->SetFloat("fill", 1e30f);
    EXPECT_TRUE(shelf->GetChild(2)->activeSelf());
    a->SetFloat("fill", -1e30f);
    EXPECT_FALSE(shelf->GetChild(0)->activeSelf());
    a->SetFloat("fill", std::nanf(""));  // refused
    EXPECT_EQ(a->GetFloat("fill"), -1e30f);

    // Three days of idling at 30 frames a second, in big steps, then a quarter pass.
    a->Advance(3 * 24 * 3600.f);
    a->Advance(0.25f);
    EXPECT_NEAR(arm->transform().localPosition().y, 0.5f, 1e-3);
    a->Advance(std::numeric_limits<float>::infinity());
    a->Advance(std::nanf(""));
    // From here on no particular pose is expected, only finite numbers. The last step multiplies
    // two of the largest floats, which overflows to infinity, and a single infinity or NaN kept in
    // the state's time could end up in the position.
    a->speed = -3;
    a->Advance(1);
    a->speed = std::numeric_limits<float>::max();
    a->Advance(std::numeric_limits<float>::max());
    const Vector3 p = arm->transform().localPosition();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

}  // namespace
