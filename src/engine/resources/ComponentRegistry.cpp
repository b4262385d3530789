/*
 * Keeps the process-wide table of component types and creates components from it by name.
 * Registration writes two maps: one from name to entry, one from C++ type back to name. A lookup
 * by live component goes through the second map and then the first, so the two have to be changed
 * together. There is no locking here, so callers must not register and look up from different
 * threads at once.
 */
#include "engine/resources/ComponentRegistry.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {
struct Registry {
    std::map<std::string, ComponentRegistry::Entry, std::less<>> byName;
    std::unordered_map<std::type_index, std::string> nameOfType;
};
// Allocated once and never deleted, so the registry stays usable while other static objects are
// destroyed at exit.
Registry& R() {
    static Registry* r = new Registry();
    return *r;
}
}  // namespace

void ComponentRegistry::Add(Entry entry) {
    auto& r = R();
    auto it = r.byName.find(entry.typeName);
    if (it != r.byName.end() && it->second.type != entry.type) {
        Debug::LogWarning("ComponentRegistry: the type name '" + entry.typeName +
                          "' was registered for another type; the later registration wins");
        r.nameOfType.erase(it->second.type);
    }
    r.nameOfType[entry.type] = entry.typeName;
    // Copied first because the entry is moved in the next call and must keep its own typeName.
    std::string name = entry.typeName;
    r.byName.insert_or_assign(std::move(name), std::move(entry));
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view typeName) {
    auto& r = R();
    auto it = r.byName.find(typeName);
    return it == r.byName.end() ? nullptr : &it->second;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(const Component& component) {
    auto& r = R();
    // typeid on a polymorphic reference gives the dynamic type, so a base reference still finds
    // the derived component's entry.
    auto it = r.nameOfType.find(std::type_index(typeid(component)));
    if (it == r.nameOfType.end()) return nullptr;
    return Find(it->second);
}

std::vector<std::string> ComponentRegistry::TypeNames() {
    std::vector<std::string> out;
    for (auto& [name, e] : R().byName) out.push_back(name);
    return out;
}

void ComponentRegistry::Unregister(std::string_view typeName) {
    auto& r = R();
    auto it = r.byName.find(typeName);
    if (it == r.byName.end()) return;
    auto t = r.nameOfType.find(it->second.type);
    // A type registered as "A" and then "B" maps back to "B"; removing "A" must leave that link
    // alone.
    if (t != r.nameOfType.end() && t->second == it->first) r.nameOfType.erase(t);
    r.byName.erase(it);
}

void ComponentRegistry::Clear() {
    R().byName.clear();
    R().nameOfType.clear();
}

Component* ComponentRegistry::AddTo(GameObject& object, std::string_view typeName) {
    const Entry* e = Find(typeName);
    if (!e) return nullptr;
    return object.AttachComponent(e->create());
}

}  // namespace Engine
