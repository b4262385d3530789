/*
 * Drives coroutines from the frame loop. A co_await goes through await_transform, which turns the
 * awaited value into a RoutineWait; on suspension that wait is stored in the shared RoutineState,
 * and Tick or TickEndOfFrame resumes the state once Ready accepts it. Start, the stop calls and
 * the ticks work on one list, routines_. Stopping sets flags, and Sweep later drops the ended
 * states and destroys their frames, but not while a resume is on the stack.
 */
#include "engine/core/Routine.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {

// Frees the frame of a state that did not go through Sweep, which nulls the handle when it
// destroys the frame itself.
RoutineState::~RoutineState() {
    if (handle) handle.destroy();
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        // The frame held so far has no other owner, so overwriting the handle would leak it.
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = nullptr;
    }
    return *this;
}
Routine::~Routine() {
    if (handle_) handle_.destroy();  // never started
}

// Returning normally sends the coroutine on to final_suspend, so a routine that throws counts as
// done and whoever awaits it goes on.
void Routine::promise_type::unhandled_exception() {
    Debug::LogError("A routine ended with an exception.");
}

void Routine::promise_type::Awaiter::await_suspend(coro::coroutine_handle<>) noexcept {
    // The state owns the frame this promise lives in, so the promise holds it weakly; a shared_ptr
    // would make a cycle.
    if (auto s = promise->state.lock()) s->wait = std::move(wait);
}

namespace {
RoutineWait MakeWait(RoutineWait::Kind kind) {
    RoutineWait w;
    w.kind = kind;
    // Ready compares against this frame: a NextFrame wait asked for in frame 10 passes from frame
    // 11 on.
    w.afterFrame = Time::frameCount();
    return w;
}
}  // namespace

using Awaiter = Routine::promise_type::Awaiter;

Awaiter Routine::promise_type::await_transform(WaitForSeconds w) {
    RoutineWait wait = MakeWait(RoutineWait::Kind::GameSeconds);
    // The deadline is fixed when the wait is asked for. Zero or negative seconds still wait for a
    // later frame because of afterFrame.
    wait.until = Time::time() + w.seconds;
    return {this, std::move(wait)};
}
Awaiter Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    RoutineWait wait = MakeWait(RoutineWait::Kind::RealSeconds);
    wait.until = Time::realtimeSinceStartup() + w.seconds;
    return {this, std::move(wait)};
}
// Ready tests this kind with >=, so a wait asked for during the updates of frame 10 ends with
// frame 10.
Awaiter Routine::promise_type::await_transform(WaitForEndOfFrame) {
    RoutineWait wait = MakeWait(RoutineWait::Kind::EndOfFrame);
    // Asked during the end-of-frame pass itself: the end of the next frame.
    if (RoutineScheduler::Instance().inEndOfFrame_) wait.afterFrame += 1;
    return {this, std::move(wait)};
}
Awaiter Routine::promise_type::await_transform(NextFrame) {
    return {this, MakeWait(RoutineWait::Kind::NextFrame)};
}
Awaiter Routine::promise_type::await_transform(WaitUntil w) {
    RoutineWait wait = MakeWait(RoutineWait::Kind::Condition);
    wait.condition = std::move(w.condition);
    return {this, std::move(wait)};
}
Awaiter Routine::promise_type::await_transform(WaitWhile w) {
    RoutineWait wait = MakeWait(RoutineWait::Kind::Condition);
    auto cond = std::move(w.condition);
    // An empty condition counts as already false, so the wait ends instead of calling an empty
    // std::function, which would throw.
    wait.condition = [cond] { return !cond || !cond(); };
    return {this, std::move(wait)};
}
Awaiter Routine::promise_type::await_transform(const RoutineHandle& other) {
    RoutineWait wait = MakeWait(RoutineWait::Kind::Other);
    wait.other = other.state();
    Awaiter a{this, std::move(wait)};
    // An empty, ended or stopped handle makes the awaiter ready: the routine goes on without
    // suspending and the wait is not stored.
    a.ready = !other.IsRunning();
    return a;
}
Awaiter Routine::promise_type::await_transform(Routine&& child) {
    auto self = state.lock();
    // The child runs to its first wait right here, before the parent suspends. It takes the
    // parent's owner, so StopAll for that owner reaches both.
    RoutineHandle h = RoutineScheduler::Instance().Start(self ? self->owner : nullptr, std::move(child));
    RoutineWait wait = MakeWait(RoutineWait::Kind::Other);
    wait.other = h.state();
    if (self) self->child = h.state();
    Awaiter a{this, std::move(wait)};
    // A child that ended without waiting must not suspend the parent: its end has already passed,
    // with nobody waiting on it yet.
    a.ready = !h.IsRunning();
    return a;
}

