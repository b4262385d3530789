/*
 * Runs tweens and sequences from one shared list that a PostUpdate system steps through Tick. Each
 * step moves a root tween with Goto, which limits the position, fires the callbacks in a fixed
 * order and calls Render. A plain tweener turns the position into an eased value and applies it; a
 * sequence cuts the move into loops and stops and calls Goto on its children. A completion asked
 * for during a tween's own step is parked as a flag on the root, and Settle carries it out
 * afterwards. The Tween and Sequence functions at the end build these cores and hand them to the
 * manager.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"

namespace Engine {
namespace detail {

namespace {
constexpr double Infinity = std::numeric_limits<double>::infinity();
// More loops than this crossed in one step are skipped over without their callbacks.
constexpr double MaxLoopsPerStep = 64;

// Loops count from 0, so with Yoyo loops 1, 3, 5 run backwards.
bool Reversed(LoopType type, double loop) {
    return type == LoopType::Yoyo && std::fmod(loop, 2.0) == 1.0;
}
}  // namespace

// ---- TweenCore ----

double TweenCore::FullDuration() const {
    // With a delay of 1, a loop of 2 and 3 loops the result is 7. The delay counts once, not per
    // loop. A tween without length ends right after its delay, even when set to loop forever.
    const double d = LoopDuration();
    if (d <= 0) return delay;
    if (loops < 0) return Infinity;
    return delay + d * loops;
}

bool TweenCore::Infinite() const {
    return loops < 0 && LoopDuration() > 0;
}

TweenCore* TweenCore::Root() {
    TweenCore* t = this;
    while (t->parent) t = t->parent;
    return t;
}

// The flags are read from the root, so a stop requested anywhere in a tree of sequences ends the
// whole step. Goto and the sequence code ask this after callbacks and child moves, before they
// touch more state.
bool TweenCore::Aborted() {
    TweenCore* r = Root();
    return r->killed || r->pendingKill || r->pendingComplete;
}

bool TweenCore::TargetAlive() const {
    return !hasTarget || (targetLife && targetLife->object);
}

float TweenCore::Eased(float t) const {
    return customEase ? customEase(t) : Easing::Evaluate(ease, t);
}

// Moves the tween to an absolute position, delay included. Callbacks come in the order onStart,
// onUpdate, onStepComplete, onComplete, with the value rendered between the first two. With events
// off the value still moves, but silently.
void TweenCore::Goto(double p, bool events) {
    const double full = FullDuration();
    // Written as a negation so that a NaN becomes 0 as well.
    if (!(p >= 0)) p = 0;
    if (p > full) p = full;
    const double prev = position;
    // Standing still does nothing, except at the end while not yet complete. A zero-length child
    // needs that exception: after SequenceCore::Rewind it is still at 0 but has to complete again
    // in the next loop.
    if (started && p == prev && !(p >= full && !complete)) return;
    position = p;
    if (p < delay) {
        // Rewound into the delay (by a parent sequence): show the start again.
        if (started && prev > p) Render(prev, p, false, events);
        complete = false;
        return;
    }
    bool fresh = false;
    if (!started) {
        started = true;
        fresh = true;
        Startup();
        if (events && onStart) {
            // A callback may replace or clear the very member it is stored in, so a copy is
            // called. The other callbacks are handled the same way.
            auto f = onStart;
            f();
            if (Aborted()) return;
        }
    }
    // Moving forward after a silent rewind counts as a new start, so that a nested sequence fires
    // its callbacks at time 0 again.
    if (rewound && p >= prev) fresh = true;
    rewound = false;
    Render(fresh ? delay : prev, p, fresh, events);
    if (Aborted()) return;
    if (events && onUpdate) {
        auto f = onUpdate;
        f();
        if (Aborted()) return;
    }
    const double d = LoopDuration();
    if (events && onStepComplete && d > 0 && p > prev) {
        // Counts the loops finished at a position. With no delay and loops of 1, going from 0.5 to
        // 2.5 gives 2 - 0, so two calls. The small addition lets a position that rounding left
        // just short of a boundary count as having reached it.
        auto doneLoops = [&](double x) {
            if (x < delay) return 0.0;
            if (x >= full) return static_cast<double>(loops);
            return std::floor((x - delay) / d + 1e-9);
        };
        const double n = std::min(doneLoops(p) - doneLoops(prev), MaxLoopsPerStep);
        for (int i = 0; i < static_cast<int>(n); ++i) {
            auto f = onStepComplete;
            f();
            if (Aborted()) return;
        }
    }
    if (p >= full) {
        // onComplete fires only on the change to complete. Moving back below the end clears the
        // flag, so a later pass can fire it again.
        if (!complete) {
            complete = true;
            if (events && onComplete) {
                auto f = onComplete;
                f();
            }
        }
    } else {
        complete = false;
    }
}

void TweenCore::Complete() {
    Kill(true);
}

void TweenCore::Kill(bool completeFirst) {
    if (Root() != this) {
        Debug::LogWarning("A tween inside a sequence cannot be killed on its own; kill its sequence");
        return;
    }
    // The killing flag covers the completing move below: a callback run by it that kills this
    // tween again returns here.
    if (killed || killing) return;
    if (completeFirst) {
        if (updating) {
            pendingComplete = true;  // finished by the manager once the current step is over
            return;
        }
        // Flags left set would make Aborted() true and stop the completing move halfway.
        pendingComplete = pendingKill = false;
        paused = false;
        killing = true;
        // An endless tween has no end to go to, so it finishes the loop it is in. With loops of 2
        // and position 5, loop is 2 and the target is 6. Goto does not reach completion there, so
        // onComplete is called by hand.
        if (Infinite()) {
            const double d = LoopDuration();
            const double loop = position < delay ? 0 : std::floor((position - delay) / d);
            completing = true;
            Goto(delay + (loop + 1) * d);
            completing = false;
            if (!killed && !Aborted() && onComplete) {
                complete = true;
                auto f = onComplete;
                f();
            }
        } else {
            Goto(FullDuration());
        }
        killing = false;
        if (killed) return;
    }
    // Set before onKill runs, so a Kill from inside that callback returns at once.
    killed = true;
    pendingComplete = pendingKill = false;
    if (onKill) {
        auto f = onKill;
        f();
    }
}

// ---- TweenerBase ----

void TweenerBase::Render(double, double to, bool, bool) {
    const double d = duration;
    const double q = to - delay;
    float s = 0;
    if (d <= 0) {
        s = 1;
    } else if (q > 0) {
        double loop = std::floor(q / d);
        double t = q - loop * d;
        // On a boundary the division already yields the start of the next loop. At the very end,
        // or when completing an endless tween, the end of the last loop is wanted: with duration
        // 2, 3 loops and q = 6, loop 3 with t = 0 becomes loop 2 with t = 2.
        if ((loops > 0 && loop >= loops) || (completing && t <= 0 && loop > 0)) {
            loop = loops > 0 ? std::min(loop, static_cast<double>(loops)) - 1 : loop - 1;
            t = d;
        }
        s = static_cast<float>(std::clamp(t / d, 0.0, 1.0));
        // Flipped before easing, so the way back retraces the same curve.
        if (Reversed(loopType, loop)) s = 1 - s;
    }
    if (!TargetAlive()) {
        // The flag goes to the root, so one lost target ends the whole sequence.
        Root()->pendingKill = true;  // the object went away: stop without completing
        return;
    }
    Apply(Eased(s));
}

// ---- SequenceCore ----

bool SequenceCore::Add(std::shared_ptr<TweenCore> child, double at) {
    if (!child || child.get() == this || child->parent || child->killed || child->started || started ||
        killed)
        return false;
    // Adding an ancestor would make a ring of parents, and Root() would never return.
    for (TweenCore* p = this; p; p = p->parent)
        if (p == child.get()) return false;
    // An endless child would give the sequence an infinite duration.
    if (child->loops < 0) {
        Debug::LogWarning("A tween looping forever plays its loop once inside a sequence");
        child->loops = 1;
    }
    // From here on only the sequence moves the child: Tick skips tweens with a parent and then
    // drops them from its list.
    child->parent = this;
    const double full = child->FullDuration();
    items.push_back({at, std::move(child), nullptr});
    // Items may overlap, so the length is the latest end, not the sum.
    duration = std::max(duration, at + full);
    return true;
}

void SequenceCore::Render(double from, double to, bool fresh, bool events) {
    // Cuts the move into one piece per loop. With d = 2, going from 1 to 5 gives 1 to 2 in loop 0,
    // 0 to 2 in loop 1 and 0 to 1 in loop 2.
    const double d = duration;
    double qa = std::max(from - delay, 0.0);
    const double qb = std::max(to - delay, 0.0);
    if (d <= 0) {
        if (qb >= qa) Scrub(0, 0, fresh, events);
        return;
    }
    auto clampLoop = [&](double l) {
        if (loops > 0) l = std::min(l, static_cast<double>(loops - 1));
        return std::max(l, 0.0);
    };
    // A position on a loop boundary belongs to the loop it ends (loopEnd) or the one it starts (loopStart).
    auto loopEnd = [&](double q) { return clampLoop(q <= 0 ? 0 : std::ceil(q / d) - 1); };
    auto loopStart = [&](double q) { return clampLoop(std::floor(q / d)); };
    auto inner = [&](double loop, double local) {
        local = std::clamp(local, 0.0, d);
        return Reversed(loopType, loop) ? d - local : local;
    };

    if (qb >= qa) {
        // Starting on a boundary gives an empty first piece in the loop just ended; the next loop
        // then gets its full start, with the rewind and the callbacks at time 0.
        double la = loopEnd(qa);
        const double lb = loopEnd(qb);
        if (lb - la > MaxLoopsPerStep) {
            // Too many loops at once: land silently at the end of the loop before the last one.
            la = lb - 1;
            qa = (la + 1) * d;
            // True when loop la runs forwards. A reversed loop ends at local time 0, so there the
            // children are rewound instead.
            if (inner(la, d) == d)
                JumpToEnd();
            else
                Rewind();
            fresh = false;
        }
        for (double l = la; l <= lb; ++l) {
            const double segStart = l == la ? qa - l * d : 0;
            const double segEnd = l == lb ? qb - l * d : d;
            bool include = l == la && fresh;
            // Restart jumps back silently and includes time 0, so callbacks placed there fire in
            // each loop entered. Yoyo just turns around, and a callback at the turning point fires
            // once.
            if (l > la && loopType == LoopType::Restart) {
                Rewind();
                include = true;
            }
            Scrub(inner(l, segStart), inner(l, segEnd), include, events);
            if (Aborted()) return;
        }
    } else {
        const double la = loopEnd(qa);
        const double lb = loopStart(qb);
        for (double l = la; l >= lb && la - l <= MaxLoopsPerStep; --l) {
            const double segStart = l == la ? qa - l * d : d;
            const double segEnd = l == lb ? qb - l * d : 0;
            // Going backwards, an earlier loop is entered from its end, so the children must stand
            // there first.
            if (l < la && loopType == LoopType::Restart) JumpToEnd();
            Scrub(inner(l, segStart), inner(l, segEnd), false, events);
            if (Aborted()) return;
        }
    }
}

// Moves the children within one loop. With one tween over 0 to 1 and another over 1 to 3, going
// from 0.5 to 2 stops at 1 and then at 2, so the first tween finishes before the second gets under
// way.
void SequenceCore::Scrub(double s0, double s1, bool includeStart, bool events) {
    const bool forward = s1 >= s0;
    const double lo = std::min(s0, s1), hi = std::max(s0, s1);
    // Stop at every start, end and callback on the way, so everything happens in time order.
    std::vector<double> bounds;
    auto add = [&](double b) {
        if (b > lo && b < hi) bounds.push_back(b);
    };
    for (auto& it : items) {
        add(it.at);
        if (it.tween) add(it.at + it.tween->FullDuration());
    }
    if (forward)
        std::sort(bounds.begin(), bounds.end());
    else
        std::sort(bounds.begin(), bounds.end(), std::greater<>());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    bounds.push_back(s1);

    double prev = s0;
    bool first = true;
    for (double b : bounds) {
        if (forward) {
            for (size_t i = 0; i < items.size(); ++i) {
                Item& it = items[i];
                if (!it.tween) {
                    // The start of a piece is left out and its end included, so a callback where
                    // two steps meet fires once. Only a fresh start also takes in its first point.
                    const bool after = it.at > prev || (first && includeStart && it.at >= prev);
                    if (after && it.at <= b && events && it.callback) {
                        auto f = it.callback;
                        f();
                        if (Aborted()) return;
                    }
                } else if (b >= it.at) {
                    TweenCore& c = *it.tween;
                    const double full = c.FullDuration();
                    const double local = std::min(b - it.at, full);
                    // A child already at its place is left alone, unless it has yet to start or
                    // complete.
                    if (!c.started || local != c.position || (local >= full && !c.complete)) {
                        c.Goto(local, events);
                        if (Aborted()) return;
                    }
                }
            }
        } else {
            // Backwards, the items are undone in reverse order, and tweens that never started are
            // skipped because they have changed nothing.
            for (size_t i = items.size(); i-- > 0;) {
                Item& it = items[i];
                if (!it.tween) {
                    if (it.at < prev && it.at >= b && events && it.callback) {
                        auto f = it.callback;
                        f();
                        if (Aborted()) return;
                    }
                } else if (it.tween->started) {
                    TweenCore& c = *it.tween;
                    const double local = std::clamp(b - it.at, 0.0, c.FullDuration());
                    if (local != c.position) {
                        c.Goto(local, events);
                        if (Aborted()) return;
                    }
                }
            }
        }
        prev = b;
        first = false;
    }
}

void SequenceCore::Rewind() {
    // Later items first, so the earliest item's start value is the one left showing.
    for (size_t i = items.size(); i-- > 0;) {
        auto& c = items[i].tween;
        if (!c || !c->started) continue;
        c->Goto(0, false);
        // Cleared by hand, because Goto returns early for a child that is already at 0.
        c->complete = false;
        c->rewound = true;
    }
}

// Children that have not started yet are started by this, and later items are applied last, so
// their values are the ones left showing.
void SequenceCore::JumpToEnd() {
    for (auto& it : items)
        if (it.tween) it.tween->Goto(it.tween->FullDuration(), false);
}

// ---- TweenManager ----

namespace {
struct ManagerState {
    std::vector<std::shared_ptr<TweenCore>> live;
    // Tweens created during a tick wait here and first move in the next one.
    std::vector<std::shared_ptr<TweenCore>> added;
    bool ticking = false;
    bool registered = false;
    std::uint64_t lastFrame = 0;
    double lastTime = 0;
};
ManagerState& M() {
    static ManagerState state;
    return state;
}

void DropAll() {
    auto& m = M();
    // Marks the tweens directly instead of calling Kill, which would run onKill.
    for (auto* list : {&m.live, &m.added})
        for (auto& c : *list) c->killed = true;
    m.live.clear();
    m.added.clear();
}

// Loop::ResetAll starts time again: tweens of the old run go without a word (their callbacks may point
// at what the reset destroyed).
void CheckReset() {
    auto& m = M();
    const auto frame = Time::frameCount();
    const double time = Time::unscaledTime();
    // A smaller frame number or time than last seen reveals the reset. Equal values are normal, as
    // several tweens can be added in one frame.
    if (frame < m.lastFrame || time < m.lastTime) DropAll();
    m.lastFrame = frame;
    m.lastTime = time;
}

// Must run after updating is cleared, or Kill(true) would only park the request again. A parked
// completion wins over a parked kill, and a tween that reached its end is killed so that Tick can
// drop it.
void Settle(TweenCore& c) {
    if (c.killed) return;
    if (c.pendingComplete) {
        c.pendingComplete = false;
        c.pendingKill = false;
        c.Kill(true);
    } else if (c.pendingKill) {
        c.pendingKill = false;
        c.Kill(false);
    } else if (c.complete) {
        c.Kill(false);
    }
}

template <class Match>
int KillWhere(Match match, bool complete) {
    auto& m = M();
    // Works on a copy, since callbacks run by Kill may add tweens or empty the lists. Children are
    // skipped, as Kill refuses them.
    std::vector<std::shared_ptr<TweenCore>> all = m.live;
    all.insert(all.end(), m.added.begin(), m.added.end());
    int n = 0;
    for (auto& c : all) {
        if (c->killed || c->parent || !match(*c)) continue;
        c->Kill(complete);
        ++n;
    }
    return n;
}
}  // namespace

std::vector<std::shared_ptr<TweenCore>>& TweenManager::Live() {
    return M().live;
}

void TweenManager::EnsureRegistered() {
    auto& m = M();
    if (m.registered) return;
    m.registered = true;
    Loop::AddSystem(Loop::Phase::PostUpdate, "tweens",
                    [] { TweenManager::Tick(Time::deltaTime(), Time::unscaledDeltaTime()); });
}

void TweenManager::Add(std::shared_ptr<TweenCore> core) {
    EnsureRegistered();
    auto& m = M();
    // Looks for a reset before the new tween joins the list; otherwise the next Tick would drop it
    // together with the old run's tweens.
    if (!m.ticking) CheckReset();
    (m.ticking ? m.added : m.live).push_back(std::move(core));
}

void TweenManager::Tick(double gameDelta, double realDelta) {
    auto& m = M();
    // A callback that calls ManualUpdate ends up here, and the nested step is ignored.
    if (m.ticking) return;
    CheckReset();
    m.ticking = true;
    for (size_t i = 0; i < m.live.size(); ++i) {
        std::shared_ptr<TweenCore> c = m.live[i];  // a callback may drop every other reference
        if (c->killed || c->parent || c->paused) continue;
        if (!c->TargetAlive()) {
            c->Kill(false);
            continue;
        }
        c->updating = true;
        c->Goto(c->position + (c->realTime ? realDelta : gameDelta));
        c->updating = false;
        Settle(*c);
    }
    m.ticking = false;
    // Dead and adopted tweens are removed only after the loop, so its indexes stay valid.
    std::erase_if(m.live, [](const std::shared_ptr<TweenCore>& c) { return c->killed || c->parent; });
    for (auto& c : m.added)
        if (!c->killed && !c->parent) m.live.push_back(std::move(c));
    m.added.clear();
}

}  // namespace detail

// ---- Tween ----

namespace {
// The transform of an object that may go away.
struct TransformRef {
    Ref<GameObject> object;
    Transform* fallback = nullptr;
    // Holds the object rather than the transform's address, so its loss can be noticed. A
    // transform without an object is kept as a plain pointer and must outlive the tween.
    explicit TransformRef(Transform& t) : object(t.gameObject()), fallback(t.gameObject() ? nullptr : &t) {}
    Transform* get() const {
        if (fallback) return fallback;
        auto* go = object.get();
        return go ? &go->transform() : nullptr;
    }
};

template <class T, class G, class S>
Tween TransformTween(Transform& transform, G get, S set, T to, float duration) {
    // Both functions look the transform up at each call; once the object is gone, reading gives
    // T{} and writing does nothing.
    TransformRef ref(transform);
    Tween t = Tween::To(
        [ref, get] {
            auto* tr = ref.get();
            return tr ? get(*tr) : T{};
        },
        [ref, set](const T& v) {
            if (auto* tr = ref.get()) set(*tr, v);
        },
        to, duration);
    t.SetTarget(transform.gameObject());
    return t;
}
}  // namespace

Tween Tween::DelayedCall(float delay, std::function<void()> callback, bool realTime) {
    auto c = std::make_shared<detail::IntervalCore>();
    // The wait is the tween's delay and the callback its onComplete, so killing the tween without
    // completing it drops the call. Even with a delay of 0 the callback does not run inside this
    // function.
    c->delay = delay > 0 ? delay : 0;
    c->realTime = realTime;
    c->onComplete = std::move(callback);
    detail::TweenManager::Add(c);
    return Tween(c);
}

Tween Tween::Move(Transform& transform, const Vector3& to, float duration) {
    return TransformTween<Vector3>(
        transform, [](Transform& t) { return t.position(); },
        [](Transform& t, const Vector3& v) { t.SetPosition(v); }, to, duration);
}

Tween Tween::MoveLocal(Transform& transform, const Vector3& to, float duration) {
    return TransformTween<Vector3>(
        transform, [](Transform& t) { return t.localPosition(); },
        [](Transform& t, const Vector3& v) { t.SetLocalPosition(v); }, to, duration);
}

Tween Tween::Scale(Transform& transform, const Vector3& to, float duration) {
    return TransformTween<Vector3>(
        transform, [](Transform& t) { return t.localScale(); },
        [](Transform& t, const Vector3& v) { t.SetLocalScale(v); }, to, duration);
}

Tween Tween::Scale(Transform& transform, float to, float duration) {
    return Scale(transform, Vector3(to), duration);
}

Tween Tween::Rotate(Transform& transform, const Vector3& eulerDegrees, float duration, RotateMode mode) {
    // As a quaternion, 360 degrees is the same orientation as 0. The other mode passes the angles
    // on as numbers, which keeps the two apart.
    if (mode == RotateMode::Fast)
        return RotateQuaternion(transform, QuaternionFromEuler(eulerDegrees), duration);
    return TransformTween<Vector3>(
        transform, [](Transform& t) { return t.eulerAngles(); },
        [](Transform& t, const Vector3& v) { t.SetEulerAngles(v); }, eulerDegrees, duration);
}

Tween Tween::RotateLocal(Transform& transform, const Vector3& eulerDegrees, float duration, RotateMode mode) {
    if (mode == RotateMode::Fast)
        return TransformTween<Quaternion>(
            transform, [](Transform& t) { return t.localRotation(); },
            [](Transform& t, const Quaternion& q) { t.SetLocalRotation(q); },
            QuaternionFromEuler(eulerDegrees), duration);
    return TransformTween<Vector3>(
        transform, [](Transform& t) { return t.localEulerAngles(); },
        [](Transform& t, const Vector3& v) { t.SetLocalEulerAngles(v); }, eulerDegrees, duration);
}

Tween Tween::RotateQuaternion(Transform& transform, const Quaternion& to, float duration) {
    return TransformTween<Quaternion>(
        transform, [](Transform& t) { return t.rotation(); },
        [](Transform& t, const Quaternion& q) { t.SetRotation(q); }, glm::normalize(to), duration);
}

Tween Tween::LookAt(Transform& transform, const Vector3& point, float duration) {
    const Vector3 dir = point - transform.position();
    // A point closer than about 0.000001 gives no usable direction, so the current rotation is
    // kept. The direction is taken once, here, and does not follow later movement.
    const Quaternion to = glm::dot(dir, dir) > 1e-12f ? LookRotation(dir) : transform.rotation();
    return RotateQuaternion(transform, to, duration);
}

int Tween::KillAll(bool complete) {
    return detail::KillWhere([](const detail::TweenCore&) { return true; }, complete);
}

int Tween::KillTarget(const Object* target, bool complete) {
    return target ? KillTarget(target->InstanceId(), complete) : 0;
}

int Tween::KillTarget(std::uint64_t id, bool complete) {
    return detail::KillWhere([id](const detail::TweenCore& c) { return c.hasTarget && c.targetId == id; },
                             complete);
}

int Tween::KillById(const std::string& id, bool complete) {
    return detail::KillWhere([&id](const detail::TweenCore& c) { return c.id == id; }, complete);
}

// A sequence counts as one, whatever it contains, and paused tweens count too.
int Tween::ActiveCount() {
    auto& m = detail::M();
    int n = 0;
    for (auto* list : {&m.live, &m.added})
        for (auto& c : *list)
            if (!c->killed && !c->parent) ++n;
    return n;
}

void Tween::ManualUpdate(double gameDelta, double realDelta) {
    detail::TweenManager::Tick(gameDelta, realDelta);
}

// ---- Sequence ----

Sequence Sequence::Create() {
    auto c = std::make_shared<detail::SequenceCore>();
    // The sequence is live from here on, even while empty. It has to be filled before a tick
    // starts it, since items are refused after that.
    detail::TweenManager::Add(c);
    return Sequence(c);
}

Sequence& Sequence::Place(double at, const Tween& tween, bool) {
    auto* s = seq();
    if (!s) return *this;
    if (!s->Add(tween.core(), at)) {
        Debug::LogWarning(
            "Sequence: only a new tween can be added, and only before the sequence starts playing");
        return *this;
    }
    // Remembered for Join: after appending tweens of 2 and 1 seconds, a joined one starts at 2,
    // together with the second.
    s->lastStart = at;
    return *this;
}

Sequence& Sequence::Append(const Tween& tween) {
    auto* s = seq();
    return s ? Place(s->duration, tween, true) : *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    auto* s = seq();
    return s ? Place(s->lastStart, tween, false) : *this;
}

Sequence& Sequence::Insert(float at, const Tween& tween) {
    return Place(at > 0 ? at : 0, tween, false);
}

Sequence& Sequence::AppendInterval(float seconds) {
    auto* s = seq();
    if (!s || s->started) return *this;
    // A Join after the interval starts where the gap begins, not where it ends.
    s->lastStart = s->duration;
    s->duration += seconds > 0 ? seconds : 0;
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    auto* s = seq();
    return s ? InsertCallback(static_cast<float>(s->duration), std::move(callback)) : *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> callback) {
    auto* s = seq();
    if (!s || s->started || s->killed) {
        if (s) Debug::LogWarning("Sequence: callbacks can only be added before the sequence starts playing");
        return *this;
    }
    const double t = at > 0 ? at : 0;
    s->items.push_back({t, nullptr, std::move(callback)});
    // A callback placed past the end lengthens the sequence, so that playback reaches it.
    s->duration = std::max(s->duration, t);
    s->lastStart = t;
    return *this;
}

}  // namespace Engine
