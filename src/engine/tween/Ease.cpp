/*
 * Turns a progress or time value into a shaped number, in two independent ways. Easing::Evaluate
 * answers the ends itself and uses one formula per shape in between. AnimationCurve sorts its keys
 * in the constructor and fills in slopes where asked; its Evaluate then finds the two keys around
 * a time and blends them. That search relies on the sorting, so keys must not be reordered
 * afterwards.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
constexpr float Pi = 3.14159265358979323846f;
constexpr float BackOvershoot = 1.70158f;

// Four parabolas that meet at height 1, which works because n is d squared. At t = 0.5 the second
// one applies: 0.5 - 1.5 / 2.75 is about -0.0455, and 7.5625 times its square plus 0.75 gives
// 0.7656.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
}  // namespace

float Easing::Evaluate(Ease ease, float t) {
    // The ends are answered here because some formulas only come close to them: InExpo at 0 would
    // give 2^-10, about 0.001.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * Pi / 2);
        case Ease::OutSine:
            return std::sin(t * Pi / 2);
        case Ease::InOutSine:
            return -(std::cos(Pi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutQuart:
            return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InExpo:
            return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InBack:
            return (BackOvershoot + 1) * t * t * t - BackOvershoot * t * t;
        case Ease::OutBack: {
            // u runs from -1 to 0, so this is InBack mirrored. At t = 0.5 it gives 1 - 0.338 +
            // 0.425, about 1.088, already past the target.
            float u = t - 1;
            return 1 + (BackOvershoot + 1) * u * u * u + BackOvershoot * u * u;
        }
        case Ease::InOutBack: {
            constexpr float c = BackOvershoot * 1.525f;
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c + 1) * 2 * t - c)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
        }
        case Ease::InElastic: {
            constexpr float c = 2 * Pi / 3;
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c);
        }
        case Ease::OutElastic: {
            constexpr float c = 2 * Pi / 3;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c) + 1;
        }
        case Ease::InOutElastic: {
            constexpr float c = 2 * Pi / 4.5f;
            return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                            : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c)) / 2 + 1;
        }
        case Ease::InBounce:
            // The In and InOut forms reuse OutBounce with time and value flipped. InOutBounce at t
            // = 0.25 takes OutBounce(0.5) = 0.7656 and returns (1 - 0.7656) / 2, about 0.117.
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    return t;
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys, Interpolation mode, bool autoTangents)
    : keys_(std::move(keys)), mode_(mode) {
    // The sort is stable, so keys that share a time keep the order they were given in. Between the
    // first and last key such a pair makes a step: the curve runs up to the earlier one and goes
    // on from the later one.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    if (mode_ != Interpolation::Smooth || !autoTangents) return;
    // Slopes from the neighbours (flat at the ends), so the curve passes the keys without overshoot at the
    // ends.
    const size_t n = keys_.size();
    for (size_t i = 0; i < n; ++i) {
        float slope = 0;
        // For keys (0, 0), (1, 2) and (3, 3) the middle slope is (3 - 0) / (3 - 0) = 1. The check
        // on dt avoids dividing by zero when both neighbours share one time.
        if (i > 0 && i + 1 < n) {
            float dt = keys_[i + 1].time - keys_[i - 1].time;
            slope = dt > 0 ? (keys_[i + 1].value - keys_[i - 1].value) / dt : 0;
        }
        keys_[i].inTangent = keys_[i].outTangent = slope;
    }
}

AnimationCurve AnimationCurve::FromPoints(const std::vector<std::pair<float, float>>& points,
                                          Interpolation mode) {
    std::vector<Keyframe> keys;
    keys.reserve(points.size());
    for (auto& [t, v] : points) keys.push_back({t, v, 0, 0});
    return AnimationCurve(std::move(keys), mode, true);
}

AnimationCurve AnimationCurve::Constant(float value) {
    return AnimationCurve({{0, value, 0, 0}});
}

// The zero tangents are kept as given, so the blend reduces to 3s^2 - 2s^3: a quarter of the way
// through the time, about 0.156 of the change is done.
AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    return AnimationCurve({{timeStart, valueStart, 0, 0}, {timeEnd, valueEnd, 0, 0}}, Interpolation::Smooth,
                          false);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The checks above leave a time between the first and last key, so the first key later than it
    // has a key before it.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    const float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    const float s = (time - a.time) / dt;
    if (mode_ == Interpolation::Linear) return a.value + (b.value - a.value) * s;
    // Cubic Hermite.
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are value per unit of time while s runs from 0 to 1, hence the factor dt. Without
    // it the slopes would be wrong for keys not exactly one unit apart.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace Engine
