/*
 * Advances the shared frame clock once per frame and puts back its start values.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace Engine {
void Time::BeginFrame(double realSeconds) {
    // Written as a negated test so that NaN also becomes 0.
    if (!(realSeconds >= 0)) realSeconds = 0;
    realtime_ += realSeconds;
    unscaledDelta_ = std::min(realSeconds, maximumDelta_);
    delta_ = unscaledDelta_ * timeScale_;
    unscaledTime_ += unscaledDelta_;
    time_ += delta_;
    ++frameCount_;
}
void Time::Reset() {
    delta_ = unscaledDelta_ = time_ = unscaledTime_ = realtime_ = 0;
    frameCount_ = 0;
    timeScale_ = 1;
    targetFrameRate_ = 60;
    maximumDelta_ = 1.0 / 3.0;
}
}  // namespace Engine
