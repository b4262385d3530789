/*
 * Builds trees of game objects from scene and prefab documents. A Builder works through the
 * descriptions with its own stack, while a Scope gathers the ids of one file and the references
 * its fields ask for. References are set only after the whole file is built, as they may name
 * objects further down, and the top objects sleep until that is done. A scene can be built in
 * slices: Start, Step until it returns true, Resolve, then Activate. A prefab is built in one go,
 * and one nested in another file gets a Scope and Builder of its own.
 */
#include "engine/resources/SceneBuilder.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/FieldReader.h"
#include "engine/resources/Resources.h"

namespace Engine::detail {

namespace {

using json = nlohmann::json;

// Deeper trees are cut: the engine walks hierarchies recursively.
constexpr int kMaxDepth = 64;
// Prefabs inside prefabs inside ...
constexpr size_t kMaxPrefabNesting = 16;

void Warn(const std::string& text) {
    Debug::LogWarning(text);
}

std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

// Gives "a.json: object 'Root/Arm'", the opening that most messages about an object share.
std::string ObjectContext(const std::string& file, const std::string& path) {
    return file + ": object " + Quote(path);
}

// The ids, references and messages of one file (a scene, or one prefab's contents).
class Scope final : public ReferenceSink {
public:
    explicit Scope(std::string file) : file(std::move(file)) {}

    void Defer(const json& desc, std::string where, std::function<std::string(GameObject*)> assign,
               const void* key) override {
        // Keep only the keys that matter (a description may be any JSON).
        json kept = json::object();
        // Lookup accepts only texts, so a list or object is kept as an empty one, just enough to
        // describe its type in the warning. The copy also frees the pending entry from the
        // document it came from.
        for (const char* k : {"ref", "path"})
            if (auto it = desc.find(k); it != desc.end())
                kept[k] = it->is_array() ? json::array() : it->is_object() ? json::object() : *it;
        pending.push_back({std::move(kept), std::move(where), std::move(assign), key});
        // References without a key are resolved like the others, but Forget cannot withdraw them.
        if (key) keys.insert(key);
    }

    // Withdraws what is still pending for one field, so Resolve will not write over a value the
    // field has been given since. The key set spares the scan of the list when the field has
    // nothing pending.
    void Forget(const void* key) override {
        if (!key || !keys.erase(key)) return;
        std::erase_if(pending, [key](const Pending& p) { return p.key == key; });
    }

    void AddId(const std::string& id, GameObject* go, const std::string& context) {
        // Lookup splits a reference at its first '/', so an id containing one could never be
        // found.
        if (id.empty() || id.find('/') != std::string::npos) {
            Warn(context + ": the id " + Quote(id) + " may not be empty or contain '/'");
            return;
        }
        auto [it, added] = ids.try_emplace(id, go);
        if (!added) {
            // An entry whose object is gone does not block the id; the new object takes it over.
            if (it->second) {
                Warn(context + ": the id " + Quote(id) + " is already used by object " +
                     Quote(it->second->name) + " (the first one keeps it)");
            } else {
                it->second = Ref<GameObject>(go);
            }
        }
    }

    // Finds the object a description names, or warns and returns null. When both keys are present,
    // "ref" decides and "path" is not looked at.
    GameObject* Lookup(const json& desc, const std::string& where) const {
        if (auto it = desc.find("ref"); it != desc.end()) {
            if (!it->is_string()) {
                Warn(where + ": \"ref\" must be a text (an id, or an id/child path), got " + Describe(*it));
                return nullptr;
            }
            const std::string& ref = it->get_ref<const std::string&>();
            // For "door/handle" the id is "door" and the child path "handle". Without a slash,
            // substr takes the whole text as the id.
            size_t slash = ref.find('/');
            std::string id = ref.substr(0, slash);
            auto found = ids.find(id);
            GameObject* go = found == ids.end() ? nullptr : found->second.get();
            if (!go) {
                Warn(where + ": no object with id " + Quote(id));
                return nullptr;
            }
            if (slash == std::string::npos) return go;
            std::string rest = ref.substr(slash + 1);
            GameObject* below = go->Find(rest);
            if (!below) Warn(where + ": object " + Quote(id) + " has no child " + Quote(rest));
            return below;
        }
        auto it = desc.find("path");
        if (it == desc.end() || !it->is_string()) {
            Warn(where + ": \"path\" must be a text, got " +
                 (it == desc.end() ? std::string("nothing") : Describe(*it)));
            return nullptr;
        }
        const std::string& path = it->get_ref<const std::string&>();
        GameObject* go = nullptr;
        // In a prefab the empty path means the root itself. A scene has no single root, so there
        // an empty path finds nothing.
        if (root) {
            go = path.empty() ? root.get() : (root ? root->Find(path) : nullptr);
        } else if (scene && !path.empty()) {
            go = scene->Find(path);
        }
        if (!go) Warn(where + ": no object at path " + Quote(path));
        return go;
    }

