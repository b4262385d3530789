/*
 * Puts a body on the object that carries it and takes it off again, with the game object's own
 * active flag as the in-use state that the pool reads. Show resets the local pose, so nothing from
 * the previous carrier remains.
 */
#include "game/world/ActiveVisualObject.h"

#include "game/world/ObjectsController.h"

namespace Game {

bool ActiveVisualObject::IsActive() const {
    return gameObject() && gameObject()->activeSelf();
}

void ActiveVisualObject::SetIsActive(bool value) {
    if (gameObject()) gameObject()->SetActive(value);
}

void ActiveVisualObject::Show(Engine::GameObject* parent) {
    Engine::GameObject* go = gameObject();
    if (!go) return;
    go->SetParent(parent, false);
    go->transform().SetLocalPosition(Engine::Vector3(0, 0, 0));
    go->transform().SetLocalRotation(Engine::QuaternionFromEuler(Engine::Vector3(0, 0, 0)));
    go->SetActive(true);
}

void ActiveVisualObject::Hide() {
    Engine::GameObject* go = gameObject();
    if (!go) return;
    // Detached first, so the body no longer shares its carrier's fate.
    go->SetParent(nullptr, true);
    go->SetActive(false);
    // Left at the root of the world scene, a pooled body would die with it.
    if (auto* pool = ObjectsController::ExistingInstance(); pool && pool->TemplateOf(go))
        Engine::GameObject::DontDestroyOnLoad(go);
}

}  // namespace Game
