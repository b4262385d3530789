#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine {

// The frame loop. One Frame():
//   EarlyUpdate systems (input, web requests, scene loading) → Start of new components → Update →
//   routines → PostUpdate systems (tweens) → LateUpdate → Render systems → end-of-frame routines →
//   deferred destroys.
class Loop {
public:
    enum class Phase { EarlyUpdate, PostUpdate, Render, EndOfFrame };
    using SystemId = std::uint64_t;

    // Engine modules hook themselves in here (web polling, tweens, the renderer).
    static SystemId AddSystem(Phase phase, std::string name, std::function<void()> tick);
    static void RemoveSystem(SystemId id);

    static void Frame(double realSeconds);

    // Destroys marked this frame so far (also runs at the end of every frame).
    static void FlushDestroyed();
    static void MarkDestroyed(class Object* object);

    // Runs once after this frame's deferred destroys (immediately when no frame is running).
    static void AtEndOfFrame(std::function<void()> action);
    // True while Start/Update/LateUpdate callbacks run.
    static bool InComponentPhase();

    // Everything back to a fresh start: scenes, routines, time, application flags (tests).
    static void ResetAll();
};

// Fixed step, as fast as the machine goes: tests, replays, measurements.
class HeadlessRunner {
public:
    explicit HeadlessRunner(double step = 1.0 / 30.0) : step_(step) {}
    void RunFrames(std::uint64_t frames);
    // Runs until `seconds` of game time passed or quit was asked.
    void RunSeconds(double seconds);
    // Frames until the condition holds or `maxFrames` ran; true when it held.
    bool RunUntil(const std::function<bool()>& condition, std::uint64_t maxFrames);
    double step() const { return step_; }

private:
    double step_;
};

// When the next frame of a real-time loop may start. Frames keep to a fixed schedule of one step each: a
// frame that ran over is made up by a shorter wait after the next, so the rate holds while frames fit on
// average; more than a step behind, the schedule starts again from now.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    void Restart(Clock::time_point now) { next_ = now; }
    // After a frame that ended at `now`: when the next one may start (now or later).
    Clock::time_point After(Clock::time_point now, std::chrono::duration<double> step);

private:
    Clock::time_point next_{};
};

// Real clock with the target frame rate; `present` runs after each frame (swap buffers) and may
// pump events. Stops when Application::Quit() is called.
class RealtimeRunner {
public:
    void Run(const std::function<void()>& pollEvents, const std::function<void()>& present,
             std::uint64_t maxFrames = 0);
};

}  // namespace Engine
