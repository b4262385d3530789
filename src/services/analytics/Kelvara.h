#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace Kelvara {

// A boxed event value.
using AnalyticsValue = std::variant<std::int64_t, double, std::string, bool>;
using AnalyticsValues = std::map<std::string, AnalyticsValue>;

// The kit's analytics transport. There is no network: every event becomes one JSON line
// (name, values, user properties, time) appended to analytics.jsonl in the profile folder, so a player or a
// tester can read what would have been reported; the file is bounded, the oldest lines go first. A failed
// write is logged once and otherwise invisible.
class Analytics {
public:
    static void SetUserProperty(const std::string& name, const AnalyticsValue& value);
    static void SendEvent(const std::string& name, const AnalyticsValues* values);
    static const std::map<std::string, AnalyticsValue>& UserProperties();
    // The sink file; empty means <persistentDataPath>/analytics.jsonl.
    static void SetSinkPath(const std::string& path);
    static std::string SinkPath();
    // The sink's largest size (512 KiB unless changed): past it the oldest lines are dropped, about half
    // the limit of the newest stays.
    static void SetSinkLimit(std::uintmax_t bytes);
    static void Reset();  // tests
};

// The rewarded-advert facade.
class IKelvara {
public:
    virtual ~IKelvara() = default;
    virtual bool IsRewardedVideoLoaded() const = 0;
    virtual bool IsRewardedVideoShowing() const = 0;
    // The reward is granted only from onWatchCompleted; onClose means the player left without it.
    virtual void ShowRewardedVideoAd(std::function<void()> onWatchCompleted, std::function<void()> onClose) = 0;
};

// What the player sees of the stand-in's break: the ui plugs a card in; without one the break still runs
// its countdown (headless runs), it is just not drawn.
class IAdvertBreakView {
public:
    virtual ~IAdvertBreakView() = default;
    virtual void OpenBreak(double seconds) = 0;
    virtual void SetSecondsLeft(double seconds) = 0;
    virtual void CloseBreak() = 0;
};

// The desktop build ships no advert network, so the facade brings a stand-in: "showing an advert" opens a
// short break card with a countdown and a close button. Waiting it out is a completed view; closing early
// is a close without the reward. Settings: "ads.standin" (true/false, default true; off, no advert is ever
// loaded and callers show their "not ready" note) and "ads.break_seconds" (default 5; 0 completes at once).
// The countdown runs on real time, so a game running faster does not shorten it.
class LocalKelvara : public IKelvara {
public:
    LocalKelvara() = default;
    LocalKelvara(const LocalKelvara&) = delete;
    LocalKelvara& operator=(const LocalKelvara&) = delete;
    ~LocalKelvara() override;

    bool IsRewardedVideoLoaded() const override;
    bool IsRewardedVideoShowing() const override { return showing_; }
    void ShowRewardedVideoAd(std::function<void()> onWatchCompleted, std::function<void()> onClose) override;

    // The card's close button: ends the break without the reward.
    void CloseBreak();
    double SecondsLeft() const { return showing_ ? secondsLeft_ : 0; }
    double BreakSeconds() const;

    // Tests and tools: override the settings.
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    void SetBreakSeconds(double seconds) { breakSeconds_ = seconds; }

    static void SetView(IAdvertBreakView* view);
    // Asked for the card when no view was set (the interface loads its card on first use).
    static void SetViewProvider(std::function<IAdvertBreakView*()> provider);
    static IAdvertBreakView* View();
    // The stand-in of the process (nullptr when a platform facade replaced it).
    static LocalKelvara* Current();

private:
    void Tick();
    void Finish(bool completed);

    bool showing_ = false;
    double secondsLeft_ = 0;
    std::uint64_t system_ = 0;
    std::function<void()> onWatchCompleted_, onClose_;
    std::optional<bool> enabled_;
    std::optional<double> breakSeconds_;
};

class KelvaraLocator {
public:
    static IKelvara& getPlugin();
    // Replaces the process-wide implementation (a platform build, or tests).
    static void SetPlugin(std::unique_ptr<IKelvara> plugin);
};

}  // namespace Kelvara
