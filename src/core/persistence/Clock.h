#pragma once

namespace Data {

// The game clock: seconds since 1970-01-01 UTC on the device, plus the correction the time service
// taught us (kept here so the profile can read the clock without the boot code).
//
// Where "the device's time" comes from is decided once at start-up. A window played in real time reads the
// device's clock, so buffs, the money box and the offers' waits run on while the game is closed. A run
// whose frames go faster (or slower) than real time, headless with a fixed step or a replay, reads the
// frame loop's clock instead, started at the device's time: a five-minute buff then lasts five minutes of
// play however fast the run goes, and the same run times its offers the same way every time. Moments are
// stored as UTC seconds either way, so a profile reads the same in both.
class Clock {
public:
    enum class Source { Device, FrameLoop };

    // From here on the clock reads `source`. The frame loop's clock starts at the time the clock reads now,
    // so the switch makes no jump.
    static void Follow(Source source);
    static Source Following() { return source; }

    static double DeviceTime();
    static double SyncedTime() { return DeviceTime() + delta; }
    static void SetSyncedTime(double value) { delta = value - DeviceTime(); }
    static double Delta() { return delta; }
    static void SetDelta(double value) { delta = value; }
    // A time service's answer: its correction of the device's own clock. On the frame loop's clock the
    // correction carries over to the loop (a loop run ahead of the device stays ahead by as much).
    static void LearnServiceTime(double serviceTime);

private:
    static double DeviceClock();
    static inline double delta = 0.0;
    static inline Source source = Source::Device;
    static inline double loopStart = 0.0;  // the device's time at the loop's zero
};

}  // namespace Data
