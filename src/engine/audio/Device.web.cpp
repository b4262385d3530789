#include "engine/audio/Device.h"

#include <emscripten.h>

namespace Engine {

namespace {
std::uint64_t vibrations = 0;
// A short buzz, as a phone's default vibration of a tap.
constexpr int kVibrationMs = 100;
}  // namespace

// The page's Module.vibrate calls navigator.vibrate where the browser has it; under node there is none.
void Device::Vibrate() {
    ++vibrations;
    EM_ASM({ if (typeof Module.vibrate === 'function') Module.vibrate($0); }, kVibrationMs);
}

std::uint64_t Device::VibrationCount() {
    return vibrations;
}

}  // namespace Engine
