#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace Engine {
class GameObject;
class Scene;
}  // namespace Engine

// The scene-file builder shared by the scene loader and Resources::InstantiatePrefab.
namespace Engine::detail {

class SceneBuildImpl;

// Builds one scene file into a scene of its own, a few objects at a time. The objects stay asleep (their
// roots inactive) until Activate.
class SceneBuild {
public:
    // Nothing (with a logged error) when the document is not a scene.
    static std::unique_ptr<SceneBuild> Start(const std::string& sceneName, const std::string& file,
                                             nlohmann::json document);
    ~SceneBuild();

    // Builds up to `budget` more objects; true once all are built.
    bool Step(size_t budget);
    size_t total() const;
    size_t built() const;
    // Sets the references; after the last Step.
    void Resolve();
    // Replaces the active scene with the built one and wakes its objects (at the end of the frame when
    // called from a component's callbacks).
    void Activate();

private:
    explicit SceneBuild(std::unique_ptr<SceneBuildImpl> impl);
    std::unique_ptr<SceneBuildImpl> impl_;
};

GameObject* InstantiatePrefabAsset(const std::string& path, GameObject* parent);
// The cached JSON of a data asset (errors logged as Resources::LoadJson does); valid until Resources::Reload.
const nlohmann::json* CachedJson(const std::string& path);

}  // namespace Engine::detail
