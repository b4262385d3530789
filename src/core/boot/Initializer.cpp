#include "core/boot/Initializer.h"

#include <cstdint>
#include <type_traits>
#include <variant>

#include "core/persistence/User.h"
#include "data/balance/BalanceTables.h"
#include "data/catalog/Buildings.h"
#include "data/catalog/Creatures.h"
#include "data/catalog/CustomersTimings.h"
#include "game/progression/quests/Quests.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/Kelvara.h"

namespace Data {

namespace {

// Each catalogue is tested again at the end of every frame until it is ready; there is no time limit
// because a failed download still leaves the shipped rows ready.
template <class Ready>
Engine::Routine WaitReady(Ready ready) {
    while (!ready()) co_await Engine::WaitForEndOfFrame{};
}

void Step(const std::function<void()>& onLoadingStep) {
    if (onLoadingStep) onLoadingStep();
}

// The profile hands its user properties to the analytics kit before every event.
void ConnectAnalytics() {
    if (!UserInfo::AnalyticsSink) {
        UserInfo::AnalyticsSink = [](const std::vector<UserProperty>& properties) {
            for (const auto& p : properties) {
                std::visit(
                    [&](auto v) {
                        if constexpr (std::is_integral_v<decltype(v)>)
                            Kelvara::Analytics::SetUserProperty(p.Name, static_cast<std::int64_t>(v));
                        else
                            Kelvara::Analytics::SetUserProperty(p.Name, static_cast<double>(v));
                    },
                    p.Value);
            }
        };
    }
    Game::AnalyticsManager::SetUserPropertiesProvider([] {
        if (User::Current && User::Current->UserInfo) User::Current->UserInfo->SetAnalyticsProperties();
    });
}

}  // namespace

Engine::Routine Initializer::Init(std::function<void()> onLoadingStep) {
    if (initialized) co_return;

    BalanceTables::BalanceTables::Instance().Init();
    {
        Engine::Routine wait = WaitReady([] { return BalanceTables::BalanceTables::Instance().IsReady(); });
        co_await std::move(wait);
    }
    Step(onLoadingStep);

    Buildings::Instance().Init();
    {
        Engine::Routine wait = WaitReady([] { return Buildings::Instance().IsReady(); });
        co_await std::move(wait);
    }
    Step(onLoadingStep);

    CustomersTimings::Instance().Init();
    {
        Engine::Routine wait = WaitReady([] { return CustomersTimings::Instance().IsReady(); });
        co_await std::move(wait);
    }
    Step(onLoadingStep);

    Quests::Instance().Init();
    // The catalogue's Init indexes its quests but leaves its table uninitialised, which would hold the
    // boot here for ever.
    if (const auto& table = Quests::Instance().quests; table && !table->IsReady()) {
        table->Init();
        Quests::Instance().Init();
    }
    {
        Engine::Routine wait = WaitReady([] { return Quests::Instance().IsReady(); });
        co_await std::move(wait);
    }
    Step(onLoadingStep);

    Creatures::Instance().Init();
    {
        Engine::Routine wait = WaitReady([] { return Creatures::Instance().IsReady(); });
        co_await std::move(wait);
    }

    initialized = true;
}

namespace PlayerInfo {

void Initializer::Init(const std::string& userIndex) {
    if (initialized) return;
    User::LoadCurrent(userIndex);
    ConnectAnalytics();
    initialized = true;
}

}  // namespace PlayerInfo
}  // namespace Data
