#pragma once
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/resources/FieldReader.h"

namespace Game::UI {

// Where a HUD box stands when the window is wider than tall. The portrait place is the one the prefab
// gives; in landscape the box moves to `anchor` (its pivot too) at `position` from it, taking `size` when
// one is given, and back again when the window turns.
class LandscapePlacement : public Engine::Component {
    ENGINE_COMPONENT(LandscapePlacement)
public:
    Engine::Vector2 anchor{0, 0};
    Engine::Vector2 position{0, 0};
    Engine::Vector2 size{0, 0};  // 0 by 0 keeps the portrait size

    void Serialize(Engine::FieldReader& f) { f("anchor", anchor)("position", position)("size", size); }

    void Awake() override;
    void Update() override;
    // Puts the box in its place for a window of this size (now, without waiting for a frame).
    void Place(int width, int height);

private:
    struct Portrait {
        Engine::Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    };
    Portrait portrait;
    bool saved = false;
    int landscape = -1;  // unknown until placed
};

}  // namespace Game::UI
