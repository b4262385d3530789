/*
 * Turns live objects into scene JSON in two passes. Constructing a Writer first records the path
 * of each object in the written trees and gives an id to those that a lookup by path would miss;
 * Object then writes the trees recursively, leaving out default values. The index has to be
 * complete before writing starts, because a component may refer to an object that comes later in
 * the output.
 */
#include "engine/resources/SceneWriter.h"

#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/FieldReader.h"

namespace Engine {

namespace {

using json = nlohmann::json;

// Depth counts from 0 at a root, so levels 0 to 63 are written. Index and Object apply the same
// limit; otherwise a reference could name an object that is not in the output.
constexpr int kMaxDepth = 64;

class Writer {
public:
    // `roots`: the written trees. For a prefab, paths are below its single root. `find` looks a path up
    // as the loader will.
    Writer(std::vector<const GameObject*> roots, bool prefab,
           const std::function<const GameObject*(const std::string&)>& find)
        : roots_(std::move(roots)), prefab_(prefab) {
        for (const GameObject* r : roots_) Index(r, prefab_ ? "" : r->name, 0);
        // Where the path finds another object (same names), the object gets an id.
        for (const GameObject* go : order_)
            if (find(paths_[go]) != go) ids_[go] = "id" + std::to_string(ids_.size() + 1);
    }

    // `path` serves only the warning texts. For a prefab it starts with the root's name, unlike
    // the entries in paths_, which references use.
    json Object(const GameObject* go, const std::string& path, int depth) {
        json o = json::object();
        if (auto id = ids_.find(go); id != ids_.end()) o["id"] = id->second;
        o["name"] = go->name;
        if (!go->activeSelf()) o["active"] = false;
        json t = json::object();
        const Transform& tr = go->transform();
        // The FieldReader is used for output here: each call adds a key to `t`. Its naming
        // callback is empty because transform values hold no object references.
        FieldReader tw(t, {});
        Vector3 p = tr.localPosition(), s = tr.localScale();
        Quaternion q = tr.localRotation();
        if (p != Vector3(0)) tw("position", p);
        // A unit quaternion with w of 1 or -1 is no rotation, hence the inner abs; the tolerance
        // absorbs rounding. A turn of 1 degree has w of about 0.99996, which differs by 0.00004
        // and is written.
        if (std::abs(std::abs(q.w) - 1.0f) > 1e-7f) tw("rotation", q);
        if (s != Vector3(1)) tw("scale", s);
        if (!t.empty()) o["transform"] = std::move(t);

        json comps = json::array();
        for (const auto& c : go->components()) {
            if (c->IsDestroying()) continue;
            const ComponentRegistry::Entry* entry = ComponentRegistry::Find(*c);
            if (!entry) {
                Debug::LogWarning("SceneWriter: object '" + path + "': component type '" + c->TypeName() +
                                  "' is not registered; it is left out");
                continue;
            }
            json cj = json::object();
            cj["type"] = entry->typeName;
            if (!c->enabled()) cj["enabled"] = false;
            // A type registered without a serialize function is still written, with its type and
            // enabled state only.
            if (entry->serialize) {
                json fields = json::object();
                FieldReader w(fields, [this](const GameObject* target) { return Name(target); });
                entry->serialize(*c, w);
                if (!fields.empty()) cj["fields"] = std::move(fields);
            }
            comps.push_back(std::move(cj));
        }
        if (!comps.empty()) o["components"] = std::move(comps);

        json kids = json::array();
        if (depth + 1 < kMaxDepth) {
            for (const GameObject* child : go->children())
                if (!child->IsDestroying())
                    kids.push_back(Object(child, path + "/" + child->name, depth + 1));
        }
        if (!kids.empty()) o["children"] = std::move(kids);
        return o;
    }

    const std::vector<const GameObject*>& roots() const { return roots_; }

private:
    // Visits parents before children. An empty path adds no slash, so a prefab's child is "Lamp",
    // while in a scene it is "Root/Lamp".
    void Index(const GameObject* go, const std::string& path, int depth) {
        if (go->IsDestroying() || depth >= kMaxDepth) return;
        order_.push_back(go);
        paths_[go] = path;
        for (const GameObject* child : go->children())
            Index(child, path.empty() ? child->name : path + "/" + child->name, depth + 1);
    }

    // The id is tried first, because the path of an object with an id leads elsewhere. In a
    // prefab, a reference to the root itself becomes {"path": ""}.
    json Name(const GameObject* target) const {
        if (auto id = ids_.find(target); id != ids_.end()) return json{{"ref", id->second}};
        auto p = paths_.find(target);
        if (p == paths_.end()) {
            Debug::LogWarning("SceneWriter: a reference to '" + target->name +
                              "', which is not among the written objects, is written as null");
            return nullptr;
        }
        return json{{"path", p->second}};
    }

    std::vector<const GameObject*> roots_;
    bool prefab_;
    // Keeps the visiting order, which the unordered maps do not, so the same tree gets the same id
    // numbers each time.
    std::vector<const GameObject*> order_;
    std::unordered_map<const GameObject*, std::string> paths_;
    // Holds only the objects that need an id. If two siblings share the path "Root/Lamp" and the
    // lookup returns the first, the second gets "id1".
    std::unordered_map<const GameObject*, std::string> ids_;
};

}  // namespace

json SceneWriter::WriteScene(const Scene& scene) {
    std::vector<const GameObject*> roots;
    for (GameObject* r : scene.GetRootGameObjects())
        if (!r->IsDestroying()) roots.push_back(r);
    // An empty path finds nothing in a scene, so a root with an empty name gets an id.
    Writer w(roots, false, [&scene](const std::string& path) -> const GameObject* {
        return path.empty() ? nullptr : scene.Find(path);
    });
    json objects = json::array();
    for (const GameObject* r : w.roots()) objects.push_back(w.Object(r, r->name, 0));
    return json{{"objects", std::move(objects)}};
}

json SceneWriter::WritePrefab(const GameObject& root) {
    // The empty path stands for the prefab's root, matching how Index records it, so the root
    // needs no id.
    Writer w({&root}, true, [&root](const std::string& path) -> const GameObject* {
        return path.empty() ? &root : root.Find(path);
    });
    return w.Object(&root, root.name, 0);
}

}  // namespace Engine
