#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"

namespace Engine {

class GameObject;

enum class LoopType { Restart, Yoyo };
// Fast turns the short way (quaternion slerp); FastBeyond360 interpolates the Euler angles as given,
// so a target of 720 degrees spins twice.
enum class RotateMode { Fast, FastBeyond360 };

// How a tweened value moves between its ends; specialise for types without + - and * float.
template <class T>
struct TweenLerp {
    static T Lerp(const T& a, const T& b, float t) { return a + (b - a) * t; }
};
template <>
struct TweenLerp<double> {
    static double Lerp(double a, double b, float t) { return a + (b - a) * static_cast<double>(t); }
};
template <>
struct TweenLerp<int> {
    static int Lerp(int a, int b, float t) {
        return static_cast<int>(std::lround(a + (static_cast<double>(b) - a) * static_cast<double>(t)));
    }
};
template <>
struct TweenLerp<Quaternion> {
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) { return glm::slerp(a, b, t); }
};

namespace detail {

class SequenceCore;

// One tween or sequence on the timeline. Position runs from 0 to FullDuration (delay plus every loop).
class TweenCore {
public:
    virtual ~TweenCore() = default;

    // Settings.
    double delay = 0;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    bool realTime = false;
    Ease ease = Ease::Linear;
    std::function<float(float)> customEase;
    std::string id;
    std::shared_ptr<detail::Life> targetLife;
    std::uint64_t targetId = 0;
    bool hasTarget = false;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // State.
    double position = 0;
    bool started = false;
    bool complete = false;
    bool killed = false;
    bool paused = false;
    bool updating = false;
    bool pendingKill = false;      // asked to die while updating, or its target is gone
    bool pendingComplete = false;  // asked to complete while updating
    bool rewound = false;          // set back to its start by a looping parent: callbacks at 0 fire again
    bool killing = false;          // inside Kill: callbacks asking again are ignored
    bool completing = false;       // a loop boundary shows the end of the loop, not the next start
    SequenceCore* parent = nullptr;

    virtual double LoopDuration() const = 0;
    double FullDuration() const;
    bool Infinite() const;
    TweenCore* Root();
    bool Aborted();
    bool TargetAlive() const;
    float Eased(float t) const;

    // Moves to a position, rendering values and, with events, raising the callbacks crossed.
    void Goto(double p, bool events = true);
    // Completes (to the end, or the end of the current loop when looping forever) and kills.
    void Kill(bool complete);
    void Complete();

protected:
    virtual void Startup() {}
    // Shows the state at `to`, coming from `from`; `fresh` when the run begins at `from`.
    virtual void Render(double from, double to, bool fresh, bool events) = 0;
};

// A single value tween: Render applies the eased value of the current loop.
class TweenerBase : public TweenCore {
public:
    double duration = 0;
    double LoopDuration() const override { return duration; }

protected:
    void Render(double from, double to, bool fresh, bool events) override;
    virtual void Apply(float eased) = 0;
};

template <class T>
class TweenerCore final : public TweenerBase {
public:
    std::function<T()> getter;
    std::function<void(const T&)> setter;
    T from{};
    T to{};
    bool hasFrom = false;

protected:
    void Startup() override {
        if (!hasFrom && getter) from = getter();
    }
    void Apply(float eased) override {
        if (setter) setter(TweenLerp<T>::Lerp(from, to, eased));
    }
};

// A tween that only waits (delayed calls).
class IntervalCore final : public TweenerBase {
protected:
    void Apply(float) override {}
};

class SequenceCore final : public TweenCore {
public:
    struct Item {
        double at = 0;
        std::shared_ptr<TweenCore> tween;  // null for a callback
        std::function<void()> callback;
    };
    std::vector<Item> items;
    double duration = 0;
    double lastStart = 0;

    double LoopDuration() const override { return duration; }
    bool Add(std::shared_ptr<TweenCore> child, double at);

protected:
    void Render(double from, double to, bool fresh, bool events) override;

private:
    void Scrub(double s0, double s1, bool includeStart, bool events);
    void Rewind();
    void JumpToEnd();
};

// Keeps every live top-level tween and advances it once per frame.
class TweenManager {
public:
    static void Add(std::shared_ptr<TweenCore> core);
    static void Tick(double gameDelta, double realDelta);
    static std::vector<std::shared_ptr<TweenCore>>& Live();
    static void EnsureRegistered();
};

}  // namespace detail

