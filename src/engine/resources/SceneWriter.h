#pragma once
#include <nlohmann/json.hpp>

namespace Engine {

class GameObject;
class Scene;

// Writes live objects in the scene-file format (content/scenes/README.md), e.g. for layout generators
// under tools/. Components are written through their registered Serialize; unregistered ones are left
// out with a warning. References become {"path": ..}, or {"ref": ..} with a generated id where a path
// would be ambiguous; references to objects outside what is written become null. Prefab instances are
// written out in full.
class SceneWriter {
public:
    // {"objects": [...]} of the scene's root objects.
    static nlohmann::json WriteScene(const Scene& scene);
    // One object with its children: a prefab file.
    static nlohmann::json WritePrefab(const GameObject& root);
};

}  // namespace Engine
