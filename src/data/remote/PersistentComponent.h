#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Data {

// The one T on a persistent scene object called `name`, made on first use and again after a reset.
template <class T>
T* PersistentComponent(const char* name) {
    static Engine::Ref<T> current;
    if (!current || current->IsDestroying()) {
        auto* go = Engine::GameObject::Create(name);
        Engine::GameObject::DontDestroyOnLoad(go);
        current = go->AddComponent<T>();
    }
    return current.get();
}

}  // namespace Data
