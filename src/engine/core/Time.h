#pragma once
#include <cstdint>

namespace Engine {

// Frame timing. Game time follows timeScale; real time does not.
class Time {
public:
    static double deltaTime() { return delta_; }
    static double unscaledDeltaTime() { return unscaledDelta_; }
    static double time() { return time_; }                  // game seconds since start
    static double unscaledTime() { return unscaledTime_; }  // real seconds of frames since start
    static double realtimeSinceStartup() { return realtime_; }
    static std::uint64_t frameCount() { return frameCount_; }
    static double timeScale() { return timeScale_; }
    static void SetTimeScale(double scale) { timeScale_ = scale < 0 ? 0 : scale; }
    // Frames per second the real-clock runner aims at; -1 means as fast as the backend presents.
    static int targetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // A single frame never advances game time by more than this (after a stall or a breakpoint).
    static double maximumDeltaTime() { return maximumDelta_; }
    static void SetMaximumDeltaTime(double s) { maximumDelta_ = s; }

    // The frame loop's own controls.
    static void BeginFrame(double realSeconds);
    static void Reset();

private:
    static inline double delta_ = 0;
    static inline double unscaledDelta_ = 0;
    static inline double time_ = 0;
    static inline double unscaledTime_ = 0;
    static inline double realtime_ = 0;
    static inline std::uint64_t frameCount_ = 0;
    static inline double timeScale_ = 1;
    static inline int targetFrameRate_ = 60;
    static inline double maximumDelta_ = 1.0 / 3.0;
};

}  // namespace Engine
