#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace Kelvara {

// A boxed event value.
using AnalyticsValue = std::variant<std::int64_t, double, std::string, bool>;
using AnalyticsValues = std::map<std::string, AnalyticsValue>;

// The kit's analytics transport. There is no network: every event becomes one JSON line
// (name, values, user properties, time) appended to analytics.jsonl in the profile folder, so a player or a
// tester can read what would have been reported. A failed write is logged once and otherwise invisible.
class Analytics {
public:
    static void SetUserProperty(const std::string& name, const AnalyticsValue& value);
    static void SendEvent(const std::string& name, const AnalyticsValues* values);
    static const std::map<std::string, AnalyticsValue>& UserProperties();
    // The sink file; empty means <persistentDataPath>/analytics.jsonl.
    static void SetSinkPath(const std::string& path);
    static std::string SinkPath();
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

// The desktop build has no advert network. The setting "ads.simulate" (true/false, default false) makes
// adverts count as watched at once, for testers; otherwise none is ever loaded and callers show their
// "not ready" note.
class LocalKelvara : public IKelvara {
public:
    bool IsRewardedVideoLoaded() const override;
    bool IsRewardedVideoShowing() const override { return showing_; }
    void ShowRewardedVideoAd(std::function<void()> onWatchCompleted, std::function<void()> onClose) override;
    void SetSimulate(bool simulate) { simulate_ = simulate; simulateSet_ = true; }

private:
    bool showing_ = false;
    bool simulate_ = false;
    bool simulateSet_ = false;
};

class KelvaraLocator {
public:
    static IKelvara& getPlugin();
    // Replaces the process-wide implementation (a platform build, or tests).
    static void SetPlugin(std::unique_ptr<IKelvara> plugin);
};

}  // namespace Kelvara
