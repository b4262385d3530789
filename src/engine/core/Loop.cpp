/*
 * Runs the engine frame by frame. Frame takes one snapshot of the active components and carries it
 * through Start, Update and LateUpdate, with registered systems and routines run in between, then
 * flushes deferred destroys and end-of-frame actions. These steps share one process-wide state
 * without a lock, so they belong on a single thread. HeadlessRunner feeds Frame a fixed step,
 * RealtimeRunner the measured time, and both stop once quit is requested.
 */
#include "engine/core/Loop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace Engine {
namespace {
struct System {
    Loop::SystemId id;
    Loop::Phase phase;
    std::string name;
    std::function<void()> tick;
};
struct LoopState {
    std::vector<System> systems;
    Loop::SystemId nextId = 0;
    // Refs, not raw pointers: an entry whose object was already deleted, such as a child gone with
    // its parent, reads as null and is skipped.
    std::vector<Ref<Object>> pendingDestroy;
    std::vector<std::function<void()>> endOfFrame;
    bool inFrame = false;
    bool inComponentPhase = false;
    std::vector<Component*> snapshot;
};
LoopState& L() {
    static LoopState* s = new LoopState();
    return *s;
}

// Works on a copy because a tick may add or remove systems. One removed by an earlier tick is
// skipped, and one added now waits for the next run of its phase.
void RunSystems(Loop::Phase phase) {
    std::vector<System> copy;
    for (auto& s : L().systems)
        if (s.phase == phase) copy.push_back(s);
    for (auto& s : copy) {
        bool stillThere = std::any_of(L().systems.begin(), L().systems.end(), [&](auto& x) { return x.id == s.id; });
        if (stillThere && s.tick) s.tick();
    }
}

// Parents come before their children; an inactive or dying object drops its whole subtree. Whether
// a component is enabled is left to Live, checked right before each callback.
void Collect(GameObject* go, std::vector<Component*>& out) {
    if (!go->activeSelf() || go->IsDestroying()) return;
    for (auto& c : go->components()) out.push_back(c.get());
    for (GameObject* child : go->children()) Collect(child, out);
}

bool Live(Component* c) { return !c->IsDestroying() && c->isActiveAndEnabled(); }
}  // namespace

// Component internals are private; the loop is a friend.
class LoopAccess {
public:
    static bool Started(Component* c) { return c->started_; }
    static void MarkStarted(Component* c) { c->started_ = true; }
};

Loop::SystemId Loop::AddSystem(Phase phase, std::string name, std::function<void()> tick) {
    auto& l = L();
    SystemId id = ++l.nextId;
    l.systems.push_back({id, phase, std::move(name), std::move(tick)});
    return id;
}
void Loop::RemoveSystem(SystemId id) {
    std::erase_if(L().systems, [id](const System& s) { return s.id == id; });
}

bool Loop::InComponentPhase() { return L().inComponentPhase; }

void Loop::MarkDestroyed(Object* object) { L().pendingDestroy.emplace_back(object); }

void Loop::AtEndOfFrame(std::function<void()> action) {
    if (!L().inFrame) {
        action();
        return;
    }
    L().endOfFrame.push_back(std::move(action));
}

void Loop::FlushDestroyed() {
    auto& l = L();
    // Destroying may mark more objects (OnDestroy of one destroys another): repeat until calm.
    for (int round = 0; round < 16 && !l.pendingDestroy.empty(); ++round) {
        // Taking the list out lets OnDestroy mark more objects without disturbing this loop.
        // Whatever is still marked after 16 rounds stays queued for the next flush.
        auto pending = std::move(l.pendingDestroy);
        l.pendingDestroy.clear();
        for (auto& r : pending)
            if (Object* o = r.get()) GameObject::DestroyNow(o);
    }
    while (!l.endOfFrame.empty()) {
        auto actions = std::move(l.endOfFrame);
        l.endOfFrame.clear();
        for (auto& a : actions) a();
    }
}

