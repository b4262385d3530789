#pragma once
// Game components for the generated scenes, written through their own Serialize: the layout sets a
// component's typed members (pointing at stand-ins of the objects it builds) and the engine's field list
// names them, so a renamed or retyped field breaks the build of the generator, not the scene.
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/resources/FieldReader.h"
#include "scene_json.h"

namespace StoreScenes {

class Wiring {
public:
    Wiring() = default;
    Wiring(const Wiring&) = delete;
    Wiring& operator=(const Wiring&) = delete;
    ~Wiring() {
        for (auto& [path, go] : stands_) Engine::GameObject::DestroyImmediate(go);
    }

    // A stand-in for the layout's object at `path` (from the scene's root): what a reference field holds.
    Engine::GameObject* Object(const std::string& path) {
        auto& go = stands_[path];
        if (!go) {
            go = Engine::GameObject::Create(path);
            go->SetActive(false);  // stand-ins never wake
        }
        return go;
    }
    Engine::Transform* Point(const std::string& path) { return &Object(path)->transform(); }
    template <class C>
    Engine::Ref<C> Component(const std::string& path) {
        Engine::GameObject* go = Object(path);
        C* c = go->GetComponent<C>();
        return Engine::Ref<C>(c ? c : go->AddComponent<C>());
    }
    // The same for the object of the file with id `id`, written as {"ref": id} (prefabs name their parts so).
    Engine::GameObject* ObjectWithId(const std::string& id) { return Object(IdMark + id); }
    Engine::Transform* PointWithId(const std::string& id) { return Point(IdMark + id); }
    template <class C>
    Engine::Ref<C> ComponentWithId(const std::string& id) {
        return Component<C>(IdMark + id);
    }

    // `component` added to `o` with the fields that differ from a new one's; references as {"path": ..}.
    template <class C>
    static void Attach(SceneJson::J& o, C& component) {
        SceneJson::AddComponent(o, C::StaticTypeName(), Fields(component));
    }
    template <class C>
    static SceneJson::J Fields(C& component) {
        SceneJson::J out = SceneJson::J::object();
        if constexpr (Engine::detail::HasSerialize<C>) {  // else it has no fields of its own
            const Engine::FieldReader::ReferenceNamer namer = [](const Engine::GameObject* go) {
                if (!go) return nlohmann::json();
                if (go->name.rfind(IdMark, 0) == 0) return nlohmann::json{{"ref", go->name.substr(IdMark.size())}};
                return nlohmann::json{{"path", go->name}};
            };
            nlohmann::json mine = nlohmann::json::object(), fresh = nlohmann::json::object();
            Engine::FieldReader write(mine, namer);
            component.Serialize(write);
            C blank;
            Engine::FieldReader writeBlank(fresh, namer);
            blank.Serialize(writeBlank);
            for (auto& [key, value] : mine.items())
                if (!fresh.contains(key) || fresh[key] != value) out[key] = SceneJson::J::parse(value.dump());
        }
        return out;
    }

private:
    // Marks a stand-in that names an id rather than a path; ids hold no "/", paths never start so.
    static inline const std::string IdMark = "/#";
    std::map<std::string, Engine::GameObject*> stands_;
};

}  // namespace StoreScenes