    // Sets the collected references, once the objects they may name exist. One that cannot be
    // found or assigned gives a warning, and the rest still go through.
    void Resolve() {
        // The list is moved out first, so an assign that defers something new does not change the
        // list being walked; the new entry waits for the next Resolve.
        auto list = std::move(pending);
        pending.clear();
        keys.clear();
        for (auto& p : list) {
            GameObject* go = Lookup(p.desc, p.where);
            if (!go) continue;
            std::string problem = p.assign(go);
            if (!problem.empty()) Warn(p.where + ": " + problem);
        }
    }

    struct Pending {
        json desc;
        std::string where;
        // Sets the field and returns the problem as text, empty when it worked.
        std::function<std::string(GameObject*)> assign;
        const void* key = nullptr;
    };
    std::string file;
    Scene* scene = nullptr;  // scene files: paths start at its roots
    Ref<GameObject> root;    // prefabs: paths start below their root
    // Ids hold for this file only; each nested prefab has a Scope of its own, so two instances can
    // use the same ids without clashing.
    std::unordered_map<std::string, Ref<GameObject>> ids;
    std::vector<Pending> pending;
    std::unordered_set<const void*> keys;  // fields with pending references
};

bool IsPrefabDocument(const json& doc, const std::string& file) {
    // A top-level "objects" key marks a scene, so such a document is turned down here.
    if (!doc.is_object() || doc.contains("objects")) {
        Debug::LogError(file +
                        ": a prefab is one object at the top level ({\"name\": .., \"components\": [..]})");
        return false;
    }
    return true;
}

// Builds the object trees of one file into a target scene, depth first in file order.
class Builder {
public:
    // Scope and scene are held by reference and must outlive the builder. prefabStack names the
    // prefabs now being built, outermost first.
    Builder(Scope& scope, Scene& target, std::vector<std::string> prefabStack)
        : scope_(scope), target_(target), prefabStack_(std::move(prefabStack)) {}

    struct Top {
        Ref<GameObject> object;
        bool active = true;  // what the file asks; the object itself stays inactive until woken
    };

    // An object whose result is one of this build's tops (a root of the scene, or the prefab's root).
    void PushTop(const json& desc, GameObject* parent, int depth = 0) {
        // The parent path is left empty even when there is a parent, so paths in messages start at
        // the top object of this file.
        stack_.push_back({&desc, parent, "", depth, true});
    }
    void PushChildren(const json& list, GameObject* parent, const std::string& parentPath, int depth,
                      const std::string& context) {
        if (list.is_null()) return;
        if (!list.is_array()) {
            Warn(context + ": \"children\" must be a list, got " + Describe(list));
            return;
        }
        // Pushed back to front because the stack gives back the last entry first: for [a, b], a
        // and everything below it is built before b.
        for (size_t i = list.size(); i-- > 0;) stack_.push_back({&list[i], parent, parentPath, depth, false});
    }

