/*
 * Keeps the game's clock corrected by asking a time service in a coroutine loop that runs while
 * the game is in the foreground. Start and the pause and focus reports lead to Sync or Stop;
 * SyncLoop sends a request, has ReadAnswer check the text, and hands a good time to Data::Clock,
 * where the correction is stored. The static flags and events tell other code how the last request
 * ended. Stop clears both the routine and the request, so a later Sync begins with a new request.
 */
#include "core/boot/SyncTime.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/persistence/Clock.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/web/WebRequest.h"

namespace Game {

namespace {
std::string Seconds(double t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", t);
    return buf;
}
}  // namespace

double SyncTime::DeviceTime() {
    return Data::Clock::DeviceTime();
}
double SyncTime::SyncedTime() {
    return Data::Clock::SyncedTime();
}
void SyncTime::SetSyncedTime(double value) {
    Data::Clock::SetSyncedTime(value);
}

SyncTime* SyncTime::Ensure() {
    return Instance();
}

// Attempted turns true on a failed request too, so code waiting on this is released after one
// failure rather than held until the service answers.
bool SyncTime::AwaitingFirstAnswer() {
    // Without a clock instance no request will ever come back.
    return !Attempted && !IsSynced && HasInstance() && !Engine::Settings::GetString(UrlSetting).empty();
}

void SyncTime::Register() {
    Engine::ComponentRegistry::Register<SyncTime>();
}

// Clears static state only: a running loop and its request belong to the instance and go on.
void SyncTime::ResetState() {
    Data::Clock::SetDelta(0);
    IsSynced = false;
    Attempted = false;
    OnSync.Clear();
    OnSyncFailed.Clear();
    deviceClockLogged = false;
}

std::optional<double> SyncTime::ReadAnswer(const std::string& body, std::string& reason) {
    std::size_t a = body.find_first_not_of(" \t\r\n");
    std::size_t b = body.find_last_not_of(" \t\r\n");
    if (a == std::string::npos || b - a > 64) {
        reason = "the time service answer is not a number";
        return std::nullopt;
    }
    std::string text = body.substr(a, b - a + 1);
    // strtod would also take "inf", "nan" and hexadecimal such as "0x10"; this filter leaves
    // decimal notation.
    if (text.find_first_not_of("0123456789.+-eE") != std::string::npos) {
        reason = "the time service answer is not a number";
        return std::nullopt;
    }
    // strtod sets errno on a range error but does not clear it, so a stale ERANGE would reject a
    // good answer.
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // Catches text that passes the filter but is no single number: for "12-3" strtod stops after
    // "12".
    if (end != text.c_str() + text.size()) {
        reason = "the time service answer is not a number";
        return std::nullopt;
    }
    if (!std::isfinite(value) || errno == ERANGE) {
        reason = "the time service answer is not a finite number";
        return std::nullopt;
    }
    if (value < EarliestAnswer || value >= LatestAnswer) {
        reason = "the time service answer " + Seconds(value) + " is not a time of this game's life";
        return std::nullopt;
    }
    return value;
}

void SyncTime::Sync() {
    Engine::Debug::Log("Time " + Seconds(SyncedTime()) + " before sync");
    if (!syncRoutine.IsRunning()) syncRoutine = StartRoutine(SyncLoop());
}

Engine::Routine SyncTime::SyncLoop() {
    IsSynced = false;
    const std::string url = Engine::Settings::GetString(UrlSetting);
    if (url.empty()) {
        if (!deviceClockLogged)
            Engine::Debug::Log("SyncTime: no time service is set; the device clock is used.");
        deviceClockLogged = true;
        co_return;
    }
    for (;;) {
        request = Engine::WebRequest::Get(url);
        request->timeout = Engine::Settings::GetNumber(TimeoutSetting, 10.0);
        request->Send();
        // The coroutine shares ownership of the request, so the raw pointer polled below stays
        // valid when Stop resets the member.
        auto pending = request;
        // A trivially copyable capture: the awaitable lives in the coroutine frame.
        Engine::WebRequest* waiting = pending.get();
        co_await Engine::WaitUntil{[waiting] { return waiting->isDone(); }};
        std::optional<double> time;
        std::string reason;
        if (pending->result() != Engine::WebRequest::Result::Success) {
            reason = "the time service cannot be reached (" + pending->error() + ")";
        } else {
            time = ReadAnswer(pending->text(), reason);
        }
        // Cleared before the handlers and pauses, so Stop does not abort a finished request.
        request.reset();
        Attempted = true;
        if (!time) {
            IsSynced = false;
            Engine::Debug::LogWarning("SyncTime: " + reason + "; retrying in " + Seconds(shortPause) + " s.");
            OnSyncFailed.Invoke(reason);
            co_await Engine::WaitForSecondsRealtime{shortPause};
            continue;
        }
        // The clock is corrected before the flag and the event, so OnSync handlers already read
        // the new SyncedTime.
        Data::Clock::LearnServiceTime(*time);
        IsSynced = true;
        Engine::Debug::Log("Time " + Seconds(SyncedTime()) + " at sync");
        OnSync.Invoke(*time);
        co_await Engine::WaitForSecondsRealtime{longPause};
    }
}

void SyncTime::Stop() {
    StopAllRoutines();
    syncRoutine = Engine::RoutineHandle();
    if (request) {
        request->Abort();
        request.reset();
    }
}

void SyncTime::Start() {
    if (isDuplicate()) return;
    if (Engine::Application::isFocused() && !Engine::Application::isPaused()) Sync();
}

void SyncTime::OnApplicationPause(bool paused) {
    if (paused)
        Stop();
    else
        Sync();
}

void SyncTime::OnApplicationFocus(bool focused) {
    if (focused)
        Sync();
    else
        Stop();
}

void SyncTime::OnDisable() {
    Stop();
}

}  // namespace Game
