#include "core/boot/Initializer.h"

#include "core/persistence/User.h"
#include "data/balance/BalanceTables.h"
#include "data/catalog/Buildings.h"
#include "data/catalog/Creatures.h"
#include "data/catalog/CustomersTimings.h"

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

    // Walks a copy: the list may be set again while the boot waits for a catalogue.
    const std::vector<Catalogue> gameCatalogues = GameCatalogues;
    for (const Catalogue& catalogue : gameCatalogues) {
        if (catalogue.Init) catalogue.Init();
        if (catalogue.IsReady) {
            Engine::Routine wait = WaitReady(catalogue.IsReady);
            co_await std::move(wait);
        }
        Step(onLoadingStep);
    }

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
    if (ProfileLoaded) ProfileLoaded();
    initialized = true;
}

}  // namespace PlayerInfo
}  // namespace Data