RoutineScheduler& RoutineScheduler::Instance() {
    static RoutineScheduler* s = new RoutineScheduler();
    return *s;
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    auto h = routine.Release();
    // An empty or already released Routine gives an empty handle, whose IsRunning is false.
    if (!h) return {};
    auto state = std::make_shared<RoutineState>();
    state->handle = h;
    state->owner = owner;
    // Must be set before the first resume, since await_suspend stores the wait through this
    // pointer.
    h.promise().state = state;
    routines_.push_back(state);
    Resume(state);
    return RoutineHandle(state);
}

void RoutineScheduler::StopState(RoutineState& s) {
    if (s.stopped || s.done) return;
    // Sets flags and leaves the frame alone, so a routine can stop itself: it runs on to its next
    // suspension and is not resumed again.
    s.stopped = true;
    if (s.child) StopState(*s.child);
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (!handle.state()) return;
    StopState(*handle.state());
    // Inside a resume the stopped frame may be on the call stack, so its destruction is left to a
    // later Sweep.
    if (resumeDepth_ == 0) Sweep();
}

void RoutineScheduler::StopAll(Component* owner) {
    bool any = false;
    // StopState does not change routines_, so this loop can walk it directly. A null owner matches
    // nothing, so routines without an owner are left running.
    for (auto& s : routines_)
        if (s->owner == owner && owner != nullptr) {
            StopState(*s);
            any = true;
        }
    if (any && resumeDepth_ == 0) Sweep();
}

void RoutineScheduler::StopEverything() {
    for (auto& s : routines_) StopState(*s);
    if (resumeDepth_ == 0) Sweep();
}

bool RoutineScheduler::Ready(const RoutineState& s, bool endOfFrame) const {
    const auto& w = s.wait;
    const std::uint64_t frame = Time::frameCount();
    if (endOfFrame) return w.kind == RoutineWait::Kind::EndOfFrame && frame >= w.afterFrame;
    if (w.kind == RoutineWait::Kind::EndOfFrame) return false;
    if (frame <= w.afterFrame) return false;  // never twice in the frame that asked
    switch (w.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::NextFrame: return true;
        case RoutineWait::Kind::GameSeconds: return Time::time() >= w.until;
        case RoutineWait::Kind::RealSeconds: return Time::realtimeSinceStartup() >= w.until;
        case RoutineWait::Kind::Condition: return !w.condition || w.condition();
        // A stopped routine counts as ended here, otherwise its waiter would hang for ever.
        case RoutineWait::Kind::Other: return !w.other || w.other->done || w.other->stopped;
        default: return false;
    }
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& s) {
    if (s->done || s->stopped || s->running) return;
    s->running = true;
    // Cleared before the resume because the next co_await writes a new wait during it; clearing
    // afterwards would lose that wait.
    s->wait = RoutineWait{};
    ++resumeDepth_;
    s->handle.resume();
    --resumeDepth_;
    s->running = false;
    if (s->handle.done()) {
        s->done = true;
        // Whoever awaits this one goes on in the same frame.
        auto snapshot = routines_;
        // Walks a copy, since a woken routine may start others and grow routines_. Ready is not
        // asked, so its later-frame check does not delay the waiter.
        for (auto& w : snapshot)
            if (w->wait.kind == RoutineWait::Kind::Other && w->wait.other == s && !w->running) Resume(w);
    }
}

void RoutineScheduler::Tick() {
    // Resumed routines may start new ones, which would invalidate iterators into routines_. The
    // flags are tested again for each entry because an earlier one may have stopped it.
    auto snapshot = routines_;
    for (auto& s : snapshot)
        if (!s->done && !s->stopped && !s->running && Ready(*s, false)) Resume(s);
    Sweep();
}

void RoutineScheduler::TickEndOfFrame() {
    inEndOfFrame_ = true;
    auto snapshot = routines_;
    for (auto& s : snapshot)
        if (!s->done && !s->stopped && !s->running && Ready(*s, true)) Resume(s);
    inEndOfFrame_ = false;
    Sweep();
}

void RoutineScheduler::Sweep() {
    if (resumeDepth_ > 0) return;
    std::vector<std::shared_ptr<RoutineState>> gone;
    std::erase_if(routines_, [&](const std::shared_ptr<RoutineState>& s) {
        if ((s->done || s->stopped) && !s->running) {
            // Keeps the state alive past the erase, so no frame is destroyed while the list is
            // being rearranged.
            gone.push_back(s);
            return true;
        }
        return false;
    });
    // Frames are destroyed here, after the list is consistent (their locals may stop other routines).
    for (auto& s : gone) {
        if (s->handle) {
            auto h = s->handle;
            // Nulled before the destroy, so that ~RoutineState does not destroy the same frame
            // again.
            s->handle = nullptr;
            h.destroy();
        }
    }
}

size_t RoutineScheduler::Count() const {
    size_t n = 0;
    for (auto& s : routines_)
        if (!s->done && !s->stopped) ++n;
    return n;
}

}  // namespace Engine