    // Builds up to budget descriptions and returns true when none are left. A skipped description
    // counts as one, and so does a prefab instance, however many objects the prefab holds.
    bool Step(size_t budget) {
        while (budget > 0 && !stack_.empty()) {
            // Taken by value, since BuildOne may push children and make the vector move its
            // entries.
            Task t = stack_.back();
            stack_.pop_back();
            BuildOne(t);
            ++built_;
            --budget;
        }
        return stack_.empty();
    }
    void RunAll() {
        while (!Step(1024)) {
        }
    }
    size_t built() const { return built_; }
    const std::vector<Top>& tops() const { return tops_; }

private:
    struct Task {
        // Points into the document, which has to stay unchanged until the stack is empty.
        const json* desc;
        GameObject* parent;
        std::string parentPath;
        int depth;
        bool top;
    };

    // Join("", "Root") gives "Root"; Join("Root", "Arm") gives "Root/Arm".
    static std::string Join(const std::string& parentPath, const std::string& name) {
        return parentPath.empty() ? name : parentPath + "/" + name;
    }

    GameObject* Create(const std::string& name, const Task& t) {
        GameObject* go =
            t.parent ? GameObject::Create(name, t.parent) : GameObject::CreateInScene(name, target_);
        // Tops sleep until the whole file is built; everything below them sleeps with them.
        if (t.top) go->SetActive(false);
        return go;
    }

    // Called once the components are in place. A top only has its wish noted for later; an object
    // below can be set at once, as its sleeping top keeps it from waking.
    void Place(GameObject* go, const Task& t, bool active) {
        if (t.top)
            tops_.push_back({Ref<GameObject>(go), active});
        else
            go->SetActive(active);
    }

    static bool ReadBool(const json& desc, const char* key, bool fallback, const std::string& context) {
        auto it = desc.find(key);
        if (it == desc.end()) return fallback;
        if (!it->is_boolean()) {
            Warn(context + ": \"" + key + "\" must be true or false, got " + Describe(*it));
            return fallback;
        }
        return it->get<bool>();
    }

    static void ApplyTransform(GameObject* go, const json& desc, const std::string& context) {
        auto it = desc.find("transform");
        if (it == desc.end()) return;
        if (!it->is_object()) {
            Warn(context +
                 ": \"transform\" must be an object {\"position\": .., \"rotation\": .., \"scale\": ..}, "
                 "got " +
                 Describe(*it));
            return;
        }
        Transform& tr = go->transform();
        // The locals start from the object's current values, which for an instance or override are
        // those the prefab gave it.
        Vector3 position = tr.localPosition();
        Quaternion rotation = tr.localRotation();
        Vector3 scale = tr.localScale();
        FieldReader r(*it, context + ", transform");
        r("position", position)("rotation", rotation)("scale", scale);
        r.ReportUnknownFields();
        tr.SetLocalPosition(position);
        tr.SetLocalRotation(rotation);
        tr.SetLocalScale(scale);
    }

    // Reads one component's settings. References among its fields go to the given scope and are
    // resolved with that file's ids.
    static void ReadComponent(Component& c, const ComponentRegistry::Entry& entry, const json& desc,
                              const std::string& context, Scope& scope) {
        if (auto e = desc.find("enabled"); e != desc.end()) {
            if (e->is_boolean())
                c.SetEnabled(e->get<bool>());
            else
                Warn(context + ": \"enabled\" must be true or false, got " + Describe(*e));
        }
        auto f = desc.find("fields");
        if (f == desc.end()) return;
        FieldReader reader(*f, context, &scope);
        try {
            if (entry.serialize) entry.serialize(c, reader);
        } catch (const std::exception& e) {
            // A Serialize with a format of its own (Raw) may throw; the file still loads.
            Warn(context + ": reading the fields failed: " + e.what());
            // Skips the check for unknown fields, as the reader may not have got as far as all of
            // them.
            return;
        }
        reader.ReportUnknownFields();
    }

    // Only warns about keys outside the known list; reading goes on. desc must be a JSON object,
    // because key() throws for other types, and the callers test for that first.
    static void CheckKeys(const json& desc, std::initializer_list<const char*> known,
                          const std::string& context) {
        for (auto it = desc.begin(); it != desc.end(); ++it) {
            if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
                Warn(context + ": unknown key " + Quote(it.key()));
        }
    }

