#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/resources/FieldReader.h"
#include "engine/resources/Resources.h"
#include "engine/resources/TypeName.h"

namespace Engine {

// Base of a scene object of which one instance lives at a time:
//
//     class Hud : public Engine::SingletonBehaviour<Hud> {
//         ENGINE_COMPONENT(Hud)
//     public:
//         static constexpr const char* FullName = "Game::UI::Hud";  // prefab at content/Game/UI/Hud.json
//         bool Destroyable() const override { return true; }           // dies with its scene
//         void Awake() override { SingletonBehaviour::Awake(); if (isDuplicate()) return; ... }
//     };
//
// Instance(): the registered instance; else (unless the application is quitting) the first one in the
// loaded scenes, inactive ones included; else the prefab at the type's asset path (TypeAssetPath<T>);
// else a new object named after the type carrying the component. A type that overrides Awake or
// OnDestroy calls the base's first: that is where the instance registers and unregisters.
template <class T>
class SingletonBehaviour : public Component {
public:
    static T* Instance() {
        if (T* t = instance_.get(); t && !t->IsDestroying()) return t;
        if (Application::isQuitting()) return nullptr;
        const std::string typeName = TypeShortName<T>();

        for (Scene* scene : SceneManager::LoadedScenes()) {
            if (!scene) continue;
            for (GameObject* root : scene->GetRootGameObjects()) {
                if (T* t = FirstAlive(root)) {
                    Adopt(t);
                    return t;
                }
            }
        }

        const std::string path = TypeAssetPath<T>();
        if (Resources::Exists(path)) {
            if (GameObject* go = Resources::InstantiatePrefab(path)) {
                if (T* t = FirstAlive(go)) {
                    if (t->gameObject() == go) go->name = typeName;
                    if (instance_.get() != t && !instance_) Adopt(t);
                    Debug::Log(typeName + " instanced from resource.");
                    if (instance_) return instance_.get();
                } else {
                    Debug::LogWarning("Prefab '" + path + "' has no " + typeName + " component");
                    GameObject::DestroyImmediate(go);
                }
            }
        }

        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            GameObject* go = GameObject::Create(typeName);
            T* t = go->AddComponent<T>();
            // Awake registers it; an object that is not awake (or skipped the base Awake) is taken here.
            if (!instance_ && !t->IsDestroying()) Adopt(t);
            if (T* now = instance_.get()) {
                Debug::Log(typeName + " instanced from scratch.");
                return now;
            }
            GameObject::Destroy(go);
        }
        Debug::LogError(typeName + " cannot be instanced.");
        return nullptr;
    }

    // The registered instance, never creating one.
    static T* ExistingInstance() { return instance_.get(); }
    static bool HasInstance() { return instance_.get() != nullptr; }
    // Raised with the new instance when one registers, and with nullptr when it goes.
    static Event<T*>& InstanceChanged() {
        static Event<T*> changed;
        return changed;
    }

    // True: the instance lives and dies with its scene instead of being kept across scene loads.
    virtual bool Destroyable() const { return false; }
    // True for a later copy that destroyed itself in Awake.
    bool isDuplicate() const { return duplicate_; }

    void Awake() override { RegisterInstance(); }
    void OnDestroy() override {
        if (instance_.get() == static_cast<T*>(this)) {
            instance_.reset();
            InstanceChanged().Invoke(nullptr);
        }
    }

protected:
    // Registers this one as the instance, or (a duplicate) logs and destroys its own object. False for a
    // duplicate.
    bool RegisterInstance() {
        T* self = static_cast<T*>(this);
        T* current = instance_.get();
        if (current == self) return true;
        if (current && !current->IsDestroying()) {
            duplicate_ = true;
            Debug::LogWarning(TypeShortName<T>() + " instance duplication.");
            if (gameObject()) GameObject::Destroy(gameObject());
            return false;
        }
        Adopt(self);
        return true;
    }

private:
    static T* FirstAlive(GameObject* root) {
        for (T* t : root->template GetComponentsInChildren<T>(true))
            if (!t->IsDestroying()) return t;
        return nullptr;
    }
    static void Adopt(T* t) {
        instance_ = Ref<T>(t);
        if (!t->Destroyable()) {
            if (GameObject* go = t->gameObject()) {
                if (go->parent()) go->SetParent(nullptr, true);
                GameObject::DontDestroyOnLoad(go);
            }
        }
        InstanceChanged().Invoke(t);
    }

    bool duplicate_ = false;
    static inline Ref<T> instance_;
};

// A data asset that exists once (a catalogue), loaded on first use from the type's asset path
// (TypeAssetPath<T>: T::AssetPath(), else its full name with "::" as "/"):
//
//     struct Icons : Engine::SingletonAsset<Icons> {
//         static std::string AssetPath() { return "Data/Icons"; }
//         std::vector<CurrencyIcon> Currency;
//         void Serialize(Engine::FieldReader& f) { f("Currency", Currency); }
//     };
//     Icons::Instance().Currency ...
//
// T reads itself with Serialize, or with `void Load(const nlohmann::json&)`; an optional `OnLoaded()`
// runs after. A missing or broken asset logs "<T> cannot be instanced." and Instance() then gives a
// default T, so callers never hold nothing; IsLoaded() tells the two apart.
template <class T>
class SingletonAsset {
public:
    static T& Instance() {
        if (!instance_) Load();
        return *instance_;
    }
    static bool IsLoaded() { return instance_ && loaded_; }
    // Forgets the instance; the next Instance() loads it again (tests, content reloads).
    static void Unload() {
        instance_.reset();
        loaded_ = false;
    }

private:
    static void Load() {
        instance_ = std::make_unique<T>();
        loaded_ = false;
        const std::string path = TypeAssetPath<T>();
        auto json = Resources::LoadJson(path);
        if (!json) {
            Debug::LogError(TypeShortName<T>() + " cannot be instanced.");
            return;
        }
        try {
            if constexpr (detail::HasSerialize<T>) {
                ReadFields(*json, *instance_, path + ".json");
            } else if constexpr (requires(T & t, const nlohmann::json& j) { t.Load(j); }) {
                instance_->Load(*json);
            } else {
                static_assert(detail::AlwaysFalse<T>, "a SingletonAsset needs Serialize or Load(json)");
            }
            if constexpr (requires(T & t) { t.OnLoaded(); }) instance_->OnLoaded();
            loaded_ = true;
        } catch (const std::exception& e) {
            // A reader of its own met something it did not expect: keep the defaults.
            Debug::LogError(path + ".json: " + e.what());
            Debug::LogError(TypeShortName<T>() + " cannot be instanced.");
            instance_ = std::make_unique<T>();
        }
    }

    static inline std::unique_ptr<T> instance_;
    static inline bool loaded_ = false;
};

}  // namespace Engine
