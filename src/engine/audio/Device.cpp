/*
 * Counts vibration requests in one counter shared by the process, logging just the first.
 */
#include "engine/audio/Device.h"

#include "engine/core/Log.h"

namespace Engine {

namespace {
std::uint64_t vibrations = 0;
}

void Device::Vibrate() {
    if (vibrations++ == 0) Debug::Log("Device: no vibration on this platform");
}

std::uint64_t Device::VibrationCount() {
    return vibrations;
}

}  // namespace Engine
