#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Coro.h"

namespace Engine {

class Component;
class Routine;

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame, Condition, Other };
    Kind kind = Kind::None;
    double until = 0;                 // game or real time to reach
    std::uint64_t afterFrame = 0;     // NextFrame: resume on a later frame than this one
    std::function<bool()> condition;  // resume when true
    std::shared_ptr<struct RoutineState> other;
};

struct RoutineState {
    coro::coroutine_handle<> handle;
    Component* owner = nullptr;
    RoutineWait wait;
    std::shared_ptr<RoutineState> child;  // a routine this one awaits directly; stopped with it
    bool running = false;                 // inside resume right now
    bool done = false;
    bool stopped = false;
    ~RoutineState();
};

// A started routine; IsRunning turns false once it ends or is stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool IsRunning() const { return state_ && !state_->done && !state_->stopped; }
    explicit operator bool() const { return state_ != nullptr; }
    const std::shared_ptr<RoutineState>& state() const { return state_; }

private:
    std::shared_ptr<RoutineState> state_;
};

// Awaitables for routines.
struct WaitForSeconds {
    double seconds;
};
struct WaitForSecondsRealtime {
    double seconds;
};
struct WaitForEndOfFrame {};
struct NextFrame {};
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitWhile {
    std::function<bool()> condition;
};

// A routine: `Routine Run() { co_await WaitForSeconds{1}; ... }`, started with Component::StartRoutine.
class Routine {
public:
    struct promise_type {
        std::weak_ptr<RoutineState> state;
        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            promise_type* promise;
            RoutineWait wait;
            bool ready = false;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(coro::coroutine_handle<>) noexcept;
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitForSeconds w);
        Awaiter await_transform(WaitForSecondsRealtime w);
        Awaiter await_transform(WaitForEndOfFrame);
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(WaitUntil w);
        Awaiter await_transform(WaitWhile w);
        Awaiter await_transform(const RoutineHandle& other);
        Awaiter await_transform(Routine&& child);  // runs the child to its end, stopped with this one
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    // Takes the coroutine out (the scheduler owns it from then on).
    coro::coroutine_handle<promise_type> Release() {
        auto h = handle_;
        handle_ = nullptr;
        return h;
    }
    bool valid() const { return static_cast<bool>(handle_); }

private:
    explicit Routine(coro::coroutine_handle<promise_type> h) : handle_(h) {}
    coro::coroutine_handle<promise_type> handle_;
};

// Runs every started routine. The frame loop calls Tick after the updates and TickEndOfFrame at the end.
class RoutineScheduler {
public:
    static RoutineScheduler& Instance();

    // Starts now: the routine runs to its first wait before this returns. owner may be null.
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(const RoutineHandle& handle);
    void StopAll(Component* owner);
    void StopEverything();

    void Tick();
    void TickEndOfFrame();
    size_t Count() const;

private:
    void Resume(const std::shared_ptr<RoutineState>& s);
    bool Ready(const RoutineState& s, bool endOfFrame) const;
    void Sweep();
    void StopState(RoutineState& s);
    std::vector<std::shared_ptr<RoutineState>> routines_;
    int resumeDepth_ = 0;
    bool inEndOfFrame_ = false;
    friend struct Routine::promise_type;
};

}  // namespace Engine
