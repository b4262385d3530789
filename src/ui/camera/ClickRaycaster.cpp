/*
 * Casts a ray from the main camera through a screen point, reduces each hit to at most one
 * tappable component, picks a winner and calls its Click before returning it.
 */
#include "ui/camera/ClickRaycaster.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

namespace Game {

namespace {
// Takes the first enabled, living IClickable in component order; a second one on the same object
// is not considered.
IClickable* ClickableOn(const Engine::RaycastHit& hit) {
    Engine::GameObject* go = hit.gameObject();
    if (!go || !go->activeInHierarchy()) return nullptr;
    for (auto& c : go->components())
        if (auto* clickable = dynamic_cast<IClickable*>(c.get()); clickable && c->enabled() && !c->IsDestroying())
            return clickable;
    return nullptr;
}
}  // namespace

IClickable* ClickRaycaster::Click(Engine::Vector2 point) {
    Engine::Camera* camera = Engine::Camera::main();
    if (!camera) return nullptr;
    const auto ray = camera->ScreenPointToRay(point);
    IClickable* chosen = nullptr;
    if (!usePriority) {
        Engine::RaycastHit hit;
        if (Engine::Physics::Raycast(ray.origin, ray.direction, hit, maxDistance)) chosen = ClickableOn(hit);
    } else {
        // Nearest first: a later hit replaces the choice only with a strictly higher priority.
        for (const auto& hit : Engine::Physics::RaycastAll(ray.origin, ray.direction, maxDistance)) {
            IClickable* c = ClickableOn(hit);
            // With priorities 0, 5, 5 from near to far the second hit wins: 5 > 0 replaces the
            // choice, 5 > 5 does not.
            if (c && (!chosen || c->ClickPriority() > chosen->ClickPriority())) chosen = c;
        }
    }
    if (chosen) chosen->Click();
    return chosen;
}

}  // namespace Game
