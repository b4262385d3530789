/*
 * Enters the world's component classes in the engine's registry, so it has to run before a scene
 * or prefab that uses one of them is loaded.
 */
#include "game/world/WorldComponents.h"

#include "engine/resources/ComponentRegistry.h"
#include "game/world/ActiveVisualObject.h"
#include "game/world/Background.h"
#include "game/world/ObjectsController.h"
#include "game/world/WorldController.h"
#include "game/world/WorldObjectInfo.h"

namespace Game {

void RegisterWorldComponents() {
    using R = Engine::ComponentRegistry;
    R::Register<WorldController>();
    R::Register<ObjectsController>();
    R::Register<WorldObjectInfo>();
    R::Register<ActiveVisualObject>();
    R::Register<Background>();
}

}  // namespace Game
