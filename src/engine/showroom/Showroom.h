#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/resources/FieldReader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace Engine::Showroom {

// A crowd of `count` shoppers placed from the `shopper` prefab: rows of `columns` from `origin`, `spacing`
// apart (x along a row, y between rows, every other row shifted by half a step), each tinted with one of
// `colors`. They bob and sway a little every frame, as walking people would.
class CrowdMotion : public Component {
    ENGINE_COMPONENT(CrowdMotion)
public:
    AssetPath shopper;
    int count = 0;
    int columns = 50;
    Vector3 origin{0, 0, 0};
    Vector2 spacing{1, 1};
    std::vector<Color> colors;

    void Serialize(FieldReader& f) {
        f("shopper", shopper)("count", count)("columns", columns)("origin", origin)("spacing", spacing)(
            "colors", colors);
    }

    // Places the shoppers, once; Start does it unless it was called before.
    void Spawn();
    // The shoppers' renderers, in the order they were placed.
    std::vector<MeshRenderer*> shoppers() const;

    void Start() override { Spawn(); }
    void Update() override;

private:
    struct Walker {
        Ref<GameObject> body;
        Vector3 home;
        float phase = 0;
    };
    std::vector<Walker> walkers_;
    bool spawned_ = false;
};

// Makes CrowdMotion known to scene files.
void RegisterComponents();

// What the showroom holds, for tests that look at known places of its picture.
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
    // Every piece above was found.
    bool complete() const;
};

// Every renderer and UI feature at once: a little supermarket with lit low-poly primitives and shadows,
// an instanced crowd, sprites and billboards, 3D texts, and a HUD with panels, icons, fills, English and
// Russian texts, buttons and a scroll list. Loads scenes/showroom from the content folder as the active
// scene, with `crowdCount` shoppers instead of the file's count; a missing or broken file, or a piece not
// found where it should be, is logged as an error and leaves those pointers null.
Scene Build(int crowdCount = 2000);

}  // namespace Engine::Showroom
