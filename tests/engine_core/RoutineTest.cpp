/*
 * Steps coroutine routines frame by frame and checks when each one resumes, judged by the entries
 * its body adds to the Runner's log. SetUp puts one Runner on a new object; a test hands one of
 * its routines to StartRoutine and then calls Frames to move time on. The body up to its first
 * co_await runs inside StartRoutine, so entries can appear before any frame has run. Running
 * routines are counted by the shared RoutineScheduler, which must be back at zero after a stop or
 * a destroy.
 */
#include <string>
#include <vector>

#include "Fixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

using namespace Engine;

namespace {
class Runner : public Component {
    ENGINE_COMPONENT(Runner)
public:
    std::vector<std::string> log;

    Routine Game(double s) {
        co_await WaitForSeconds{s};
        log.push_back("game");
    }
    Routine Real(double s) {
        co_await WaitForSecondsRealtime{s};
        log.push_back("real");
    }
    Routine Inner() {
        log.push_back("inner-start");
        co_await NextFrame{};
        co_await NextFrame{};
        log.push_back("inner-end");
    }
    Routine Outer() {
        log.push_back("outer-start");
        co_await Inner();
        log.push_back("outer-end");
    }
    // Has no exit of its own, so it ends only from outside; one entry a frame shows whether it is
    // still alive.
    Routine Ticker() {
        for (;;) {
            log.push_back("tick");
            co_await NextFrame{};
        }
    }
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame{};
        log.push_back("eof");
    }
    bool flag = false;
    Routine Until() {
        // The lambda reads flag through this on each call, so a test can set it long after the
        // routine started.
        co_await WaitUntil{[this] { return flag; }};
        log.push_back("until");
    }
};

class RoutineTest : public EngineTest {
protected:
    Runner* runner = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        runner = GameObject::Create("r")->AddComponent<Runner>();
    }
};
}  // namespace

TEST_F(RoutineTest, GameTimeStandsStillAtTimeScaleZeroWhileRealTimeRuns) {
    Time::SetTimeScale(0);
    runner->StartRoutine(runner->Game(0.5));
    runner->StartRoutine(runner->Real(0.5));
    Frames(30, 0.1);  // 3 s of real time
    EXPECT_EQ(runner->log, (std::vector<std::string>{"real"}));
    Time::SetTimeScale(1);
    // Scaled time gained nothing during the 30 frames, so Game still needs its whole 0.5 s; these
    // six frames give 0.6 s.
    Frames(4, 0.1);
    Frames(2, 0.1);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"real", "game"}));
}

TEST_F(RoutineTest, WaitsForSecondsOfGameTime) {
    runner->StartRoutine(runner->Game(1.0));
    // Nine frames make 0.9 s, short of 1.0, and two more make 1.1, so the test does not hang on
    // rounding at exactly ten frames.
    Frames(9, 0.1);
    EXPECT_TRUE(runner->log.empty());
    Frames(2, 0.1);
    EXPECT_EQ(runner->log.size(), 1u);
}

TEST_F(RoutineTest, AwaitingAnotherRoutineResumesWhenItEnds) {
    runner->StartRoutine(runner->Outer());
    EXPECT_EQ(runner->log, (std::vector<std::string>{"outer-start", "inner-start"}));
    Frames(2);
    // Outer has to go on in the same frame in which Inner ends, or the last entry would still be
    // inner-end.
    EXPECT_EQ(runner->log.back(), "outer-end");
    EXPECT_EQ(runner->log[2], "inner-end");
}

TEST_F(RoutineTest, RoutinesStopOnDisableAndDestroy) {
    runner->StartRoutine(runner->Ticker());
    Frames(2);
    EXPECT_EQ(runner->log.size(), 3u);  // at start, then once a frame
    runner->SetEnabled(false);
    Frames(3);
    EXPECT_EQ(runner->log.size(), 3u);
    runner->SetEnabled(true);
    EXPECT_EQ(runner->log.size(), 3u);  // not restarted by itself
    RoutineHandle h = runner->StartRoutine(runner->Ticker());
    EXPECT_TRUE(h.IsRunning());
    GameObject::Destroy(runner->gameObject());
    Frames(2);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(RoutineScheduler::Instance().Count(), 0u);
}

TEST_F(RoutineTest, StopRoutineStopsItAndItsAwaitedChild) {
    RoutineHandle h = runner->StartRoutine(runner->Outer());
    // Outer is suspended inside Inner here. If only the outer routine were dropped, inner-end
    // would show up within the next five frames.
    runner->StopRoutine(h);
    Frames(5);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"outer-start", "inner-start"}));
    EXPECT_EQ(RoutineScheduler::Instance().Count(), 0u);
}

TEST_F(RoutineTest, EndOfFrameConditionsAndInactiveOwners) {
    runner->StartRoutine(runner->EndOfFrame());
    runner->StartRoutine(runner->Until());
    EXPECT_TRUE(runner->log.empty());
    Frames(1);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"eof"}));
    runner->flag = true;
    Frames(1);
    EXPECT_EQ(runner->log.back(), "until");

    runner->gameObject()->SetActive(false);
    EXPECT_FALSE(runner->StartRoutine(runner->Ticker()).IsRunning());
}
