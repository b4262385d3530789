#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace Data {

// One persistent scene object that runs routines not owned by any scene (downloads of data assets).
class RoutineRunner : public Engine::Component {
    ENGINE_COMPONENT(RoutineRunner)
public:
    // Runs the routine on the persistent object, creating it on first use (and again after a reset).
    static Engine::RoutineHandle Run(Engine::Routine routine);
    static RoutineRunner* Instance();
};

}  // namespace Data
