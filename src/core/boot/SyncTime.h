#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/resources/Singleton.h"

namespace Engine {
class WebRequest;
}

namespace Game {

// The game clock: the device's UTC time plus a correction learned from a time-stamp service, re-learned
// every 15 s while in the foreground and retried every 3 s while the service cannot be reached.
// The service address is the setting "time.url" (none by default: the device clock is used).
// One instance lives for the whole run (kept across scene loads); Ensure() makes it at boot.
class SyncTime : public Engine::SingletonBehaviour<SyncTime> {
    ENGINE_COMPONENT(SyncTime)
public:
    static constexpr const char* FullName = "Game::SyncTime";
    static constexpr const char* UrlSetting = "time.url";
    // Seconds a request may take before it counts as failed.
    static constexpr const char* TimeoutSetting = "time.timeout";
    // Answers outside [EarliestAnswer, LatestAnswer) cannot be the time now: before 2024-01-01 the game
    // did not exist, and 2124-01-01 is a century past that. Anything between is taken, however far from
    // the device clock: a device clock that is badly wrong is what the service is there to correct.
    static constexpr double EarliestAnswer = 1704067200.0;
    static constexpr double LatestAnswer = 4859740800.0;

    SyncTime() = default;
    SyncTime(const SyncTime&) : Engine::SingletonBehaviour<SyncTime>() {}

    // The run's clock, made (and started, in the foreground) if there is none yet.
    static SyncTime* Ensure();

    static double DeviceTime();
    static double SyncedTime();
    static void SetSyncedTime(double value);
    static inline bool IsSynced = false;
    static inline Engine::Event<double> OnSync;
    // A request that brought no usable time (the reason); the loop retries after shortPause.
    static inline Engine::Event<const std::string&> OnSyncFailed;
    // True once a request of this run came back, answered or failed.
    static inline bool Attempted = false;
    // A service is set and its first request of the run has not come back: what is paid for the time
    // away should wait for it rather than trust the device clock.
    static bool AwaitingFirstAnswer();
    static inline double shortPause = 3.0;
    static inline double longPause = 15.0;

    // Logs the clock and starts the synchronisation loop unless it runs.
    void Sync();
    bool IsSyncing() const { return syncRoutine.IsRunning(); }

    // A service answer as a time, or nullopt with the reason (not a number, not finite, not a real time).
    static std::optional<double> ReadAnswer(const std::string& body, std::string& reason);

    // Started in the foreground: the platform's first focus report may come late or never (headless,
    // offscreen windows).
    void Start() override;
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
    static inline bool deviceClockLogged = false;
    std::shared_ptr<Engine::WebRequest> request;
};

}  // namespace Game
