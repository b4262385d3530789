#pragma once
#include <functional>
#include <string>

#include "core/boot/SlicedProgressBar.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/resources/FieldReader.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

namespace Game {

// The boot controller of the loading scene: store, profile, catalogues and translations, then the
// player's current world through the loading screen.
class LoadSceneManager : public Engine::Component {
    ENGINE_COMPONENT(LoadSceneManager)
public:
    static constexpr int MaxLoadingSteps = 7;
    // Raised with the session count as the boot enters the world (the game's start-up reports it).
    static inline std::function<void(int session)> SessionStarted;

    Engine::Ref<Default::SlicedProgressBar> loadingBar;
    Engine::Ref<Engine::UI::Text> loadingNote;
    // Seconds one bar animation takes.
    float animationSpeed = 1;
    // Raised with each note as it is shown, whether or not there is a text to show it in.
    Engine::Event<const std::string&> NoteShown;

    int LoadingSteps() const { return loadedCounter; }
    void SetLoadingSteps(int value);

    // The last step: counts the session, reports the start and enters the current world.
    void LoadHangar();

    void Start() override;

    void Serialize(Engine::FieldReader& f) {
        f("loadingBar", loadingBar)("loadingNote", loadingNote)("animationSpeed", animationSpeed);
    }
    ENGINE_SERIALIZED_REFERENCES

private:
    Engine::Tween progressAnimation;
    int loadedCounter = 0;

    void Step(int step, const std::string& note);
    Engine::Routine Boot();
};

}  // namespace Game