// Fluent settings shared by tweens and sequences. Set them before the tween is placed in a sequence.
template <class Self>
class TweenHandleBase {
public:
    Self& SetEase(Ease e) {
        if (auto* c = core_.get()) {
            c->ease = e;
            c->customEase = nullptr;
        }
        return self();
    }
    Self& SetEase(const AnimationCurve& curve) {
        if (auto* c = core_.get()) c->customEase = [curve](float t) { return curve.Evaluate(t); };
        return self();
    }
    Self& SetEase(std::function<float(float)> f) {
        if (auto* c = core_.get()) c->customEase = std::move(f);
        return self();
    }
    Self& SetDelay(float seconds) {
        if (auto* c = core_.get()) c->delay = seconds > 0 ? seconds : 0;
        return self();
    }
    // count -1 loops forever (not inside a sequence); 0 counts as 1.
    Self& SetLoops(int count, LoopType type = LoopType::Restart) {
        if (auto* c = core_.get()) {
            c->loops = count == 0 ? 1 : (count < 0 ? -1 : count);
            c->loopType = type;
        }
        return self();
    }
    // true: real time, unaffected by the time scale.
    Self& SetUpdate(bool realTime) {
        if (auto* c = core_.get()) c->realTime = realTime;
        return self();
    }
    Self& SetId(std::string id) {
        if (auto* c = core_.get()) c->id = std::move(id);
        return self();
    }
    // The tween dies (without completing) when this object is destroyed; Tween::KillTarget finds it.
    Self& SetTarget(const Object* target) {
        if (auto* c = core_.get()) {
            c->hasTarget = target != nullptr;
            c->targetLife = target ? target->LifeCell() : nullptr;
            c->targetId = target ? target->InstanceId() : 0;
        }
        return self();
    }
    Self& OnStart(std::function<void()> f) { return Set(&detail::TweenCore::onStart, std::move(f)); }
    Self& OnUpdate(std::function<void()> f) { return Set(&detail::TweenCore::onUpdate, std::move(f)); }
    Self& OnStepComplete(std::function<void()> f) {
        return Set(&detail::TweenCore::onStepComplete, std::move(f));
    }
    Self& OnComplete(std::function<void()> f) { return Set(&detail::TweenCore::onComplete, std::move(f)); }
    Self& OnKill(std::function<void()> f) { return Set(&detail::TweenCore::onKill, std::move(f)); }

    // Stops the tween; with complete, it first jumps to its end (values and OnComplete).
    void Kill(bool complete = false) {
        if (auto* c = core_.get()) c->Kill(complete);
    }
    void Complete() {
        if (auto* c = core_.get()) c->Complete();
    }
    void Pause() {
        if (auto* c = core_.get()) c->paused = true;
    }
    void Play() {
        if (auto* c = core_.get()) c->paused = false;
    }

    // Alive: not killed and not finished.
    bool IsActive() const { return core_ && !core_->killed && !core_->Root()->killed; }
    bool IsPlaying() const { return IsActive() && !core_->paused && !core_->complete; }
    bool IsComplete() const { return core_ && core_->complete; }
    // Seconds of one loop (without delay), or of every loop with the delay.
    float Duration(bool includeLoops = false) const {
        if (!core_) return 0;
        return static_cast<float>(includeLoops ? core_->FullDuration() : core_->LoopDuration());
    }
    float Elapsed() const { return core_ ? static_cast<float>(core_->position) : 0.0f; }
    explicit operator bool() const { return core_ != nullptr; }
    const std::shared_ptr<detail::TweenCore>& core() const { return core_; }

protected:
    TweenHandleBase() = default;
    explicit TweenHandleBase(std::shared_ptr<detail::TweenCore> c) : core_(std::move(c)) {}
    std::shared_ptr<detail::TweenCore> core_;

private:
    Self& self() { return static_cast<Self&>(*this); }
    Self& Set(std::function<void()> detail::TweenCore::*field, std::function<void()> f) {
        if (auto* c = core_.get()) c->*field = std::move(f);
        return self();
    }
};

