#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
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
        // The code points that follow the first in a joined emoji (U"\u200D\U0001F373" after a person makes a
        // cook); the font draws those as one ligature.
        std::u32string joined = {};
    };
    static constexpr int Cell = 128;      // pixels per icon cell
    static constexpr int IconSize = 116;  // the picture inside a cell
    static constexpr int Columns = 8;

    // A cell as the manifest stores it: top-down pixel coordinates of the PNG.
    struct CellRect {
        int x, y, w, h;
    };

    static const std::vector<Icon>& DefaultIcons();
    // What a manifest must name to belong to the current icon list (and cell sizes).
    static std::string ManifestSignature();
    // The cells of a cache manifest for a picture of width x height; nullopt when the manifest is not
    // one of the current icon list, is malformed or names a cell outside the picture.
    static std::optional<std::map<std::string, CellRect>> ReadManifest(std::string_view text, int width,
                                                                       int height);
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
