#pragma once
#include <cstdint>

namespace Engine {

// The device's other outputs.
class Device {
public:
    // A short vibration where the device has one; desktops only count it (the first call logs that).
    static void Vibrate();
    static std::uint64_t VibrationCount();
};

}  // namespace Engine
