#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace Engine {

class GameObject;

// A scene load in progress. The loader builds the scene over several frames (an EarlyUpdate system of
// the frame loop), then replaces the active scene with it: objects kept with DontDestroyOnLoad stay,
// activeSceneChanged is raised, the new objects wake (Awake, OnEnable), then activeSceneActivated is raised.
class SceneLoadOperation {
public:
    explicit SceneLoadOperation(std::string name) : sceneName(std::move(name)) {}

    std::string sceneName;
    // 0..1; stays at 0.9 while activation is held back, reaches 1 when the new scene is active.
    float progress = 0;
    bool isDone = false;
    // Done without changing the active scene; the reason was logged as an error.
    bool failed = false;
    // When false the built scene waits (progress 0.9) until it is set to true again.
    bool allowSceneActivation = true;
    // Raised once, when isDone turns true.
    Event<SceneLoadOperation&> completed;
};

// Scenes are content/scenes/<name>.json (format in content/scenes/README.md).
class SceneLoader {
public:
    // Starts building the scene; the operation completes on a later frame. Loads run one after another.
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
    // Builds and activates the scene now (called from a component's Start/Update/LateUpdate, the swap
    // waits for the end of the frame); false (with a logged error) when the file is missing or broken, in
    // which case the active scene stays.
    static bool LoadScene(const std::string& name);
    // The same from a file's text; `name` names the scene and the messages (tests, fuzzing).
    static bool LoadSceneFromText(const std::string& name, std::string_view text);

    // How many objects an asynchronous load builds per frame (at least 1).
    static int objectsPerFrame();
    static void SetObjectsPerFrame(int count);
    // True while an asynchronous load is queued or running.
    static bool isLoading();
    // Drops queued loads (tests; the frame loop reset).
    static void CancelAll();

    // "scenes/<name>", the resource path of a scene.
    static std::string ScenePath(const std::string& name);
};

}  // namespace Engine