    // Adds components; with `merge`, fields of a type the object already carries go to that component.
    void AddComponents(GameObject* go, const json& list, const std::string& file, const std::string& path,
                       Scope& scope, bool merge) {
        const std::string objContext = ObjectContext(file, path);
        if (list.is_null()) return;
        if (!list.is_array()) {
            Warn(objContext + ": \"components\" must be a list, got " + Describe(list));
            return;
        }
        // Each bad entry is skipped on its own, so the others still take effect.
        for (const json& desc : list) {
            if (!desc.is_object()) {
                Warn(objContext + ": a component must be an object {\"type\": ..}, got " + Describe(desc));
                continue;
            }
            auto type = desc.find("type");
            if (type == desc.end() || !type->is_string()) {
                Warn(objContext + ": a component without a \"type\" text is skipped");
                continue;
            }
            const std::string& typeName = type->get_ref<const std::string&>();
            const std::string context = objContext + ", component " + Quote(typeName);
            CheckKeys(desc, {"type", "enabled", "fields"}, context);
            const ComponentRegistry::Entry* entry = ComponentRegistry::Find(typeName);
            if (!entry) {
                Warn(objContext + ": unknown component type " + Quote(typeName));
                continue;
            }
            Component* target = nullptr;
            if (merge) {
                for (auto& c : go->components()) {
                    const Component& existing = *c;
                    // Compares the exact runtime type, so a component derived from the wanted type
                    // does not match. The first match is used.
                    if (!existing.IsDestroying() && std::type_index(typeid(existing)) == entry->type) {
                        target = c.get();
                        break;
                    }
                }
            }
            // Without merge, each entry adds a component, even of a type already there. With
            // merge, one is added only when no match was found, and a second entry of that type
            // then goes to the same component.
            if (!target) target = go->AttachComponent(entry->create());
            ReadComponent(*target, *entry, desc, context, scope);
        }
    }

    // Builds one object and queues its children. A malformed name, id or component costs a warning
    // but not the object.
    void BuildOne(const Task& t) {
        const json& desc = *t.desc;
        // Until the name is known, messages can only point to the parent; context below names the
        // object itself.
        const std::string where =
            t.parentPath.empty() ? scope_.file : ObjectContext(scope_.file, t.parentPath);
        if (!desc.is_object()) {
            Warn(where + ": an object must be {..}, got " + Describe(desc));
            return;
        }
        // The top is at depth 0, so depths 0 to 63 are built. The children of a skipped object are
        // never queued, which drops the whole branch.
        if (t.depth >= kMaxDepth) {
            Warn(where + ": objects nested deeper than " + std::to_string(kMaxDepth) + " levels are skipped");
            return;
        }
        if (desc.contains("prefab")) {
            BuildInstance(t);
            return;
        }
        std::string name = "GameObject";
        if (auto n = desc.find("name"); n != desc.end()) {
            if (n->is_string())
                name = n->get<std::string>();
            else
                Warn(where + ": \"name\" must be a text, got " + Describe(*n));
        }
        const std::string path = Join(t.parentPath, name);
        const std::string context = ObjectContext(scope_.file, path);
        CheckKeys(desc, {"id", "name", "active", "transform", "components", "children"}, context);

        GameObject* go = Create(name, t);
        // Fields that name this id may be read earlier or later, since references wait for
        // Resolve.
        if (auto id = desc.find("id"); id != desc.end()) {
            if (id->is_string())
                scope_.AddId(id->get<std::string>(), go, context);
            else
                Warn(context + ": \"id\" must be a text, got " + Describe(*id));
        }
        ApplyTransform(go, desc, context);
        if (auto c = desc.find("components"); c != desc.end())
            AddComponents(go, *c, scope_.file, path, scope_, false);
        Place(go, t, ReadBool(desc, "active", true, context));
        // Queued last, so an object has its transform and components before its first child is
        // built.
        if (auto c = desc.find("children"); c != desc.end()) PushChildren(*c, go, path, t.depth + 1, context);
    }

