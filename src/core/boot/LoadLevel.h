#pragma once
#include <memory>
#include <string>

#include "core/boot/SlicedProgressBar.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/resources/FieldReader.h"
#include "engine/resources/SceneLoader.h"
#include "engine/ui/Text.h"

namespace Game {

// The note the loading screen shows while a world scene loads.
inline constexpr const char* LoadingGameSceneNote = "Loading game scene";

// The loading screen: the one way the game changes scenes. It lives for the whole run and is shown
// only while a scene loads; the game's time stands still until the new scene calls LoadComplete().
class LoadLevel : public Engine::Component {
    ENGINE_COMPONENT(LoadLevel)
public:
    static constexpr const char* ResourcePath = "LoadLevel";

    Engine::Ref<Default::SlicedProgressBar> loadingBar;
    Engine::Ref<Engine::UI::Text> noteText;
    // The object shown while loading (the screen's canvas); the screen's own object when empty.
    Engine::Ref<Engine::GameObject> screen;
    // The screen stays up at least this long, in seconds from the start of the load.
    float fakeTime = 2;
    std::shared_ptr<Engine::SceneLoadOperation> loading;
    // Seconds of the engine's real clock when the current load started.
    double loadStarted = 0;

    static LoadLevel* instance() { return instance_.get(); }

    // Makes sure the single loading screen exists (found in the open scenes, else made from the resource).
    static void Init();
    static void Show(const std::string& sceneName, const std::string& note);
    static void RestartLevel();
    static void LoadComplete();
    // A scene's start component announces on creation that it will call LoadComplete; a loaded scene
    // without one gets its screen closed (with an error) instead of keeping it up for ever.
    static void SceneWillComplete();

    void LoadScene(const std::string& sceneName, const std::string& note);
    void RestartScene();
    void SceneLoaded();

    bool IsShown() const { return shown; }

    void Awake() override;
    void OnDestroy() override;

    void Serialize(Engine::FieldReader& f) {
        f("loadingBar", loadingBar)("noteText", noteText)("screen", screen)("fakeTime", fakeTime);
    }
    ENGINE_SERIALIZED_REFERENCES

private:
    static inline Engine::Ref<LoadLevel> instance_;
    bool shown = false;
    bool completeWhenDone = false;
    bool completionAnnounced = false;
    Engine::RoutineHandle loadRoutine;

    static void Keep(LoadLevel* level);
    void SetShown(bool value);
    void StopEverything();
    Engine::Routine LoadRoutine(std::string sceneName);
    Engine::Routine Progress(std::string sceneName);
};

}  // namespace Game
