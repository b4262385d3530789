#include "core/persistence/Clock.h"

#include <chrono>

#include "engine/core/Time.h"

namespace Data {

double Clock::DeviceClock() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

double Clock::DeviceTime() {
    // The loop's real seconds: they follow the fixed steps and do not stop while the game is paused.
    if (source == Source::FrameLoop) return loopStart + Engine::Time::realtimeSinceStartup();
    return DeviceClock();
}

void Clock::Follow(Source next) {
    const double now = DeviceTime();
    source = next;
    loopStart = now - Engine::Time::realtimeSinceStartup();
}

void Clock::LearnServiceTime(double serviceTime) { delta = serviceTime - DeviceClock(); }

}  // namespace Data
