#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace Game {

class WorldController;

// The start of a world scene: the profile (when the scene is started on its own), the tutorial, the
// world, the user interface, then the loading screen goes away.
class Initializer : public Engine::Component {
    ENGINE_COMPONENT(Initializer)
public:
    void Awake() override;
    void Start() override;
    // Hides the scene's windows and popups without animation and prepares the pooled effects.
    void PreInitializing();

private:
    Engine::Routine Run();
};

// Finds the scene's world controller and shows the player's current world; nullptr (logged) when the
// scene has none.
WorldController* ShowWorld();

// Lets scene files name Initializer; called once at start-up.
void RegisterStartupComponents();

}  // namespace Game
