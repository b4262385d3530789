// Time-service answers: any body is refused with a reason or read as a real time inside the accepted years.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/boot/SyncTime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::string reason;
    const auto time = Game::SyncTime::ReadAnswer(body, reason);
    if (time) {
        if (!std::isfinite(*time) || *time < Game::SyncTime::EarliestAnswer ||
            *time >= Game::SyncTime::LatestAnswer)
            __builtin_trap();
        // The clock takes it and gives it back.
        Game::SyncTime::SetSyncedTime(*time);
        if (std::fabs(Game::SyncTime::SyncedTime() - *time) > 1.0) __builtin_trap();
    } else if (reason.empty()) {
        __builtin_trap();
    }
    return 0;
}
