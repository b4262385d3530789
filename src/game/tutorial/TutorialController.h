#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/resources/FieldReader.h"

namespace Game {

// The first tutorial's done flag in the preference store.
inline constexpr const char* FirstTutorialKey = "first_tutorial";

// A scene's guided first minutes. It keeps its "done" flag in the preference store (the key holds 1 once it
// is complete) and tells the rest of the game whether a tutorial runs: the delivery boy and the booster
// offers wait until it is over.
class TutorialController : public Engine::Component {
    ENGINE_COMPONENT(TutorialController)
public:
    std::string tutorialKey;
    bool startOnInit = true;
    bool lockGame = false;

    void Serialize(Engine::FieldReader& f) {
        f("tutorialKey", tutorialKey)("startOnInit", startOnInit)("lockGame", lockGame);
    }

    static inline Engine::Event<TutorialController&> OnStart;
    static inline Engine::Event<TutorialController&> OnComplete;

    TutorialController() = default;
    TutorialController(const TutorialController& other)
        : Engine::Component(other),
          tutorialKey(other.tutorialKey),
          startOnInit(other.startOnInit),
          lockGame(other.lockGame) {}

    // Before the world is shown: a tutorial without a key or already done is destroyed; otherwise it runs
    // or waits (its object inactive) until something starts it.
    virtual void Init();
    virtual void StartTutorial();
    // Stores the done flag and saves, then destroys the tutorial.
    virtual void Complete();
    void Kill();

    bool Running() const { return isActive; }
    void OnDestroy() override;

    static bool IsActive();
    static bool LockedGame();
    static TutorialController* Current();
    // The stored done flag of `key`.
    static bool IsDone(const std::string& key);

private:
    bool isActive = false;
};

}  // namespace Game
