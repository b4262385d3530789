#pragma once
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Transform.h"
#include "engine/resources/FieldReader.h"
#include "game/world/WorldContracts.h"

namespace Game {

// Sends a tap into the world from the main camera: what it hits and can be tapped (a building, the
// parking, a sale plate, a bubble) gets its Click. With usePriority the highest ClickPriority among the
// hits wins, the nearest among equals, so a small target in front of a big one can still be reached.
class ClickRaycaster : public Engine::Component {
    ENGINE_COMPONENT(ClickRaycaster)
public:
    float maxDistance = 1000;
    bool usePriority = true;

    void Serialize(Engine::FieldReader& f) { f("maxDistance", maxDistance)("usePriority", usePriority); }

    // The screen point in pixels, origin bottom-left. Returns what was clicked (null: nothing).
    IClickable* Click(Engine::Vector2 point);
};

// A generic tap target in the world.
class ClickableObject : public Engine::Component, public IClickable {
    ENGINE_COMPONENT(ClickableObject)
public:
    int clickPriority = 0;
    Engine::Event<> onClick;

    void Serialize(Engine::FieldReader& f) { f("clickPriority", clickPriority); }

    int ClickPriority() const override { return clickPriority; }
    void Click() override { onClick.Invoke(); }
};

}  // namespace Game
