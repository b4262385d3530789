#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace Engine {

class GameObject;

// The objects of one loaded scene; it owns its root objects.
class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;

    const std::string& name() const { return name_; }
    std::vector<GameObject*> GetRootGameObjects() const;
    size_t rootCount() const { return roots_.size(); }
    // A root object by name, then a path below it ("Root/child").
    GameObject* Find(const std::string& path) const;
    // Destroys every object now (OnDisable and OnDestroy run).
    void Clear();
    // The frame loop skips scenes with updates off (a scene being built by a loader).
    bool updatesEnabled = true;

private:
    friend class GameObject;
    friend class SceneManager;
    void AddRoot(std::unique_ptr<GameObject> go);
    std::unique_ptr<GameObject> RemoveRoot(GameObject* go);

    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

class SceneManager {
public:
    // The scene new objects go into. There is always one (an empty "Untitled" at first).
    static Scene& ActiveScene();
    // Objects kept across scene loads.
    static Scene& PersistentScene();
    // Every loaded scene, the persistent one last.
    static std::vector<Scene*> LoadedScenes();

    // Replaces the active scene with `scene` (the old one is destroyed) and raises activeSceneChanged;
    // then `wake` (may be empty) wakes the new scene's objects, and activeSceneActivated is raised.
    // Mid-frame, all of it waits for the end of the frame.
    static void ReplaceActiveScene(std::unique_ptr<Scene> scene, std::function<void()> wake = {});
    // Additive: a scene beside the active one; loaders fill it before it replaces the active one.
    static Scene& CreateScene(const std::string& name);
    static void UnloadScene(Scene* scene);
    // Destroys every scene, the persistent one too (tests and shutdown).
    static void Reset();

    // Raised with (previous name, new name) right after the swap, before the new objects wake.
    static Event<const std::string&, const std::string&>& activeSceneChanged();
    // Raised with the new name once the new scene's objects are awake (Awake and OnEnable have run).
    static Event<const std::string&>& activeSceneActivated();
};

}  // namespace Engine
