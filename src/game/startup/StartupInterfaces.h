#pragma once
#include <functional>

namespace Game {

class WorldController;

// A tutorial controller of a world scene; set up before the world is shown.
class ITutorialController {
public:
    virtual ~ITutorialController() = default;
    virtual void Init() = 0;
};

// The scene's user interface; shown once the world is.
class IUIController {
public:
    virtual ~IUIController() = default;
    virtual void Show(WorldController* worldController) = 0;
};

// A window, popup or effect of the world scene that must start hidden (no animation) or prepared.
class IPreInitialized {
public:
    virtual ~IPreInitialized() = default;
    virtual void PreInitialize() = 0;
};

// Hooks that the world scene's start calls when their owners are built.
struct StartupHooks {
    // Prepares the money-burst effect with this many pieces.
    static inline std::function<void(int pieces)> PrepareMoneyBurst;
    static constexpr int MoneyBurstPieces = 60;
    // The user interface of a world scene that holds none of its own (the HUD prefab).
    static inline std::function<IUIController*()> SceneUI;
};

}  // namespace Game