    // Builds a prefab as a closed unit with its own references set, then applies what the instance
    // says about it. On failure the instance is skipped along with its children.
    void BuildInstance(const Task& t) {
        const json& desc = *t.desc;
        const std::string where =
            t.parentPath.empty() ? scope_.file : ObjectContext(scope_.file, t.parentPath);
        // The key must exist, as a const lookup may not add it; BuildOne has tested for it.
        const json& prefab = desc["prefab"];
        if (!prefab.is_string()) {
            Warn(where + ": \"prefab\" must be an asset path, got " + Describe(prefab));
            return;
        }
        const std::string prefabPath = prefab.get<std::string>();
        // If A holds B and B holds A, the stack is [A, B] when A turns up again, and the loop ends
        // there.
        if (std::find(prefabStack_.begin(), prefabStack_.end(), prefabPath) != prefabStack_.end()) {
            Debug::LogError(where + ": prefab " + Quote(prefabPath) +
                            " includes itself; the instance is skipped");
            return;
        }
        // Each nested prefab is a real recursion through RunAll, so this also limits the call
        // stack. In a scene the stack starts empty: 16 levels are built and the 17th is skipped.
        if (prefabStack_.size() >= kMaxPrefabNesting) {
            Debug::LogError(where + ": prefabs nested deeper than " + std::to_string(kMaxPrefabNesting) +
                            " levels; " + Quote(prefabPath) + " is skipped");
            return;
        }
        const json* doc = CachedJson(prefabPath);
        if (!doc || !IsPrefabDocument(*doc, prefabPath + ".json")) {
            Warn(where + ": the instance of prefab " + Quote(prefabPath) + " is skipped");
            return;
        }

        // The prefab's own objects, ids and references.
        Scope inner(prefabPath + ".json");
        // Each instance extends its own copy, so the same prefab may appear side by side without
        // counting as including itself.
        std::vector<std::string> stack = prefabStack_;
        stack.push_back(prefabPath);
        Builder b(inner, target_, std::move(stack));
        // The depth is carried on, so the limit on nesting holds across files. The prefab's top
        // goes straight below the instance's parent, with no object in between.
        b.PushTop(*doc, t.parent, t.depth);
        b.RunAll();
        // No top comes out when the prefab's own top was skipped, for example because it is an
        // instance of a prefab that failed to load.
        if (b.tops().empty() || !b.tops().front().object) {
            Warn(where + ": the instance of prefab " + Quote(prefabPath) + " is skipped");
            return;
        }
        GameObject* root = b.tops().front().object.get();
        inner.root = Ref<GameObject>(root);
        // Resolved before the instance renames the root or adds children, so the prefab's paths
        // are looked up in the tree as its own file describes it.
        inner.Resolve();
        bool active = b.tops().front().active;

        // The instance's own settings, in this file's terms.
        std::string name = root->name;
        if (auto n = desc.find("name"); n != desc.end()) {
            if (n->is_string())
                name = n->get<std::string>();
            else
                Warn(where + ": \"name\" must be a text, got " + Describe(*n));
        }
        root->name = name;
        const std::string path = Join(t.parentPath, name);
        const std::string context = ObjectContext(scope_.file, path);
        CheckKeys(desc,
                  {"prefab", "id", "name", "active", "transform", "overrides", "components", "children"},
                  context);
        // Goes into the outer scope, so the surrounding file can name the instance. Objects inside
        // the prefab are reached through it, as "id/child path".
        if (auto id = desc.find("id"); id != desc.end()) {
            if (id->is_string())
                scope_.AddId(id->get<std::string>(), root, context);
            else
                Warn(context + ": \"id\" must be a text, got " + Describe(*id));
        }
        ApplyTransform(root, desc, context);
        // Without a key of its own, the instance keeps what the prefab asks for.
        active = ReadBool(desc, "active", active, context);
        // Applied before the instance's own components and children are added, so overrides meet
        // only what the prefab built.
        if (auto o = desc.find("overrides"); o != desc.end()) ApplyOverrides(root, *o, path, context);
        if (auto c = desc.find("components"); c != desc.end())
            AddComponents(root, *c, scope_.file, path, scope_, false);
        // The inner builder left the root asleep. Here it is either noted as a top of this build
        // too, or set active below a top that still sleeps.
        Place(root, t, active);
        if (auto c = desc.find("children"); c != desc.end())
            PushChildren(*c, root, path, t.depth + 1, context);
    }

