#pragma once
#include <string>

#include "engine/render/Texture.h"

namespace Game {

// The sprite of an icon as the content names it: a sprite name ("icons/apple"), an emoji of the icon atlas
// ("🍎"), or a currency name ("Coins"). None when the atlas has no such icon (or there is no atlas: headless).
Engine::SpritePtr IconSprite(const std::string& icon);
// The sprite name of such an icon ("🍎" -> "icons/apple"), for UI images; empty when the atlas has none. A
// name with a folder is taken as it is, even while no atlas is loaded (headless).
std::string IconSpriteName(const std::string& icon);

}  // namespace Game
