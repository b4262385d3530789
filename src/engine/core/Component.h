#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {

class GameObject;
class Transform;

// Maps originals to their clones while a hierarchy is copied, so references inside it can follow.
class CloneMap {
public:
    void Add(const Object* original, Object* clone) { map_[original] = clone; }
    Object* Find(const Object* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? nullptr : it->second;
    }
    // A reference into the cloned hierarchy is redirected to the clone; others are kept.
    template <class T>
    void Remap(T*& p) const {
        if (auto* o = Find(p)) p = static_cast<T*>(o);
    }
    template <class T>
    void Remap(Ref<T>& r) const {
        if (auto* o = Find(r.get())) r = Ref<T>(static_cast<T*>(o));
    }

private:
    std::unordered_map<const Object*, Object*> map_;
};

// Declares the boilerplate every concrete component needs (its type name and its copy for cloning).
#define ENGINE_COMPONENT(T)                                                                         \
public:                                                                                             \
    static constexpr const char* StaticTypeName() { return #T; }                                    \
    const char* TypeName() const override { return #T; }                                           \
    std::unique_ptr<::Engine::Component> Clone() const override { return std::make_unique<T>(*this); } \
                                                                                                    \
private:

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;

    virtual const char* TypeName() const = 0;
    virtual std::unique_ptr<Component> Clone() const = 0;
    // After a hierarchy was cloned: point references into the original hierarchy at the clones.
    virtual void RemapReferences(const CloneMap& map) {}

    // Routines run on this component and stop when it is disabled or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Lifecycle, as the frame loop calls it.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}

    template <class T>
    T* GetComponent() const;

private:
    friend class GameObject;
    friend class LoopAccess;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyedCalled_ = false;
};

}  // namespace Engine