    // Changes single objects of a finished prefab, in list order. References in an override belong
    // to the surrounding file and are resolved with that file's ids.
    void ApplyOverrides(GameObject* root, const json& list, const std::string& rootPath,
                        const std::string& context) {
        if (!list.is_array()) {
            Warn(context + ": \"overrides\" must be a list, got " + Describe(list));
            return;
        }
        for (const json& o : list) {
            if (!o.is_object()) {
                Warn(context + ": an override must be an object {\"path\": ..}, got " + Describe(o));
                continue;
            }
            std::string sub;
            if (auto p = o.find("path"); p != o.end()) {
                if (!p->is_string()) {
                    Warn(context + ": an override's \"path\" must be a text, got " + Describe(*p));
                    continue;
                }
                sub = p->get<std::string>();
            }
            // A missing or empty path means the root of the instance.
            GameObject* go = sub.empty() ? root : root->Find(sub);
            if (!go) {
                Warn(context + ": override: the prefab has no object " + Quote(sub));
                continue;
            }
            const std::string path = sub.empty() ? rootPath : rootPath + "/" + sub;
            const std::string octx = ObjectContext(scope_.file, path);
            CheckKeys(o, {"path", "name", "active", "transform", "components"}, octx + ", override");
            if (auto n = o.find("name"); n != o.end()) {
                if (n->is_string())
                    go->name = n->get<std::string>();
                else
                    Warn(octx + ": \"name\" must be a text, got " + Describe(*n));
            }
            ApplyTransform(go, o, octx);
            if (auto a = o.find("active"); a != o.end()) {
                if (!a->is_boolean())
                    Warn(octx + ": \"active\" must be true or false, got " + Describe(*a));
                else if (go != root)
                    go->SetActive(a->get<bool>());
                else
                    Warn(octx + ": set the root's \"active\" on the instance itself");
            }
            if (auto c = o.find("components"); c != o.end())
                AddComponents(go, *c, scope_.file, path, scope_, true);
        }
    }

    Scope& scope_;
    Scene& target_;
    std::vector<std::string> prefabStack_;
    // Descriptions still to build; the last one is next.
    std::vector<Task> stack_;
    std::vector<Top> tops_;
    size_t built_ = 0;
};

// Counts the descriptions a build may go through, so built() can be compared with it. It follows
// the builder's walk: malformed entries count and the depth limit is the same. A root with two
// children gives 3. The contents of prefabs are not counted, and the children of a skipped
// instance are, so built() may end below the total.
size_t CountObjects(const json& objects) {
    size_t count = 0;
    std::vector<std::pair<const json*, int>> stack;
    if (objects.is_array())
        for (const json& o : objects) stack.push_back({&o, 0});
    while (!stack.empty()) {
        auto [o, depth] = stack.back();
        stack.pop_back();
        ++count;
        if (!o->is_object() || depth >= kMaxDepth) continue;
        auto c = o->find("children");
        if (c != o->end() && c->is_array())
            for (const json& child : *c) stack.push_back({&child, depth + 1});
    }
    return count;
}

// Gives the tops the state their file asked for, in build order. Each is checked just before its
// turn, since waking one object may destroy another.
void Wake(const std::vector<Builder::Top>& tops) {
    for (const auto& top : tops)
        if (GameObject* go = top.object.get(); go && !go->IsDestroying()) go->SetActive(top.active);
}

}  // namespace

// Keeps everything a scene build needs between calls. The order of the members matters: the
// builder binds to the scope and the scene, so both must be set up before it, and the queued
// pointers lead into document, which must not change during the build.
class SceneBuildImpl {
public:
    SceneBuildImpl(const std::string& sceneName, const std::string& file, json doc)
        : document(std::move(doc)),
          scene(std::make_unique<Scene>(sceneName)),
          scope(file),
          builder(scope, *scene, {}) {
        scope.scene = scene.get();
        scene->updatesEnabled = false;
        const json& objects = document["objects"];
        total = CountObjects(objects);
        // Stored in reverse so that taking from the back starts the roots in file order.
        for (size_t i = objects.size(); i-- > 0;) order.push_back(&objects[i]);
    }

