#pragma once
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/resources/FieldReader.h"
#include "engine/resources/Singleton.h"
#include "engine/ui/Canvas.h"
#include "game/world/WorldContracts.h"

namespace Engine::UI {
class Canvas;
}

namespace Game {

// The pool of every transient scene object (customers, cars, bubbles, pop-ups, effects): copies of
// templates handed out while free and recycled, never destroyed. Lives across scene loads, and so do its
// copies; every change of the active scene takes them all out of use.
class ObjectsController : public Engine::SingletonBehaviour<ObjectsController> {
    ENGINE_COMPONENT(ObjectsController)
public:
    static constexpr const char* FullName = "Game::ObjectsController";

    ObjectsController() = default;
    ObjectsController(const ObjectsController& other);
    ~ObjectsController() override;

    // The overlay canvas copies of UI templates go under.
    Engine::Ref<Engine::UI::Canvas> canvas;

    void Serialize(Engine::FieldReader& f) { f("canvas", canvas); }
    ENGINE_SERIALIZED_REFERENCES
public:
    // One copy of a template and whether it is in use.
    struct Copy {
        Engine::Ref<Engine::GameObject> object;
        Engine::Ref<Engine::Component> activeComponent;  // the component that says IsActive
        IActiveObject* active = nullptr;
        bool IsActive() const;
    };
    struct Pool {
        Engine::Ref<Engine::GameObject> templateObject;
        const Engine::GameObject* key = nullptr;
        bool ui = false;           // copies go under the canvas
        std::vector<Copy> copies;  // in creation order
    };

    // A free copy of `templateComponent`'s object (or a new one), as the T on its root; none without a
    // template.
    template <class T>
    T* Get(const T* templateComponent) {
        Engine::GameObject* copy = GetObject(ObjectOf(templateComponent));
        return copy ? copy->GetComponent<T>() : nullptr;
    }
    // The same for a template prefab (a ToolsTemplates entry); none for an empty or missing path.
    template <class T>
    T* Get(const Engine::AssetPath& templatePath) {
        Engine::GameObject* copy = GetObject(TemplateObject(templatePath));
        return copy ? copy->GetComponent<T>() : nullptr;
    }
    Engine::GameObject* GetObject(Engine::GameObject* templateObject);

    // The template `instance` was copied from, as T; none when it is no copy of this pool or not a T.
    template <class T>
    T* TemplateOf(const T* instance) const {
        const Engine::GameObject* templ = TemplateOf(ObjectOf(instance));
        return templ ? templ->GetComponent<T>() : nullptr;
    }
    Engine::GameObject* TemplateOf(const Engine::GameObject* instance) const;

    // Takes every copy out of use; copies whose objects were destroyed are forgotten.
    void Clear();

    // A copy of an effect template moved to `position` and running until its particles end; none without
    // a template or a copy.
    IEffect* ShowEffect(const IEffect* effectTemplate, const Engine::Vector3& position);

    // A template prefab, instantiated once under the pool's inactive template holder; none for an empty
    // path or a prefab that cannot be loaded.
    Engine::GameObject* TemplateObject(const Engine::AssetPath& path);

    const std::vector<Pool>& Pools() const { return pools; }
    // The copies of one template, none when it has no list yet.
    const std::vector<Copy>* CopiesOf(const Engine::GameObject* templateObject) const;

    void Awake() override;
    void OnDestroy() override;

private:
    template <class T>
    static Engine::GameObject* ObjectOf(const T* t) {
        if (!t) return nullptr;
        if constexpr (std::is_base_of_v<Engine::Component, T>) {
            return t->gameObject();
        } else {
            auto* c = dynamic_cast<const Engine::Component*>(t);
            return c ? c->gameObject() : nullptr;
        }
    }
    void OnSceneChanged();
    Copy MakeCopy(Engine::GameObject* templateObject);
    // Back where a free copy rests: under the canvas for UI copies, else a root kept across loads.
    void Rest(Engine::GameObject* copy, bool ui);
    bool IsUiTemplate(const Engine::GameObject* templateObject) const;

    std::vector<Pool> pools;
    std::unordered_map<std::string, Engine::Ref<Engine::GameObject>> templatesByPath;
    std::unordered_set<std::string> missingTemplates;  // reported once
    Engine::Ref<Engine::GameObject> templateHolder;
    Engine::ListenerId sceneListener = 0;
};

}  // namespace Game
