#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Engine {

class Scene;

class GameObject final : public Object {
public:
    // A new object at the root of the active scene, or under `parent`.
    static GameObject* Create(std::string name = "GameObject", GameObject* parent = nullptr);
    // A new root object of a given scene (scene loaders).
    static GameObject* CreateInScene(std::string name, Scene& scene);
    // Deep copy of an object, its components and children, under `parent` (root of the active scene when null).
    static GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);
    // Marks an object (with its children) or a component for destruction at the end of the frame.
    static void Destroy(Object* object);
    // Destroys now; for scene unloads and tests.
    static void DestroyImmediate(Object* object);
    // DestroyImmediate without the frame-phase guard (the loop and scene unloads).
    static void DestroyNow(Object* object);
    // Keeps a root object across scene loads.
    static void DontDestroyOnLoad(GameObject* object);

    ~GameObject() override;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);

    Scene* scene() const { return scene_; }
    GameObject* parent() const { return parent_; }
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    const std::vector<GameObject*>& children() const { return childViews_; }
    size_t childCount() const { return children_.size(); }
    GameObject* GetChild(size_t index) const { return index < childViews_.size() ? childViews_[index] : nullptr; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // A descendant by name path "a/b/c", active or not.
    GameObject* Find(std::string_view path) const;

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    Component* AttachComponent(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object and its descendants, depth first in hierarchy order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        Walk(includeInactive, [&](const GameObject* go) {
            if (!found) found = go->GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        Walk(includeInactive, [&](const GameObject* go) {
            for (auto& c : go->components_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            return true;
        });
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* go = this; go; go = go->parent_)
            if (auto* t = go->GetComponent<T>()) return t;
        return nullptr;
    }

    // Depth-first walk in hierarchy order; return false from `visit` to stop. Inactive subtrees are skipped
    // unless includeInactive.
    void Walk(bool includeInactive, const std::function<bool(const GameObject*)>& visit) const;

private:
    friend class Scene;
    friend class Loop;
    friend class Component;
    explicit GameObject(std::string name);

    bool WalkImpl(bool includeInactive, const std::function<bool(const GameObject*)>& visit) const;
    void SetScene(Scene* scene);
    void RebuildChildViews();
    std::unique_ptr<GameObject> DetachFromParent();
    void PropagateActivation(bool becameActive);

    Transform transform_;
    bool activeSelf_ = true;
    Scene* scene_ = nullptr;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<GameObject*> childViews_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

}  // namespace Engine