void Loop::Frame(double realSeconds) {
    auto& l = L();
    Time::BeginFrame(realSeconds);
    l.inFrame = true;
    RunSystems(Phase::EarlyUpdate);

    auto& snap = l.snapshot;
    snap.clear();
    for (Scene* scene : SceneManager::LoadedScenes()) {
        if (!scene->updatesEnabled) continue;
        for (GameObject* root : scene->GetRootGameObjects()) Collect(root, snap);
    }

    l.inComponentPhase = true;
    // All Starts come before the first Update. A component that an earlier Start switches on can
    // still start here, but one already passed waits for the next frame, as do components created
    // after the snapshot.
    for (Component* c : snap) {
        if (!LoopAccess::Started(c) && Live(c)) {
            LoopAccess::MarkStarted(c);
            c->Start();
        }
    }
    for (Component* c : snap)
        if (LoopAccess::Started(c) && Live(c)) c->Update();
    RoutineScheduler::Instance().Tick();
    l.inComponentPhase = false;
    RunSystems(Phase::PostUpdate);
    l.inComponentPhase = true;
    for (Component* c : snap)
        if (LoopAccess::Started(c) && Live(c)) c->LateUpdate();
    l.inComponentPhase = false;

    RunSystems(Phase::Render);
    l.inComponentPhase = true;
    RoutineScheduler::Instance().TickEndOfFrame();
    l.inComponentPhase = false;
    RunSystems(Phase::EndOfFrame);
    snap.clear();
    FlushDestroyed();
    l.inFrame = false;
}

// Marked destroys and queued actions are dropped without running, and registered systems stay. The
// second StopEverything catches routines started while the scenes were reset.
void Loop::ResetAll() {
    auto& l = L();
    l.pendingDestroy.clear();
    l.endOfFrame.clear();
    RoutineScheduler::Instance().StopEverything();
    SceneManager::Reset();
    RoutineScheduler::Instance().StopEverything();
    Time::Reset();
    Application::ResetState();
}

void HeadlessRunner::RunFrames(std::uint64_t frames) {
    for (std::uint64_t i = 0; i < frames && !Application::quitRequested(); ++i) Loop::Frame(step_);
}
void HeadlessRunner::RunSeconds(double seconds) {
    const double end = Time::time() + seconds;
    // Guard against a zero time scale: at most this many frames.
    std::uint64_t guard = static_cast<std::uint64_t>(seconds / step_) * 4 + 16;
    while (Time::time() + 1e-9 < end && guard-- > 0 && !Application::quitRequested()) Loop::Frame(step_);
}
// The condition is checked before quit, so a frame that both meets it and quits returns true; with
// maxFrames 0 it is checked once.
bool HeadlessRunner::RunUntil(const std::function<bool()>& condition, std::uint64_t maxFrames) {
    for (std::uint64_t i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        if (Application::quitRequested()) return false;
        Loop::Frame(step_);
    }
    return condition();
}

// With a 10 ms step and next_ at 100, a frame ending at 113 gets 110, already past, so the next
// starts at once; one ending at 118 then gets 120. Ending at 125 instead of 113 is 15 late, so
// next_ becomes 125.
FramePacer::Clock::time_point FramePacer::After(Clock::time_point now, std::chrono::duration<double> step) {
    const auto s = std::chrono::duration_cast<Clock::duration>(step);
    next_ += s;
    if (now - next_ > s) next_ = now;  // more than a frame behind: start over rather than rush
    return next_;
}

void RealtimeRunner::Run(const std::function<void()>& pollEvents, const std::function<void()>& present,
                         std::uint64_t maxFrames) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    FramePacer pacer;
    pacer.Restart(last);
    for (std::uint64_t frame = 0; !Application::quitRequested() && (maxFrames == 0 || frame < maxFrames); ++frame) {
        auto begin = Clock::now();
        double dt = std::chrono::duration<double>(begin - last).count();
        last = begin;
        if (pollEvents) pollEvents();
        if (Application::quitRequested()) break;
        Loop::Frame(frame == 0 ? 0.0 : dt);
        if (present) present();
        const int fps = Time::targetFrameRate();
        const auto now = Clock::now();
        // Without a cap the schedule follows the clock, so a rate set later counts from now and
        // not from an old time.
        if (fps > 0)
            std::this_thread::sleep_until(pacer.After(now, std::chrono::duration<double>(1.0 / fps)));
        else
            pacer.Restart(now);
    }
}

}  // namespace Engine
