/*
 * Hands the bubble, look, body and controller types to the engine's component registry, which has
 * to happen before scenes or prefabs that contain them are loaded.
 */
#include "game/customers/CustomersComponents.h"

#include "engine/resources/ComponentRegistry.h"
#include "game/customers/Bubbles.h"
#include "game/customers/CustomerVisualObject.h"
#include "game/customers/CustomersController.h"
#include "game/customers/LookToCamera.h"
#include "game/customers/WalkingObject.h"

namespace Game {

void RegisterCustomersComponents() {
    using R = Engine::ComponentRegistry;
    R::Register<WorldBubble>();
    R::Register<WorldBubbleWithEmotion>();
    R::Register<WorldBubbleWithProgress>();
    R::Register<LookToCamera>();
    R::Register<CustomerVisualObject>();
    R::Register<WalkingObject>();
    R::Register<CustomersController>();
}

}  // namespace Game
