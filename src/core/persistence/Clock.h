#pragma once

namespace Data {

// The game clock: seconds since 1970-01-01 UTC on the device, plus the correction the time service
// taught us (kept here so the profile can read the clock without the boot code).
class Clock {
public:
    static double DeviceTime();
    static double SyncedTime() { return DeviceTime() + delta; }
    static void SetSyncedTime(double value) { delta = value - DeviceTime(); }
    static double Delta() { return delta; }
    static void SetDelta(double value) { delta = value; }

private:
    static inline double delta = 0.0;
};

}  // namespace Data
