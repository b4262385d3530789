#pragma once
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace Engine {

// Colour icons (currencies, products, emotions, buttons) from Noto Color Emoji, drawn once into one atlas
// image with a JSON manifest beside it, so a browser build can load the very same picture. The sprites are
// registered as "icons/<name>".
class IconAtlas {
public:
    struct Icon {
        std::string name;
        char32_t codepoint;
    };
    static constexpr int Cell = 128;      // pixels per icon cell
    static constexpr int IconSize = 116;  // the picture inside a cell
    static constexpr int Columns = 8;

    static const std::vector<Icon>& DefaultIcons();
    // The cached atlas of `cacheDir` when it matches the icon list, else rendered from the emoji font
    // and written there. False (logged) when neither works; the game then shows no icons.
    static bool Load(const std::string& cacheDir);
    static std::string PngPath(const std::string& cacheDir);
    static std::string ManifestPath(const std::string& cacheDir);
    static bool loadedFromCache();
    static TexturePtr texture();
    static SpritePtr Get(const std::string& name);
    static void Reset();
};

}  // namespace Engine
