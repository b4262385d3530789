/*
 * Makes the audio components known to the component registry; nothing here touches the backend.
 */
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/resources/ComponentRegistry.h"

namespace Engine {

void RegisterAudioComponents() {
    ComponentRegistry::Register<AudioSource>();
    ComponentRegistry::Register<AudioListener>();
}

}  // namespace Engine