// A handle to a running tween; an empty handle does nothing. Tweens start playing when created and are
// advanced after the components' updates, in game time (Time::deltaTime) unless SetUpdate(true).
class Tween : public TweenHandleBase<Tween> {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> c) : TweenHandleBase(std::move(c)) {}

    // From getter() (read when the tween starts) to `to`.
    template <class T, class G, class S>
    static Tween To(G&& getter, S&& setter, T to, float duration) {
        auto c = std::make_shared<detail::TweenerCore<T>>();
        c->getter = std::forward<G>(getter);
        c->setter = std::forward<S>(setter);
        c->to = to;
        c->duration = duration > 0 ? duration : 0;
        detail::TweenManager::Add(c);
        return Tween(c);
    }
    // From `from` to `to`, handing each value to the setter.
    template <class T, class S>
    static Tween Value(T from, T to, float duration, S&& setter) {
        auto c = std::make_shared<detail::TweenerCore<T>>();
        c->setter = std::forward<S>(setter);
        c->from = from;
        c->to = to;
        c->hasFrom = true;
        c->duration = duration > 0 ? duration : 0;
        detail::TweenManager::Add(c);
        return Tween(c);
    }
    // Calls `callback` after `delay` seconds (real time unless told otherwise).
    static Tween DelayedCall(float delay, std::function<void()> callback, bool realTime = true);

    // Transform tweens; each targets the transform's object, so destroying it kills the tween.
    static Tween Move(Transform& transform, const Vector3& to, float duration);
    static Tween MoveLocal(Transform& transform, const Vector3& to, float duration);
    static Tween Scale(Transform& transform, const Vector3& to, float duration);
    static Tween Scale(Transform& transform, float to, float duration);
    static Tween Rotate(Transform& transform, const Vector3& eulerDegrees, float duration,
                        RotateMode mode = RotateMode::Fast);
    static Tween RotateLocal(Transform& transform, const Vector3& eulerDegrees, float duration,
                             RotateMode mode = RotateMode::Fast);
    static Tween RotateQuaternion(Transform& transform, const Quaternion& to, float duration);
    // Turns the transform to face a world point.
    static Tween LookAt(Transform& transform, const Vector3& point, float duration);

    // Kill every tween / those of a target / those with an id; the count killed.
    static int KillAll(bool complete = false);
    static int KillTarget(const Object* target, bool complete = false);
    // By the target's InstanceId (also after the object is gone).
    static int KillTarget(std::uint64_t targetInstanceId, bool complete = false);
    static int KillById(const std::string& id, bool complete = false);
    // Live top-level tweens and sequences.
    static int ActiveCount();
    // Forgets every tween without calling anything (Loop::ResetAll does this too, as time starts again).
    static void DropAll();
    // Advances every tween by hand (benchmarks; the frame loop does this itself).
    static void ManualUpdate(double gameDelta, double realDelta);
};

// A timeline of tweens, intervals and callbacks; it plays as one tween.
class Sequence : public TweenHandleBase<Sequence> {
public:
    Sequence() = default;
    static Sequence Create();

    // At the end of the sequence.
    Sequence& Append(const Tween& tween);
    // Alongside the last item appended, joined or inserted.
    Sequence& Join(const Tween& tween);
    // At a time from the start of the sequence.
    Sequence& Insert(float at, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float at, std::function<void()> callback);
    Sequence& Append(const Sequence& s) { return Append(Tween(s.core())); }
    Sequence& Join(const Sequence& s) { return Join(Tween(s.core())); }
    Sequence& Insert(float at, const Sequence& s) { return Insert(at, Tween(s.core())); }

    operator Tween() const { return Tween(core_); }

private:
    explicit Sequence(std::shared_ptr<detail::TweenCore> c) : TweenHandleBase(std::move(c)) {}
    detail::SequenceCore* seq() const { return static_cast<detail::SequenceCore*>(core_.get()); }
    Sequence& Place(double at, const Tween& tween, bool append);
};

}  // namespace Engine
