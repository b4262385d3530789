/*
 * Switches components on and off and ties their routines to that state. Awake is put off until a
 * component is first enabled on an active object, and the flags keep OnEnable and OnDisable
 * strictly paired.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace Engine {

// Copies the enabled flag only; the owner and lifecycle flags start at their defaults, so a clone
// gets its own Awake and OnEnable.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroying_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
    if (value) {
        if (!awoken_) {
            awoken_ = true;
            Awake();
        }
        // Tested again because Awake may have disabled this component or already led to OnEnable.
        if (enabled_ && !enabledCalled_) {
            enabledCalled_ = true;
            OnEnable();
        }
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        StopAllRoutines();
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!isActiveAndEnabled()) return {};  // an inactive component runs no routines
    return RoutineScheduler::Instance().Start(this, std::move(routine));
}
void Component::StopRoutine(const RoutineHandle& handle) { RoutineScheduler::Instance().Stop(handle); }
void Component::StopAllRoutines() { RoutineScheduler::Instance().StopAll(this); }

}  // namespace Engine