    json document;
    std::unique_ptr<Scene> scene;
    Scope scope;
    Builder builder;
    std::vector<const json*> order;  // roots still to start, last first
    size_t total = 0;
};

SceneBuild::SceneBuild(std::unique_ptr<SceneBuildImpl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the full SceneBuildImpl type.
SceneBuild::~SceneBuild() = default;

// Returns null, with an error logged, when the document has no "objects" list. Other unknown keys
// only give a warning.
std::unique_ptr<SceneBuild> SceneBuild::Start(const std::string& sceneName, const std::string& file,
                                              nlohmann::json document) {
    if (!document.is_object()) {
        Debug::LogError(file + ": a scene is an object {\"objects\": [..]}, got " + Describe(document));
        return nullptr;
    }
    auto objects = document.find("objects");
    if (objects == document.end() || !objects->is_array()) {
        Debug::LogError(file + ": a scene needs an \"objects\" list at the top level");
        return nullptr;
    }
    for (auto it = document.begin(); it != document.end(); ++it)
        if (it.key() != "objects") Warn(file + ": unknown key " + Quote(it.key()));
    return std::unique_ptr<SceneBuild>(
        new SceneBuild(std::make_unique<SceneBuildImpl>(sceneName, file, std::move(document))));
}

// Builds up to budget descriptions and returns true once the whole scene is built. With two
// childless roots and a budget of 1, the first call builds one and returns false, the second
// builds the other and returns true.
bool SceneBuild::Step(size_t budget) {
    auto& d = *impl_;
    // A budget of 0 would build nothing, and a caller looping until true would never finish.
    budget = std::max<size_t>(budget, 1);
    while (budget > 0) {
        size_t before = d.builder.built();
        bool idle = d.builder.Step(budget);
        // The budget is unsigned; min keeps it from wrapping around.
        budget -= std::min(budget, d.builder.built() - before);
        if (!idle) return false;
        if (d.order.empty()) return true;
        // The next root is queued only when the tree before it is complete.
        d.builder.PushTop(*d.order.back(), nullptr);
        d.order.pop_back();
    }
    return false;
}

size_t SceneBuild::total() const {
    return impl_->total;
}
size_t SceneBuild::built() const {
    return impl_->builder.built();
}
// Belongs after Step has returned true and before Activate, which takes away the scene that path
// references are looked up in.
void SceneBuild::Resolve() {
    impl_->scope.Resolve();
}

// Hands the scene over and works once; a second call finds no scene and returns. The tops are
// copied into the callback, so this build may be destroyed before they are woken.
void SceneBuild::Activate() {
    std::unique_ptr<Scene> scene = std::move(impl_->scene);
    impl_->scope.scene = nullptr;
    if (!scene) return;
    // Mid-frame, the scene swap waits for the end of the frame; the objects wake right after it.
    SceneManager::ReplaceActiveScene(std::move(scene), [tops = impl_->builder.tops()] { Wake(tops); });
}

// Builds, resolves, then wakes, in that order, so objects find their references set when they
// wake. Returns null if the prefab's top could not be built.
GameObject* InstantiatePrefabAsset(const std::string& path, GameObject* parent) {
    const json* doc = CachedJson(path);
    if (!doc) return nullptr;
    const std::string file = path + ".json";
    if (!IsPrefabDocument(*doc, file)) return nullptr;
    // The parent's scene comes first, so the new objects do not end up in a different scene from
    // their parent.
    Scene& target = parent && parent->scene() ? *parent->scene() : SceneManager::ActiveScene();
    Scope scope(file);
    // The stack starts with this prefab, so an instance of itself is caught at the first level.
    Builder b(scope, target, {path});
    b.PushTop(*doc, parent);
    b.RunAll();
    if (b.tops().empty() || !b.tops().front().object) return nullptr;
    GameObject* root = b.tops().front().object.get();
    // Has to be set before Resolve, as Lookup starts the prefab's paths from it.
    scope.root = Ref<GameObject>(root);
    scope.Resolve();
    Wake(b.tops());
    return root;
}

}  // namespace Engine::detail
