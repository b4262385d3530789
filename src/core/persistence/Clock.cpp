#include "core/persistence/Clock.h"

#include <chrono>

namespace Data {

double Clock::DeviceTime() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

}  // namespace Data
