#pragma once
#include <functional>
#include <vector>

namespace Engine {

// The usual easing shapes; each maps 0 to 0 and 1 to 1 (Back and Elastic overshoot in between).
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

namespace Easing {
// The eased value of t in [0, 1].
float Evaluate(Ease ease, float t);
}  // namespace Easing

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

// A keyframed curve, evaluated by time. Linear joins the keys with straight lines; Smooth is a cubic
// Hermite through them, with the keys' own tangents or, with autoTangents, slopes from the neighbours.
class AnimationCurve {
public:
    enum class Interpolation { Linear, Smooth };

    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys, Interpolation mode = Interpolation::Smooth,
                            bool autoTangents = true);
    // (time, value) pairs.
    static AnimationCurve FromPoints(const std::vector<std::pair<float, float>>& points,
                                     Interpolation mode = Interpolation::Smooth);
    static AnimationCurve Constant(float value);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    // Before the first key the first value, after the last key the last value; 0 without keys.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    Interpolation mode() const { return mode_; }

private:
    std::vector<Keyframe> keys_;
    Interpolation mode_ = Interpolation::Smooth;
};

}  // namespace Engine
