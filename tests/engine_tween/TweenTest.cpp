/*
 * Checks the tween library by running the engine loop frame by frame and comparing values,
 * callback order and counts with timelines worked out by hand. Tweens advance when Frames runs the
 * loop, or directly through ManualUpdate, and report through setter lambdas that write local
 * variables. The tween list, the loop and the clock are shared by the whole process, so the
 * fixture clears them around every test. With a fixed frame of 0.25 s, four frames are one second
 * of unscaled time, and the expected numbers follow from that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"

using namespace Engine;

namespace {

constexpr double Step = 0.25;  // exact in binary, so timeline boundaries land on frames

// Starts every test with an empty tween list and a reset loop, and clears both again afterwards,
// while the variables captured by the setters are out of use.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folders.
        dir_ = std::filesystem::temp_directory_path() / ("tween_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        Application::SetPersistentDataPath(dir_.string());
        Loop::ResetAll();
        Tween::KillAll();
        Tween::ManualUpdate(0, 0);  // drops the killed ones
    }
    void TearDown() override {
        Tween::KillAll();
        Loop::ResetAll();
        std::filesystem::remove_all(dir_);
    }
    // Makes a new runner on every call, but the clock and the tweens live outside it. Frames(1)
    // followed by Frames(2) therefore continues to the third frame.
    static void Frames(int n) { HeadlessRunner(Step).RunFrames(static_cast<std::uint64_t>(n)); }
    static void Seconds(double s) { Frames(static_cast<int>(std::lround(s / Step))); }

    std::filesystem::path dir_;
};

std::string Stamp(const std::string& what) {
    return what + "@" + std::to_string(Time::time()).substr(0, 4);
}

TEST_F(TweenTest, SequencePlacesAppendJoinInsertIntervalAndCallbacksInTimeOrder) {
    std::vector<std::string> events;
    float a = 0, b = 0, c = 0, d = 0;
    // Returns a callback that holds its own copy of the name, since the argument is a temporary
    // that is gone when the callback runs. The event list is shared by reference.
    auto log = [&](const std::string& s) { return [&events, s] { events.push_back(Stamp(s)); }; };

    Sequence seq = Sequence::Create();
    seq.Append(Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { a = v; }).OnComplete(log("a")))   // 0 .. 1
        .Join(Tween::Value(0.0f, 1.0f, 0.5f, [&](float v) { b = v; }).OnComplete(log("b")))    // 0 .. 0.5
        .AppendInterval(0.5f)                                                                  // 1 .. 1.5
        .AppendCallback(log("cb"))                                                             // 1.5
        .Append(Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { c = v; }).OnComplete(log("c")))  // 1.5 .. 2.5
        .Insert(0.25f,
                Tween::Value(0.0f, 1.0f, 0.5f, [&](float v) { d = v; }).OnStart(log("d+")))  // .25 .. .75
        .InsertCallback(0.75f, log("cb075"))
        .OnComplete(log("seq"));
    // Only appended items lengthen this timeline: 1 + 0.5 + 1 = 2.5. The joined and inserted ones
    // end within the part that is already there.
    EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);

    Frames(1);  // 0.25
    EXPECT_FLOAT_EQ(a, 0.25f);
    // b lasts half a second, so it is half way when a is at a quarter.
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_FLOAT_EQ(d, 0.0f);
    Frames(1);  // 0.5
    // d began at 0.25 and lasts 0.5, so at 0.5 it has done (0.5 - 0.25) / 0.5 of its way.
    EXPECT_FLOAT_EQ(d, 0.5f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    Frames(2);  // 1.0
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(c, 0.0f);
    Frames(3);  // 1.75: c started at 1.5
    EXPECT_FLOAT_EQ(c, 0.25f);
    Frames(3);  // 2.5
    EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_FALSE(seq.IsActive());

    // Ordered by time and not by the order of the calls above: the inserted items come before "a"
    // although they were added later. At 2.50 the last tween completes before its sequence does.
    const std::vector<std::string> expected{"d+@0.25", "b@0.50", "cb075@0.75", "a@1.00",
                                            "cb@1.50", "c@2.50", "seq@2.50"};
    EXPECT_EQ(events, expected);
}

// A single update of 5 s jumps over the whole 1 s timeline. Every callback still has to run, by
// position: "half" was added after the move but comes before its completion. "move 10" shows that
// the end value is set before OnComplete runs.
TEST_F(TweenTest, OneLongStepStillRunsTheTimelineInOrder) {
    std::vector<std::string> events;
    float x = -1;
    Sequence::Create()
        .AppendCallback([&] { events.push_back("start"); })
        .Append(Tween::Value(0.0f, 10.0f, 1.0f, [&](float v) { x = v; }).OnComplete([&] {
            events.push_back("move " + std::to_string(static_cast<int>(x)));
        }))
        .InsertCallback(0.5f, [&] { events.push_back("half"); })
        .AppendCallback([&] { events.push_back("end"); });
    // Advances the tweens directly, without the loop, which makes a step longer than a normal
    // frame possible.
    Tween::ManualUpdate(5.0, 5.0);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "half", "move 10", "end"}));
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, KillWithoutCompletionLeavesTheValueAndSkipsOnComplete) {
    float x = 0;
    int completed = 0, killed = 0;
    Tween t =
        Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { x = v; }).OnComplete([&] { ++completed; }).OnKill([&] {
            ++killed;
        });
    Frames(2);
    t.Kill();
    Frames(4);
    // Two frames are half of the 1 s tween. The four frames after the kill must not move the value
    // on.
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(t.IsActive());
    // The handle may still be used after its tween has gone. Even a request to complete does not
    // run the callbacks again.
    t.Kill(true);  // a second kill does nothing
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
}

TEST_F(TweenTest, KillWithCompletionJumpsToTheEndAndRunsTheRemainingCallbacks) {
    std::vector<std::string> events;
    float x = 0, y = 0;
    Sequence seq = Sequence::Create()
                       .Append(Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { x = v; }))
                       .AppendCallback([&] { events.push_back("middle"); })
                       .Append(Tween::Value(0.0f, 2.0f, 1.0f, [&](float v) { y = v; }))
                       .OnComplete([&] { events.push_back("complete"); })
                       .OnKill([&] { events.push_back("kill"); });
    Frames(1);
    // Killed at 0.25 s, in the first of the two tweens. Completing has to play the rest of the
    // timeline: both end values, the callback between them, then OnComplete and finally OnKill.
    seq.Kill(true);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 2.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"middle", "complete", "kill"}));

    // A forever-looping tween completes at the end of its current loop.
    float z = 0;
    int done = 0;
    Tween loop =
        Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { z = v; }).SetLoops(-1).OnComplete([&] { ++done; });
    Frames(9);  // 2.25 s: third loop
    loop.Kill(true);
    // At 2.25 s the value was 0.25. The kill takes it to the end of the third loop and stops
    // there, although the loop count is endless.
    EXPECT_FLOAT_EQ(z, 1.0f);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, KillFromInsideItsOwnCallbacks) {
    float x = 0;
    int completed = 0;
    // Declared before it is assigned, so that the OnUpdate callback below can refer to the handle
    // of its own tween.
    Tween t;
    t = Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) {
            x = v;
        }).OnComplete([&] {
              ++completed;
          }).OnUpdate([&] {
        if (x >= 0.5f) t.Kill(true);
    });
    Frames(2);
    // The second frame brings x to 0.5, where the callback kills with completion. The value jumps
    // to 1, and OnComplete runs once even though the kill came from within the tween's own update.
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());

    // KillAll from a callback, with a new tween started in the same callback.
    float y = 0;
    Tween::Value(0.0f, 1.0f, 0.25f, [](float) {}).OnComplete([&] {
        Tween::KillAll();
        Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { y = v; });
    });
    Tween::Value(0.0f, 1.0f, 10.0f, [](float) {});
    Frames(1);
    // The 10 s tween fell to KillAll. The one left is the tween created after it in the same
    // callback.
    EXPECT_EQ(Tween::ActiveCount(), 1);
    Frames(2);
    // Half way after two frames, so the new tween did not advance in the frame that created it.
    EXPECT_FLOAT_EQ(y, 0.5f);
}

// Compares the two clocks a tween can follow. At time scale 0 the real-time ones must go on and
// the others stand still; at scale 2 a frame counts as 0.5 s of game time and still 0.25 s of real
// time.
TEST_F(TweenTest, RealTimeTweenAdvancesWhileTheGameIsPausedAndGameTimeDoesNot) {
    float game = 0, real = 0;
    Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { game = v; });
    Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { real = v; }).SetUpdate(true);
    // One call adds 1 and the other adds 10, so the total shows which of them has run.
    int called = 0;
    Tween::DelayedCall(0.5f, [&] { ++called; });  // real time by default
    Tween::DelayedCall(
        0.5f, [&] { called += 10; }, false);
    Time::SetTimeScale(0);
    Frames(2);
    EXPECT_FLOAT_EQ(game, 0.0f);
    EXPECT_FLOAT_EQ(real, 0.5f);
    // Half a second of real time has passed, so the real-time call has run. The game-time call is
    // still waiting.
    EXPECT_EQ(called, 1);
    Time::SetTimeScale(2);
    Frames(1);
    // One frame at double speed gives 0.5 s of game time. That is also enough for the second
    // delayed call, hence 11 below.
    EXPECT_FLOAT_EQ(game, 0.5f);
    EXPECT_FLOAT_EQ(real, 0.75f);
    EXPECT_EQ(called, 11);
}

// An ease, a point in time between 0 and 1, and the progress expected there.
struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

TEST_F(TweenTest, EasingValuesAtKnownPoints) {
    // The sine and cosine of 45 degrees, about 0.7071, which is where the sine eases stand at half
    // time.
    const float s2 = std::sqrt(2.0f) / 2;
    // The in-out eases are sampled on either side of the middle, as each half has its own formula.
    // InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and at 0.75 it is the mirror image, 1 - 0.125
    // = 0.875.
    const EaseCase cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 1 - s2},
        {Ease::OutSine, 0.5f, s2},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InOutSine, 0.25f, (1 - s2) / 2},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-5f)
            << static_cast<int>(c.ease) << " at " << c.t;
    // Walks the enum by number, so it covers the values from 0 up to InOutBounce. An ease placed
    // after that one would not be checked here.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(Easing::Evaluate(static_cast<Ease>(e), 0), 0, 1e-6f) << e;
        EXPECT_NEAR(Easing::Evaluate(static_cast<Ease>(e), 1), 1, 1e-6f) << e;
    }

    // Through a tween: a quad-in tween is a quarter of the way at half time.
    float x = 0;
    Tween::Value(0.0f, 8.0f, 1.0f, [&](float v) { x = v; }).SetEase(Ease::InQuad);
    Frames(2);
    EXPECT_FLOAT_EQ(x, 2.0f);
}

TEST_F(TweenTest, CustomCurvesAndFunctions) {
    auto linear =
        AnimationCurve::FromPoints({{0, 0}, {0.5f, 1}, {1, 0}}, AnimationCurve::Interpolation::Linear);
    EXPECT_FLOAT_EQ(linear.Evaluate(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(linear.Evaluate(0.75f), 0.5f);
    // Outside its keys a curve holds the value of the nearest end key.
    EXPECT_FLOAT_EQ(linear.Evaluate(-1), 0.0f);
    EXPECT_FLOAT_EQ(linear.Evaluate(2), 0.0f);

    auto smooth = AnimationCurve::FromPoints({{0, 0}, {0.5f, 1}, {1, 0}});
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 1.0f);
    EXPECT_NEAR(smooth.Evaluate(0.25f), smooth.Evaluate(0.75f), 1e-6f);
    // A quarter of the way along the first segment, where the smooth form gives 3 * 0.25^2 - 2 *
    // 0.25^3 = 0.15625. The straight line would give 0.25.
    EXPECT_NEAR(smooth.Evaluate(0.125f), 0.15625f, 1e-6f);  // flat at the ends: slower than the line there
    // A curve without keys evaluates to 0.
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);

    auto easeInOut = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(easeInOut.Evaluate(0.5f), 0.5f);
    EXPECT_LT(easeInOut.Evaluate(0.25f), 0.25f);

    float x = 0, y = 0;
    // This curve returns to 0 at its end, so the finished tween stands at its start value again. A
    // curve used as an ease does not have to end at 1.
    Tween::Value(0.0f, 10.0f, 1.0f, [&](float v) { x = v; }).SetEase(linear);
    Tween::Value(0.0f, 10.0f, 1.0f, [&](float v) { y = v; }).SetEase([](float t) { return t * t * t; });
    Frames(1);
    EXPECT_FLOAT_EQ(x, 5.0f);
    // The function gets the linear progress: 0.25 cubed is 1/64, times the range of 10.
    EXPECT_FLOAT_EQ(y, 10.0f / 64);
    Frames(3);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 10.0f);
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
    struct Case {
        LoopType type;
        int loops;
        std::vector<float> samples;  // every 0.25 s from 0.25
    };
    // The rows differ at the loop boundaries. On Restart the sample at 1.0 s is already the start
    // of the next loop, while the final loop stays at its end value. On Yoyo the turning point
    // itself is seen, and an even number of loops ends back at 0.
    const Case cases[] = {
        {LoopType::Restart, 2, {0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f}},
        {LoopType::Yoyo, 2, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f}},
        {LoopType::Yoyo, 3, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f}},
    };
    for (const auto& c : cases) {
        float x = -1;
        int steps = 0, completed = 0;
        Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { x = v; })
            .SetLoops(c.loops, c.type)
            .OnStepComplete([&] { ++steps; })
            .OnComplete([&] { ++completed; });
        std::vector<float> seen;
        for (size_t i = 0; i < c.samples.size(); ++i) {
            Frames(1);
            seen.push_back(x);
        }
        // Exact comparison of floats works here because quarter steps have no rounding error in
        // binary.
        EXPECT_EQ(seen, c.samples) << "loops " << c.loops;
        // Lets the three-loop case finish, which needs 12 frames, and shows that the finished ones
        // raise no further callbacks.
        Frames(8);
        // The last loop counts as a step too, in addition to OnComplete.
        EXPECT_EQ(steps, c.loops);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(Tween::ActiveCount(), 0);
    }
}

TEST_F(TweenTest, SequenceLoopsReplayTheirCallbacksAndValues) {
    std::vector<std::string> events;
    float x = -1;
    Sequence::Create()
        .AppendCallback([&] { events.push_back("begin"); })
        .Append(Tween::Value(0.0f, 1.0f, 0.5f, [&](float v) { x = v; }))
        .AppendCallback([&] { events.push_back("end"); })
        .SetLoops(3, LoopType::Restart)
        .OnStepComplete([&] { events.push_back("step"); });
    Frames(3);  // 0.75: into the second loop
    EXPECT_FLOAT_EQ(x, 0.5f);
    Frames(3);
    EXPECT_FLOAT_EQ(x, 1.0f);
    // Six frames are three loops of 0.5 s. In each loop the callback at its very end still runs
    // before OnStepComplete, and the one at time 0 runs again at every restart.
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end", "step", "begin", "end", "step", "begin",
                                                "end", "step"}));

    // Yoyo: the values run back on the odd loops.
    std::vector<float> seen;
    Sequence::Create()
        .Append(Tween::Value(0.0f, 1.0f, 0.5f, [&](float v) { x = v; }))
        .SetLoops(2, LoopType::Yoyo);
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        seen.push_back(x);
    }
    // The first loop gives 0.5 and 1, the second runs the same way back.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f, 0.5f, 0.0f}));
}

TEST_F(TweenTest, DelayPostponesStartAndCountsInsideSequences) {
    float x = -1;
    int started = 0;
    Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { x = v; }).SetDelay(0.5f).OnStart([&] { ++started; });
    Frames(1);
    // During the delay the setter is not called at all, so x keeps the -1 it had and does not jump
    // to the tween's start value.
    EXPECT_FLOAT_EQ(x, -1.0f);
    EXPECT_EQ(started, 0);
    Frames(2);
    // Three frames are 0.75 s, less the delay of 0.5 s.
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_EQ(started, 1);

    float y = 0;
    Sequence seq = Sequence::Create()
                       .Append(Tween::Value(0.0f, 1.0f, 0.5f, [](float) {}).SetDelay(0.25f))
                       .Append(Tween::Value(0.0f, 1.0f, 0.5f, [&](float v) { y = v; }));
    // The delay takes up room on the timeline: 0.25 + 0.5 + 0.5. The second tween therefore starts
    // at 0.75 and is half way after one second.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.25f);
    Frames(4);
    EXPECT_FLOAT_EQ(y, 0.5f);
}

TEST_F(TweenTest, TransformTweensMoveScaleAndRotate) {
    GameObject* go = GameObject::Create("Box");
    go->transform().SetPosition({1, 0, 0});
    Tween::Move(go->transform(), {3, 0, 4}, 1.0f);
    Tween::Scale(go->transform(), 3.0f, 1.0f);
    Frames(2);
    // Half way from x = 1 to 3. The move started from the position the object had, not from the
    // origin.
    EXPECT_NEAR(go->transform().position().x, 2.0f, 1e-5f);
    EXPECT_NEAR(go->transform().position().z, 2.0f, 1e-5f);
    EXPECT_NEAR(go->transform().localScale().y, 2.0f, 1e-5f);
    Frames(2);
    EXPECT_NEAR(go->transform().position().z, 4.0f, 1e-5f);

    // The short way to 90 degrees; beyond 360 spins the long way round.
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    Tween::Rotate(a->transform(), {0, 90, 0}, 1.0f);
    // 360 degrees is the same orientation as the start, so the short way would not turn at all.
    // This mode passes through 180 degrees at half time.
    Tween::Rotate(b->transform(), {0, 360, 0}, 1.0f, RotateMode::FastBeyond360);
    Frames(2);
    EXPECT_NEAR(glm::degrees(glm::angle(a->transform().rotation())), 45.0f, 1e-3f);
    EXPECT_NEAR(glm::degrees(glm::angle(b->transform().rotation())), 180.0f, 1e-3f);
    Frames(2);
    EXPECT_NEAR(glm::degrees(glm::angle(a->transform().rotation())), 90.0f, 1e-3f);

    GameObject* c = GameObject::Create("C");
    Tween::LookAt(c->transform(), {10, 0, 0}, 0.5f);
    Frames(2);
    EXPECT_NEAR(c->transform().forward().x, 1.0f, 1e-4f);
}

// Both moves are created while the car is at the origin. The second can only be right if it takes
// its start position when its turn comes, and a new loop has to put position and rotation back to
// the first start.
TEST_F(TweenTest, ChainedMovesStartFromWhereThePreviousOneEnded) {
    GameObject* car = GameObject::Create("Car");
    Transform& t = car->transform();
    Sequence::Create()
        .Append(Tween::Move(t, {10, 0, 0}, 1.0f))
        .Append(Tween::Move(t, {10, 0, 10}, 1.0f))
        .Join(Tween::Rotate(t, {0, 90, 0}, 1.0f))
        .SetLoops(2);
    Frames(6);  // 1.5 s: half way along the second leg, which starts at the first leg's end
    EXPECT_NEAR(t.position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(t.position().z, 5.0f, 1e-4f);
    EXPECT_NEAR(glm::degrees(glm::angle(t.rotation())), 45.0f, 1e-3f);
    Frames(3);  // 2.25 s: the second loop starts again from the very beginning
    // A quarter second into the second loop the first leg has covered 2.5 of its 10 units from the
    // origin.
    EXPECT_NEAR(t.position().x, 2.5f, 1e-4f);
    EXPECT_NEAR(t.position().z, 0.0f, 1e-4f);
    EXPECT_NEAR(glm::degrees(glm::angle(t.rotation())), 0.0f, 1e-3f);
    Frames(8);
    EXPECT_NEAR(t.position().z, 10.0f, 1e-4f);
}

// Tweens on a destroyed object must end without touching it: killed, not completed. Tweens of
// other objects go on.
TEST_F(TweenTest, DestroyedTargetKillsItsTweensSafely) {
    GameObject* go = GameObject::Create("Car");
    int completed = 0, killed = 0;
    Tween::Move(go->transform(), {10, 0, 0}, 1.0f).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    // A sequence holding a tween of the object dies with it too.
    GameObject* other = GameObject::Create("Other");
    float after = 0;
    Sequence seq = Sequence::Create()
                       .Append(Tween::Value(0.0f, 1.0f, 0.5f, [](float) {}))
                       .Append(Tween::Scale(go->transform(), 2.0f, 0.5f))
                       .Append(Tween::Value(0.0f, 1.0f, 0.5f, [&](float v) { after = v; }))
                       .OnComplete([&] { ++completed; });
    Tween keep = Tween::Move(other->transform(), {1, 0, 0}, 2.0f);
    Frames(1);
    GameObject::Destroy(go);
    Frames(6);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(seq.IsActive());
    // The last part has nothing to do with the destroyed object, but it must not play either.
    EXPECT_FLOAT_EQ(after, 0.0f);
    // Seven frames are 1.75 s, so this 2 s tween has not ended by itself yet.
    EXPECT_TRUE(keep.IsActive());
}

TEST_F(TweenTest, KillByTargetAndById) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    Tween::Move(a->transform(), {1, 0, 0}, 1.0f);
    Tween::Scale(a->transform(), 2.0f, 1.0f);
    Tween moveB = Tween::Move(b->transform(), {1, 0, 0}, 1.0f);
    int idDone = 0;
    Tween::Value(0.0f, 1.0f, 1.0f, [](float) {}).SetId("popup").OnComplete([&] { ++idDone; });
    Tween::Value(0.0f, 1.0f, 1.0f, [](float) {}).SetId("other");
    // Returns how many tweens were killed, here the move and the scale of the same object.
    EXPECT_EQ(Tween::KillTarget(a), 2);
    EXPECT_EQ(Tween::KillTarget(a->InstanceId()), 0);  // already gone
    // The second argument asks for completion, so OnComplete runs for the killed tween.
    EXPECT_EQ(Tween::KillById("popup", true), 1);
    EXPECT_EQ(idDone, 1);
    EXPECT_TRUE(moveB.IsActive());
    // Left are the move of B and the tween with the id "other".
    EXPECT_EQ(Tween::ActiveCount(), 2);
    Frames(1);
    EXPECT_FLOAT_EQ(a->transform().position().x, 0.0f);
    EXPECT_FLOAT_EQ(b->transform().position().x, 0.25f);
}

// Value works for every type that can be interpolated. After two frames each one has to be half
// way, and the rotation half way by angle.
TEST_F(TweenTest, ValueTypesInterpolate) {
    double d = 0;
    Vector2 v2{};
    Vector4 colour{};
    Quaternion q{1, 0, 0, 0};
    int n = 0;
    Tween::Value(0.0, 1e10, 1.0f, [&](double v) { d = v; });
    Tween::Value(Vector2{0, 0}, Vector2{2, 4}, 1.0f, [&](const Vector2& v) { v2 = v; });
    Tween::Value(Vector4{1, 1, 1, 1}, Vector4{1, 0, 0, 0}, 1.0f, [&](const Vector4& v) { colour = v; });
    Tween::Value(Quaternion{1, 0, 0, 0}, QuaternionFromEuler({0, 0, 90}), 1.0f,
                 [&](const Quaternion& v) { q = v; });
    Tween::Value(0, 10, 1.0f, [&](int v) { n = v; });
    Frames(2);
    EXPECT_DOUBLE_EQ(d, 5e9);
    EXPECT_FLOAT_EQ(v2.y, 2.0f);
    EXPECT_FLOAT_EQ(colour.g, 0.5f);
    EXPECT_FLOAT_EQ(colour.a, 0.5f);
    EXPECT_NEAR(glm::degrees(glm::angle(q)), 45.0f, 1e-3f);
    EXPECT_EQ(n, 5);
}

// A sequence takes a tween only if it is new: neither already playing nor held by another
// sequence. A refused tween adds no length and otherwise stays as it was.
TEST_F(TweenTest, SequenceRefusesTweensItCannotOwn) {
    LogCapture capture;
    Tween running = Tween::Value(0.0f, 1.0f, 1.0f, [](float) {});
    // One frame is enough to make the tween count as running, so the Append below is refused.
    Frames(1);
    Sequence seq = Sequence::Create().Append(running);
    EXPECT_TRUE(capture.Contains("only a new tween can be added", LogLevel::Warning));
    EXPECT_FLOAT_EQ(seq.Duration(), 0.0f);
    EXPECT_TRUE(running.IsActive());

    Tween child = Tween::Value(0.0f, 1.0f, 1.0f, [](float) {});
    Sequence first = Sequence::Create().Append(child);
    Sequence second = Sequence::Create().Append(child);
    EXPECT_FLOAT_EQ(first.Duration(), 1.0f);
    // The first sequence took the child and keeps it; the second one stays empty.
    EXPECT_FLOAT_EQ(second.Duration(), 0.0f);
    child.Kill();  // a tween inside a sequence is the sequence's to kill
    EXPECT_TRUE(capture.Contains("cannot be killed on its own", LogLevel::Warning));
    EXPECT_TRUE(child.IsActive());
}

// An inner sequence takes its place on the outer timeline like a single tween. Its callbacks and
// values are replayed with every loop of the outer one.
TEST_F(TweenTest, NestedSequencePlaysAsOneItem) {
    std::vector<std::string> events;
    float x = 0;
    Sequence inner = Sequence::Create()
                         .AppendCallback([&] { events.push_back("inner start"); })
                         .Append(Tween::Value(0.0f, 1.0f, 0.5f, [&](float v) { x = v; }))
                         .AppendCallback([&] { events.push_back("inner end"); });
    Sequence::Create()
        .AppendInterval(0.5f)
        .Append(inner)
        .AppendCallback([&] { events.push_back("outer end"); })
        .SetLoops(2);
    Frames(3);  // 0.75
    // The inner sequence starts at 0.5, after the interval, so at 0.75 its tween of 0.5 s is half
    // way.
    EXPECT_FLOAT_EQ(x, 0.5f);
    Frames(5);
    // Eight frames are two outer loops of one second each, an interval of 0.5 s and the inner 0.5
    // s.
    EXPECT_EQ(events, (std::vector<std::string>{"inner start", "inner end", "outer end", "inner start",
                                                "inner end", "outer end"}));
}

// A loop reset differs from a kill: the old tweens disappear without OnKill or OnComplete, so
// callbacks that refer to the previous run are not called.
TEST_F(TweenTest, ResettingTheLoopDropsTheOldRunsTweensSilently) {
    float x = 0;
    int calls = 0;
    Tween::Value(0.0f, 1.0f, 10.0f, [&](float v) { x = v; }).OnComplete([&] { ++calls; }).OnKill([&] {
        ++calls;
    });
    Frames(2);
    const float before = x;
    Loop::ResetAll();
    float y = 0;
    Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { y = v; });  // made after the reset: kept
    Frames(2);
    // The old tween would have moved on by another 0.05 in these two frames if it were still
    // alive.
    EXPECT_FLOAT_EQ(x, before);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(y, 0.5f);
    // Just the tween made after the reset is counted.
    EXPECT_EQ(Tween::ActiveCount(), 1);
}

}  // namespace
