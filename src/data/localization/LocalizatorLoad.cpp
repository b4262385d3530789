#include "data/localization/Localizator.h"
#include "data/remote/WaitFor.h"

// The start-up routine lives apart: clang 14 cannot build coverage tables for split coroutines.
namespace Data::Localization {

Engine::Routine Localizator::Load() {
    auto tables = Tables();
    for (auto& [name, table] : tables) {
        table->Init();
        while (!table->IsReady()) co_await WaitFor::EndOfFrame;
    }
}

}  // namespace Data::Localization
