#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace Engine {

// Sprites by name, as UI images and scene files name them ("ui/rounded", "icons/coin", ...).
class Sprites {
public:
    static void Register(const std::string& name, SpritePtr sprite);
    // Null when unknown.
    static SpritePtr Find(const std::string& name);
    static std::vector<std::string> Names();
    static void Clear();

    // The built-in UI shapes, drawn once into one texture: "ui/rounded" and "ui/rounded_small" (sliced
    // rounded rectangles), "ui/pill", "ui/circle", "ui/ring", "ui/shadow" (a soft blurred rounded
    // rectangle, sliced), "ui/glossy" (a rounded rectangle lighter at the top), "fx/blob" (a soft round
    // shadow) and "ui/white". Idempotent.
    static void InstallBuiltins();
};

}  // namespace Engine
