#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/resources/FieldReader.h"

namespace Engine {

// Component types that scene files and prefabs may name. Each module registers its own types from a
// plain function the program calls at start-up (static libraries drop self-registering globals):
//
//     void Game::RegisterWorldComponents() {
//         Engine::ComponentRegistry::Register<WorldController>();
//         Engine::ComponentRegistry::Register<ObjectsController>();
//     }
//
// Scene files name a type by its ENGINE_COMPONENT name ("WorldController").
class ComponentRegistry {
public:
    struct Entry {
        std::string typeName;
        std::type_index type = typeid(void);
        std::function<std::unique_ptr<Component>()> create;
        // Reads (or remaps) the component's fields; empty when the type declares none.
        std::function<void(Component&, FieldReader&)> serialize;
    };

    // Registers T under its ENGINE_COMPONENT name, or under `typeName`. Registering again replaces.
    template <class T>
    static void Register(std::string_view typeName = {}) {
        static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
        static_assert(std::is_default_constructible_v<T>,
                      "a registered component needs a default constructor");
        Entry e;
        e.typeName = typeName.empty() ? std::string(T::StaticTypeName()) : std::string(typeName);
        e.type = typeid(T);
        e.create = [] { return std::make_unique<T>(); };
        if constexpr (detail::HasSerialize<T>)
            e.serialize = [](Component& c, FieldReader& r) { static_cast<T&>(c).Serialize(r); };
        Add(std::move(e));
    }

    static const Entry* Find(std::string_view typeName);
    // The entry of a live component's type.
    static const Entry* Find(const Component& component);
    static bool IsRegistered(std::string_view typeName) { return Find(typeName) != nullptr; }
    // Sorted.
    static std::vector<std::string> TypeNames();
    static void Unregister(std::string_view typeName);
    static void Clear();

    // Adds a registered component to `object` (nullptr for an unknown type). The component awakes only
    // if the object is active in its hierarchy.
    static Component* AddTo(GameObject& object, std::string_view typeName);

private:
    static void Add(Entry entry);
};

}  // namespace Engine
