#pragma once
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Engine {

// The row pool of an on-screen list. On first use (an empty optional) `cache` takes every T below
// `container`, inactive ones included, in hierarchy order. Returns nullptr for a negative index or an
// empty cache, the cached item inside the cache, and otherwise clones the first cached item's object
// under the same parent until the index exists. Rows a list does not need are hidden, never destroyed.
template <class T>
T* GetChildOrClone(GameObject* container, int index, std::optional<std::vector<T*>>& cache) {
    if (!cache) {
        cache.emplace();
        if (container) *cache = container->GetComponentsInChildren<T>(true);
    }
    if (index < 0 || cache->empty()) return nullptr;
    while (static_cast<size_t>(index) >= cache->size()) {
        T* first = cache->front();
        GameObject* original = first ? first->gameObject() : nullptr;
        if (!original) return nullptr;
        // The clone's T is the one at the same place among the original's own Ts.
        const std::vector<T*> own = original->GetComponents<T>();
        size_t slot = 0;
        while (slot < own.size() && own[slot] != first) ++slot;
        GameObject* copy = GameObject::Instantiate(original, original->parent());
        if (!copy) return nullptr;
        const std::vector<T*> copied = copy->GetComponents<T>();
        if (slot >= copied.size()) return nullptr;
        cache->push_back(copied[slot]);
    }
    return (*cache)[static_cast<size_t>(index)];
}

template <class T>
T* GetChildOrClone(Transform* container, int index, std::optional<std::vector<T*>>& cache) {
    return GetChildOrClone<T>(container ? container->gameObject() : nullptr, index, cache);
}

}  // namespace Engine
