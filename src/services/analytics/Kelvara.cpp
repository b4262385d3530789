/*
 * Keeps analytics events in a local file and runs advert breaks as a timed countdown. An event
 * becomes one JSON line holding its values, a snapshot of the user properties and the time; old
 * lines are dropped before the append when the file would outgrow its limit. A break is started by
 * the plugin, counted down by a loop system and ended through one shared exit that runs the
 * caller's callbacks. Settings, view and plugin are shared by the whole process.
 */
#include "services/analytics/Kelvara.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <nlohmann/json.hpp>

#include "core/persistence/Clock.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"

namespace Kelvara {
namespace {
// The sink never grows past this; when it would, the oldest lines go and about half of it stays.
constexpr std::uintmax_t kSinkLimit = 512 * 1024;

struct AnalyticsState {
    std::map<std::string, AnalyticsValue> properties;
    std::string sinkPath;
    // Limits the log to one warning about an unwritable sink until Reset.
    bool warned = false;
    std::uintmax_t sinkLimit = kSinkLimit;
    std::string sizedPath;  // the file whose size is known
    std::uintmax_t sinkBytes = 0;
};
// Allocated once and not freed, so it stays usable while other statics are being destroyed at
// exit.
AnalyticsState& S() {
    static AnalyticsState* s = new AnalyticsState();
    return *s;
}
nlohmann::json ToJson(const AnalyticsValue& v) {
    return std::visit([](const auto& x) { return nlohmann::json(x); }, v);
}
// On the game's clock, as the profile's moments are.
std::string IsoNow(double& unixSeconds) {
    unixSeconds = Data::Clock::SyncedTime();
    // The text form has whole seconds, while the caller's unixSeconds keeps the fraction.
    const std::time_t t = static_cast<std::time_t>(std::floor(unixSeconds));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}
// Makes room for `adding` bytes in the sink: past the limit, only the newest whole lines up to half the
// limit are kept (written beside it and moved over it, so a crash leaves one or the other).
void BoundSink(const std::string& path, std::uintmax_t adding) {
    namespace fs = std::filesystem;
    auto& s = S();
    std::error_code ec;
    // The disk is asked for the size once per path; afterwards SendEvent adds what it writes. A
    // file that cannot be measured, such as one not created yet, counts as empty.
    if (s.sizedPath != path) {
        s.sizedPath = path;
        const auto size = fs::file_size(path, ec);
        s.sinkBytes = ec ? 0 : size;
    }
    if (s.sinkBytes + adding <= s.sinkLimit) return;
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The new line is part of the half: with a limit of 1000 and 100 bytes to add, 400 old bytes
    // may stay. A line of half the limit or more leaves no room for old ones.
    const std::uintmax_t keep = s.sinkLimit / 2 > adding ? s.sinkLimit / 2 - adding : 0;
    std::size_t from = text.size() > keep ? text.size() - static_cast<std::size_t>(keep) : 0;
    if (from > 0) {
        // The search starts one byte before the cut, so a cut that already falls on a line start
        // loses no further line. Otherwise the partly cut line goes as well.
        const std::size_t newline = text.find('\n', from - 1);
        from = newline == std::string::npos ? text.size() : newline + 1;
    }
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
        out.flush();
        // On failure the old sink stays as it was and the event is still appended, so the file may
        // pass its limit until a later trim succeeds.
        if (!out) {
            fs::remove(tmp, ec);
            return;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return;
    }
    s.sinkBytes = text.size() - from;
}
std::unique_ptr<IKelvara>& Plugin() {
    static std::unique_ptr<IKelvara>* p = new std::unique_ptr<IKelvara>();
    return *p;
}
}  // namespace

void Analytics::SetUserProperty(const std::string& name, const AnalyticsValue& value) { S().properties[name] = value; }

void Analytics::SendEvent(const std::string& name, const AnalyticsValues* values) {
    nlohmann::json line;
    line["name"] = name;
    // An explicit object makes an event without values write {} instead of null.
    nlohmann::json vals = nlohmann::json::object();
    if (values)
        for (auto& [k, v] : *values) vals[k] = ToJson(v);
    line["values"] = vals;
    nlohmann::json props = nlohmann::json::object();
    for (auto& [k, v] : S().properties) props[k] = ToJson(v);
    line["user_properties"] = props;
    double unixTime = 0;  // not "unix": some compilers predefine that name as a macro
    line["time"] = IsoNow(unixTime);
    line["unix_time"] = unixTime;
    const std::string path = SinkPath();
    // Invalid UTF-8 is replaced instead of throwing. Line breaks inside strings are escaped, so
    // the only raw newline is the closing one, which trimming relies on.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
    // Has to come before the file is opened: trimming may move a new file over the path, and an
    // earlier stream would still write to the old one.
    BoundSink(path, text.size());
    std::ofstream out(path, std::ios::app);
    if (out) out << text;
    if (out) S().sinkBytes += text.size();
    if (!out) {
        if (!S().warned) Engine::Debug::LogWarning("Analytics events cannot be written to " + path + ".");
        S().warned = true;
    }
}

const std::map<std::string, AnalyticsValue>& Analytics::UserProperties() { return S().properties; }
void Analytics::SetSinkPath(const std::string& path) { S().sinkPath = path; }
std::string Analytics::SinkPath() {
    return S().sinkPath.empty() ? Engine::Application::persistentDataPath() + "/analytics.jsonl" : S().sinkPath;
}
void Analytics::SetSinkLimit(std::uintmax_t bytes) {
    S().sinkLimit = bytes;
    // Forgetting the measured path makes the next event read the size from disk again.
    S().sizedPath.clear();
}
void Analytics::Reset() {
    S().properties.clear();
    S().sinkPath.clear();
    S().warned = false;
    S().sinkLimit = kSinkLimit;
    S().sizedPath.clear();
}

namespace {
IAdvertBreakView*& ViewSet() {
    static IAdvertBreakView* view = nullptr;
    return view;
}
std::function<IAdvertBreakView*()>& ViewProvider() {
    static auto* provider = new std::function<IAdvertBreakView*()>();
    return *provider;
}
IAdvertBreakView* ViewSlot() {
    // A view set directly wins over the provider. The provider is asked on each call, so a view
    // may appear or vanish during a break.
    if (IAdvertBreakView* v = ViewSet()) return v;
    return ViewProvider() ? ViewProvider()() : nullptr;
}
}  // namespace

LocalKelvara::~LocalKelvara() {
    // The loop's callback holds this object, so it must not outlive it. A break still running ends
    // here without its callbacks.
    if (system_) Engine::Loop::RemoveSystem(system_);
}

bool LocalKelvara::IsRewardedVideoLoaded() const {
    return enabled_ ? *enabled_ : Engine::Settings::GetBool("ads.standin", true);
}

double LocalKelvara::BreakSeconds() const {
    const double seconds = breakSeconds_ ? *breakSeconds_ : Engine::Settings::GetNumber("ads.break_seconds", 5.0);
    // 900 becomes 600 and -3 becomes 0, which ends the break at once; NaN or infinity falls back
    // to 5.
    return std::isfinite(seconds) ? std::clamp(seconds, 0.0, 600.0) : 5.0;
}

void LocalKelvara::ShowRewardedVideoAd(std::function<void()> onWatchCompleted, std::function<void()> onClose) {
    // A refused request still reports onClose, so the caller is not left waiting, and a break
    // already running keeps its own callbacks.
    if (!IsRewardedVideoLoaded() || showing_) {
        if (onClose) onClose();
        return;
    }
    showing_ = true;
    onWatchCompleted_ = std::move(onWatchCompleted);
    onClose_ = std::move(onClose);
    secondsLeft_ = BreakSeconds();
    Engine::Debug::Log("Advert break started.");
    // No system is added and OpenBreak is skipped, yet the view still receives CloseBreak from
    // Finish.
    if (secondsLeft_ <= 0) {
        Finish(true);
        return;
    }
    if (IAdvertBreakView* view = ViewSlot()) view->OpenBreak(secondsLeft_);
    system_ = Engine::Loop::AddSystem(Engine::Loop::Phase::PostUpdate, "advert break", [this] { Tick(); });
}

void LocalKelvara::Tick() {
    if (!showing_) return;
    // Unscaled time keeps the countdown running when the game's time scale is 0.
    secondsLeft_ -= Engine::Time::unscaledDeltaTime();
    if (secondsLeft_ <= 0) {
        Finish(true);
        return;
    }
    if (IAdvertBreakView* view = ViewSlot()) view->SetSecondsLeft(secondsLeft_);
}

void LocalKelvara::CloseBreak() {
    // Closing early runs onClose but not onWatchCompleted, so a reward tied to the latter is not
    // given.
    if (showing_) Finish(false);
}

void LocalKelvara::Finish(bool completed) {
    if (system_) Engine::Loop::RemoveSystem(system_);  // the loop runs a copy: safe from the tick itself
    system_ = 0;
    showing_ = false;
    secondsLeft_ = 0;
    if (IAdvertBreakView* view = ViewSlot()) view->CloseBreak();
    // The callbacks are taken out and the state is cleared before either runs, so a callback can
    // start another break without its new callbacks being wiped here.
    auto watched = std::move(onWatchCompleted_);
    auto closed = std::move(onClose_);
    onWatchCompleted_ = nullptr;
    onClose_ = nullptr;
    Engine::Debug::Log(completed ? "Advert break watched to the end." : "Advert break closed early.");
    if (completed && watched) watched();
    if (closed) closed();
}

void LocalKelvara::SetView(IAdvertBreakView* view) { ViewSet() = view; }
void LocalKelvara::SetViewProvider(std::function<IAdvertBreakView*()> provider) { ViewProvider() = std::move(provider); }
IAdvertBreakView* LocalKelvara::View() { return ViewSlot(); }
// Null when the installed plugin is of another type; asking also creates the default plugin if
// there is none.
LocalKelvara* LocalKelvara::Current() { return dynamic_cast<LocalKelvara*>(&KelvaraLocator::getPlugin()); }

IKelvara& KelvaraLocator::getPlugin() {
    auto& p = Plugin();
    if (!p) p = std::make_unique<LocalKelvara>();
    return *p;
}
// Destroys the previous plugin, so references from getPlugin end here. After a null plugin, the
// next getPlugin builds a new LocalKelvara.
void KelvaraLocator::SetPlugin(std::unique_ptr<IKelvara> plugin) { Plugin() = std::move(plugin); }

}  // namespace Kelvara
