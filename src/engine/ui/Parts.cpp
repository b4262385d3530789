/*
 * Sorts an object's components into per-type lists and keeps them so repeated lookups skip the
 * casts. PartsOf picks one of two stores, the cache inside a leading RectTransform or a map keyed
 * by object, and calls Fill when the component count or the last component differs from what was
 * noted. The returned reference points into that store, so a later refill changes what an earlier
 * caller still holds.
 */
#include "engine/ui/Parts.h"

#include <typeinfo>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace Engine::UI {

namespace {
struct Cached {
    std::uint64_t objectId = 0;
    size_t count = 0;
    const Component* last = nullptr;
    UiParts parts;
};

template <class T>
void Take(Component* c, std::vector<T*>& into) {
    // The cast matches subclasses of T too, and one component may enter several lists when its
    // class fits more than one.
    if (auto* t = dynamic_cast<T*>(c)) into.push_back(t);
}
void Fill(const GameObject* go, UiParts& parts);
}  // namespace

const UiParts& PartsOf(const GameObject* go) {
    static const UiParts none;
    if (!go) return none;
    const auto& comps = go->components();
    const Component* last = comps.empty() ? nullptr : comps.back().get();
    // UI objects carry their rect transform first: it holds the lookup, no map needed.
    const Component* first = comps.empty() ? nullptr : comps.front().get();
    // The exact type test makes the static_cast below valid; a subclass of RectTransform in first
    // place goes through the map instead.
    if (first && typeid(*first) == typeid(RectTransform)) {
        auto& pc = static_cast<RectTransform*>(comps.front().get())->partsCache();
        if (!pc.valid || pc.count != comps.size() || pc.last != last) {
            pc.valid = true;
            pc.count = comps.size();
            pc.last = last;
            Fill(go, pc.parts);
        }
        return pc.parts;
    }
    // Keyed by address; the instance id tells a new object at a reused address apart.
    static auto* cache = new std::unordered_map<const GameObject*, Cached>();  // outlives the scenes
    Cached& c = (*cache)[go];
    if (c.objectId == go->InstanceId() && c.count == comps.size() && c.last == last) return c.parts;
    c.objectId = go->InstanceId();
    c.count = comps.size();
    c.last = last;
    Fill(go, c.parts);
    return c.parts;
}

namespace {
void Fill(const GameObject* go, UiParts& parts) {
    // Starting from empty drops pointers to components that have since been removed.
    parts = UiParts{};
    for (const auto& owned : go->components()) {
        Component* comp = owned.get();
        if (!parts.rect)
            if (auto* rt = dynamic_cast<RectTransform*>(comp)) {
                // The first rect transform wins and skips the list checks.
                parts.rect = rt;
                continue;
            }
        Take(comp, parts.graphics);
        Take(comp, parts.canvases);
        Take(comp, parts.scalers);
        Take(comp, parts.groups);
        Take(comp, parts.masks);
        Take(comp, parts.rectMasks);
        Take(comp, parts.layoutGroups);
        Take(comp, parts.layoutElements);
        Take(comp, parts.fitters);
    }
}

}  // namespace

}  // namespace Engine::UI
