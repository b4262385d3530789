#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace Tools {

// The game's own sound effects and music loop, made from code. Each clip is named after its file in
// content/sounds/ ("ButtonClick" → content/sounds/ButtonClick.wav).
std::vector<std::shared_ptr<Engine::AudioClip>> MakeGameSounds();

}  // namespace Tools
