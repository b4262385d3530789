#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace Engine {
class WebRequest;
}

namespace Game {

// The game clock: the device's UTC time plus a correction learned from a time-stamp service, re-learned
// every 15 s while in the foreground and retried every 3 s while the service cannot be reached.
// The service address is the setting "time.url" (none by default: the device clock is used).
class SyncTime : public Engine::Component {
    ENGINE_COMPONENT(SyncTime)
public:
    static constexpr const char* UrlSetting = "time.url";
    // Seconds a request may take before it counts as failed.
    static constexpr const char* TimeoutSetting = "time.timeout";
    // An answer further than this from the device clock is refused (a year).
    static constexpr double MaxCorrection = 366.0 * 86400.0;

    SyncTime() = default;
    SyncTime(const SyncTime&) : Engine::Component() {}

    static double DeviceTime();
    static double SyncedTime();
    static void SetSyncedTime(double value);
    static inline bool IsSynced = false;
    static inline Engine::Event<double> OnSync;
    static inline double shortPause = 3.0;
    static inline double longPause = 15.0;

    // Logs the clock and starts the synchronisation loop unless it runs.
    void Sync();
    bool IsSyncing() const { return syncRoutine.IsRunning(); }

    // A service answer as a time, or nullopt with the reason (not a number, not finite, too far away).
    static std::optional<double> ReadAnswer(const std::string& body, std::string& reason);

    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnDisable() override;

    // Lets scene files name the component "SyncTime" (the scene author places it in the first scene).
    static void Register();

    // Back to the state of a fresh start (tests).
    static void ResetState();

private:
    Engine::Routine SyncLoop();
    void Stop();
    Engine::RoutineHandle syncRoutine;
    std::shared_ptr<Engine::WebRequest> request;
};

}  // namespace Game
