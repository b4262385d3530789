/*
 * Registers the three boot components by type with the engine's component registry, which must
 * happen before a scene that uses them is loaded.
 */
#include "core/boot/BootComponents.h"

#include "core/boot/LoadLevel.h"
#include "core/boot/LoadSceneManager.h"
#include "core/boot/SlicedProgressBar.h"
#include "engine/resources/ComponentRegistry.h"

namespace Game {

void RegisterBootComponents() {
    Engine::ComponentRegistry::Register<LoadSceneManager>();
    Engine::ComponentRegistry::Register<LoadLevel>();
    Engine::ComponentRegistry::Register<Default::SlicedProgressBar>();
}

}  // namespace Game
