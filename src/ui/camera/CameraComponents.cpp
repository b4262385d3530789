/*
 * Enters four component types in the engine's registry, one call per type; a further camera
 * component needs its own call here.
 */
#include "ui/camera/CameraComponents.h"

#include "engine/resources/ComponentRegistry.h"
#include "ui/camera/ClickRaycaster.h"
#include "ui/camera/GameCamera.h"
#include "ui/camera/InputCanvas.h"

namespace Game {

void RegisterCameraComponents() {
    using R = Engine::ComponentRegistry;
    R::Register<GameCamera>();
    R::Register<InputCanvas>();
    R::Register<ClickRaycaster>();
    R::Register<ClickableObject>();
}

}  // namespace Game
