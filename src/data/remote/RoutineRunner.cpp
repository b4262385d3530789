#include "data/remote/RoutineRunner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Data {

namespace {
Engine::Ref<RoutineRunner>& Current() {
    static Engine::Ref<RoutineRunner> current;
    return current;
}
}  // namespace

RoutineRunner* RoutineRunner::Instance() {
    auto& current = Current();
    if (!current || current->IsDestroying()) {
        auto* go = Engine::GameObject::Create("RoutineRunner");
        Engine::GameObject::DontDestroyOnLoad(go);
        current = go->AddComponent<RoutineRunner>();
    }
    return current.get();
}

Engine::RoutineHandle RoutineRunner::Run(Engine::Routine routine) {
    return Instance()->StartRoutine(std::move(routine));
}

}  // namespace Data
