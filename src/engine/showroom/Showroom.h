#pragma once
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace Engine::Showroom {

// What the showroom built, for tests that look at known places of its picture.
struct Scene {
    Camera* camera = nullptr;
    Light* light = nullptr;
    MeshRenderer* redBox = nullptr;     // a lit box in a plain colour, in full view
    UI::Image* hudPanel = nullptr;      // a plain panel of panelColor
    UI::Text* coinsText = nullptr;      // white bold text on the panel
    UI::Image* coinIcon = nullptr;      // "icons/coin"
    UI::Image* progressFill = nullptr;  // horizontal fill
    UI::Canvas* canvas = nullptr;
    std::vector<MeshRenderer*> crowd;
    Color panelColor;
    Color boxColor;
};

// Every renderer and UI feature at once: a little supermarket with lit low-poly primitives and shadows,
// an instanced crowd, sprites and billboards, 3D texts, and a HUD with panels, icons, fills, English and
// Russian texts, buttons and a scroll list. Builds into the active scene.
Scene Build(int crowdCount = 2000);

}  // namespace Engine::Showroom
