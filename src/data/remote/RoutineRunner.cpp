/*
 * Starts routines on a persistent component that is looked up again at each call, so they outlive
 * scene changes.
 */
#include "data/remote/RoutineRunner.h"

#include "data/remote/PersistentComponent.h"

namespace Data {

RoutineRunner* RoutineRunner::Instance() {
    return PersistentComponent<RoutineRunner>("RoutineRunner");
}

Engine::RoutineHandle RoutineRunner::Run(Engine::Routine routine) {
    return Instance()->StartRoutine(std::move(routine));
}

}  // namespace Data
