/*
 * Splits scenes that spell out their prefab instances in full into scene files with short instance
 * entries and one body per prefab. SplitPrefabs passes each scene's roots to Splitter::Emit, which
 * copies plain objects and hands marked ones to Instance. The first instance met of a prefab is
 * remembered as its model, and Diff turns the differences between an instance and that model into
 * overrides. Finish then writes the prefab bodies from the models, so it has to run after the
 * scenes. References are kept as scene paths while comparing and are made relative to a file's
 * root when written.
 */
#include "prefab_split.h"

#include <functional>
#include <set>

namespace StoreScenes {
namespace {

// Working keys set on nodes by MarkPrefab and AddedToInstance. Emit leaves them out of what it
// writes.
const char* const Mark = "$prefab";
const char* const Own = "$own";

// The children of an instance's root that are its own (AddedToInstance), not the prefab's.
bool IsOwn(const J& child) {
    return child.value(Own, false);
}

// A root has an empty parent path, so its path is its bare name without a leading slash.
std::string Join(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

// Exactly one key, "path", holding a string. An object with further keys is not a reference, but
// EachRef still looks inside it.
bool IsRef(const J& v) {
    return v.is_object() && v.size() == 1 && v.contains("path") && v["path"].is_string();
}

// Calls `fn` on every reference inside a field value; fn returns false to give up on the value.
bool EachRef(J& value, const std::function<bool(std::string&)>& fn) {
    // `fn` gets the string itself and may change it in place. When it gives up, earlier references
    // in the value may already be changed, so callers that need the original must pass a copy.
    if (IsRef(value)) return fn(value["path"].get_ref<std::string&>());
    if (value.is_array() || value.is_object())
        for (auto& v : value)
            if (!EachRef(v, fn)) return false;
    return true;
}

// A field value with its references below `from` rewritten below `to`; false when one points outside.
bool Rebase(J& value, const std::string& from, const std::string& to) {
    // From "Shop/Door" to "": "Shop/Door" becomes "", "Shop/Door/Knob" becomes "Knob", and
    // "Shop/Doorbell" is outside, because the prefix is tested with its slash.
    return EachRef(value, [&](std::string& p) {
        std::string rest;
        if (p == from)
            rest = "";
        else if (from.empty())
            rest = p;
        else if (p.rfind(from + "/", 0) == 0)
            rest = p.substr(from.size() + 1);
        else
            return false;
        p = to.empty() ? rest : rest.empty() ? to : to + "/" + rest;
        return true;
    });
}

// Rewrites references from scene paths into the terms of a file whose root object sits at `fileRoot`
// ("" for the scene itself). References that leave the file stay as they are: only instances' overrides
// hold them, and those are resolved in the enclosing file.
J InFile(J value, const std::string& fileRoot) {
    if (fileRoot.empty()) return value;
    // Rebase may rewrite some references before it meets one outside, so it works on a copy. A
    // value with one outside reference is returned wholly unchanged.
    J copy = value;
    return Rebase(copy, fileRoot, "") ? copy : value;
}

// Lets a missing transform key compare equal to one that spells out the default.
J DefaultTransform(const std::string& key) {
    return key == "scale" ? J::array({1, 1, 1}) : J::array({0, 0, 0});
}

// The model of a prefab. The node still has the instance's own children and outward references;
// PrefabBody takes them out when needed. The path is required to compare references between
// instances.
struct Canonical {
    J node;            // the first instance, in full
    std::string path;  // where it sits in its scene
};

// Holds the models and the first error for one split. Call Emit for the scene roots first, then
// Finish once.
class Splitter {
public:
    explicit Splitter(SplitFiles& out) : out_(out) {}
    // Empty means success. Emit carries on after a failure, so check this after Finish.
    std::string error;

    // `node` at scene path `path`, written into a file whose root sits at `fileRoot`.
    J Emit(const J& node, const std::string& path, const std::string& fileRoot, bool prefabBody) {
        // `prefabBody` is true just for the root of a prefab file, which is marked too and would
        // otherwise be written as an instance of itself. Children get false, so nested prefabs
        // become instances.
        if (node.contains(Mark) && !prefabBody) return Instance(node, path, fileRoot);
        J o = J::object();
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (it.key() == Mark || it.key() == Own || it.key() == "children") continue;
            if (it.key() == "components") {
                J comps = J::array();
                for (const J& c : *it) {
                    J copy = c;
                    if (copy.contains("fields"))
                        for (auto& [k, v] : copy["fields"].items()) v = InFile(v, fileRoot);
                    comps.push_back(std::move(copy));
                }
                o["components"] = std::move(comps);
                continue;
            }
            o[it.key()] = *it;
        }
        if (node.contains("children")) {
            J kids = J::array();
            for (const J& c : node["children"]) kids.push_back(Emit(c, Join(path, c.value("name", "")), fileRoot, false));
            o["children"] = std::move(kids);
        }
        return o;
    }

    void Finish() {
        // Bodies may hold instances of other prefabs, which add to the list while it is written.
        std::set<std::string> written;
        // Repeats until a pass writes nothing new. If the body of A holds a B that no scene
        // emitted directly, B is registered while A is written. The pass walks a copy of the map,
        // so B waits for the next one.
        for (bool more = true; more && error.empty();) {
            more = false;
            for (auto& [name, c] : std::map<std::string, Canonical>(canonical_)) {
                if (written.count(name)) continue;
                written.insert(name);
                more = true;
                // The model's path serves as file root too, so for a model at "Shop/Shelf" the
                // reference "Shop/Shelf/Sign" is written as "Sign".
                J body = Emit(PrefabBody(c), c.path, c.path, true);
                body.erase("transform");  // every instance places itself
                out_.prefabs[name] = std::move(body);
            }
        }
    }

private:
    // The first instance as its prefab holds it: fields that point outside it are left to the overrides.
    // The instance's own children are not part of it either.
    static J PrefabBody(const Canonical& c) {
        J body = WithoutOwn(c.node);
        // Paths of the children that are not part of the prefab. References to them or below them
        // cannot be resolved in the prefab file.
        std::vector<std::string> own;
        for (const J& child : c.node.value("children", J::array()))
            if (IsOwn(child)) own.push_back(Join(c.path, child.value("name", "")));
        // True when the value may stay in the prefab. Rebasing a path onto itself changes nothing
        // and serves purely as a test that its references lie inside; values without references
        // pass.
        const auto inBody = [&](const J& v) {
            J copy = v, probe = v;
            if (!Rebase(copy, c.path, c.path)) return false;
            bool intoOwn = false;
            EachRef(probe, [&](std::string& p) {
                for (const std::string& o : own)
                    if (p == o || p.rfind(o + "/", 0) == 0) intoOwn = true;
                return true;
            });
            return !intoOwn;
        };
        // A field dropped here is missing from the model, so Diff reports it as an override for
        // each instance that has it, the first one included. Marked children are skipped, since
        // they are instances with a prefab of their own.
        std::function<void(J&)> strip = [&](J& n) {
            if (n.contains("components"))
                for (J& comp : n["components"]) {
                    if (!comp.contains("fields")) continue;
                    J kept = J::object();
                    for (auto& [k, v] : comp["fields"].items())
                        if (inBody(v)) kept[k] = v;
                    comp["fields"] = std::move(kept);
                }
            if (n.contains("children"))
                for (J& child : n["children"])
                    if (!child.contains(Mark)) strip(child);
        };
        // The body's root is marked as well, so it is stripped by a direct call; the mark is
        // tested on children only.
        strip(body);
        return body;
    }

    J Instance(const J& node, const std::string& path, const std::string& fileRoot) {
        const std::string name = node[Mark].get<std::string>();
        auto found = canonical_.find(name);
        // The first instance seen becomes the model, so the order of scenes and objects decides
        // what the prefab holds and what turns into overrides.
        if (found == canonical_.end()) found = canonical_.emplace(name, Canonical{node, path}).first;
        // The comparison uses the stripped body, the same content that Finish writes. Comparing
        // with the raw instance would hide outward fields that the prefab file lacks.
        const Canonical canon{PrefabBody(found->second), found->second.path};
        J inst = J::object();
        inst["prefab"] = name;
        if (canon.node.value("name", "") != node.value("name", "")) inst["name"] = node.value("name", "");
        if (canon.node.value("active", true) != node.value("active", true)) inst["active"] = node.value("active", true);
        // Written even when equal to the model's, because Finish removes the transform from the
        // prefab's root.
        if (node.contains("transform")) inst["transform"] = node["transform"];
        J overrides = J::array();
        Diff(canon.node, canon.path, WithoutOwn(node), path, "", fileRoot, overrides, true);
        if (!overrides.empty()) inst["overrides"] = std::move(overrides);
        J own = J::array();
        // The instance's own children are written in full beside the overrides, with references
        // relative to the enclosing file.
        for (const J& child : node.value("children", J::array()))
            if (IsOwn(child)) own.push_back(Emit(child, Join(path, child.value("name", "")), fileRoot, false));
        if (!own.empty()) inst["children"] = std::move(own);
        return inst;
    }

    // Looks at direct children only. If none remain the key stays as an empty list, which Diff
    // treats like a missing one.
    static J WithoutOwn(J node) {
        if (!node.contains("children")) return node;
        J kept = J::array();
        for (J& child : node["children"])
            if (!IsOwn(child)) kept.push_back(std::move(child));
        node["children"] = std::move(kept);
        return node;
    }

    // Keeps the first message, as later failures may just follow from it.
    void Fail(const std::string& what) {
        if (error.empty()) error = what;
    }

    // Overrides that turn prefab object `a` (at scene path aPath) into `b` (at bPath); `sub` is the path
    // below the instance's root.
    void Diff(const J& a, const std::string& aPath, const J& b, const std::string& bPath, const std::string& sub,
              const std::string& fileRoot, J& overrides, bool root) {
        const std::string where = bPath + " (prefab " + aPath + ")";
        J o = J::object();
        // The root's name, active flag and transform are skipped here because Instance writes them
        // on the entry itself.
        if (!root && a.value("active", true) != b.value("active", true)) o["active"] = b.value("active", true);
        if (!root) {
            const J none = J::object();
            const J& ta = a.contains("transform") ? a["transform"] : none;
            const J& tb = b.contains("transform") ? b["transform"] : none;
            J t = J::object();
            for (const char* key : {"position", "rotation", "scale"}) {
                J va = ta.contains(key) ? ta[key] : DefaultTransform(key);
                J vb = tb.contains(key) ? tb[key] : DefaultTransform(key);
                // A changed vector is written whole: a move from 0, 0, 0 to 0, 2, 0 gives all
                // three numbers.
                if (va != vb) t[key] = vb;
            }
            if (!t.empty()) o["transform"] = std::move(t);
        }
        const J empty = J::array();
        const J& ca = a.contains("components") ? a["components"] : empty;
        const J& cb = b.contains("components") ? b["components"] : empty;
        // An instance may have extra components after those of its prefab, but overrides cannot
        // remove one.
        if (ca.size() > cb.size()) return Fail(where + ": the instance lacks a component of its prefab");
        std::set<std::string> types;
        J comps = J::array();
        for (size_t i = 0; i < cb.size(); ++i) {
            const std::string type = cb[i].value("type", "");
            if (i < ca.size() && ca[i].value("type", "") != type)
                return Fail(where + ": components differ from the prefab's");
            // Overrides name a component by its type alone, so a second one of the same type
            // cannot be addressed. It is accepted as long as it needs no override.
            const bool twice = !types.insert(type).second;
            const J none = J::object();
            const J& fa = i < ca.size() && ca[i].contains("fields") ? ca[i]["fields"] : none;
            const J& fb = cb[i].contains("fields") ? cb[i]["fields"] : none;
            J fields = J::object();
            // Overrides can set a field but not take it away.
            for (auto& [k, v] : fa.items())
                if (!fb.contains(k)) return Fail(where + ": the instance lacks the field '" + k + "' of " + type);
            for (auto& [k, v] : fb.items()) {
                J va = fa.contains(k) ? fa[k] : J();
                J vb = v;
                // Moves the instance's references to the model's place before comparing. For a
                // model at "Shop/A" and an instance at "Shop/B", "Shop/B/Sign" turns into
                // "Shop/A/Sign" and counts as equal. A reference leaving the instance is kept as
                // an override even if the texts match.
                const bool inside = Rebase(vb, bPath, aPath);
                if (fa.contains(k) && inside && va == vb) continue;
                // Starts again from the untouched `v`, because overrides are resolved in the
                // enclosing file, not in the prefab.
                fields[k] = InFile(v, fileRoot);
            }
            // An extra component gets an entry even without fields, or it would be lost.
            if (i >= ca.size() || !fields.empty()) {
                if (twice) return Fail(where + ": a second " + type + " differs from the prefab's");
                comps.push_back(J{{"type", type}, {"fields", std::move(fields)}});
            }
        }
        if (!comps.empty()) o["components"] = std::move(comps);
        if (!o.empty()) {
            J entry = J{{"path", sub}};
            entry.update(o);
            overrides.push_back(std::move(entry));
        }

        const J& ka = a.contains("children") ? a["children"] : empty;
        const J& kb = b.contains("children") ? b["children"] : empty;
        // Children are matched by position, so count and order must agree. Children added to the
        // instance's root were taken out before this.
        if (ka.size() != kb.size()) return Fail(where + ": children differ from the prefab's");
        std::map<std::string, int> names;
        for (const J& c : ka) ++names[c.value("name", "")];
        for (size_t i = 0; i < ka.size() && error.empty(); ++i) {
            const std::string na = ka[i].value("name", ""), nb = kb[i].value("name", "");
            if (na != nb) return Fail(where + ": child '" + nb + "' is '" + na + "' in the prefab");
            if (ka[i].value(Mark, "") != kb[i].value(Mark, ""))
                return Fail(where + "/" + nb + ": not an instance of the same prefab");
            const size_t before = overrides.size();
            Diff(ka[i], Join(aPath, na), kb[i], Join(bPath, nb), Join(sub, nb), fileRoot, overrides, false);
            // Override paths are made of names. Two children called "Leg" are fine while both
            // equal the prefab's, but a change in one could not be told from a change in the
            // other.
            if (overrides.size() != before && names[na] > 1)
                return Fail(where + ": '" + nb + "' differs from the prefab but its name is not unique");
        }
    }

    SplitFiles& out_;
    // Models by prefab name, shared by the scenes of one split, so a prefab used in two scenes is
    // written once.
    std::map<std::string, Canonical> canonical_;
};

}  // namespace

// `path` is both the value of an instance's "prefab" key and the key of the body in
// SplitFiles::prefabs.
J MarkPrefab(J o, const std::string& path) {
    o[Mark] = path;
    return o;
}

// The mark counts on direct children of a marked object; elsewhere Emit just drops it.
J AddedToInstance(J child) {
    child[Own] = true;
    return child;
}

// Gives the full tree without the working keys, at every depth of children, for use without
// splitting.
J Unmarked(J o) {
    o.erase(Mark);
    o.erase(Own);
    if (o.contains("children"))
        for (J& c : o["children"]) c = Unmarked(std::move(c));
    return o;
}

// On failure this returns false with the first error, and `out` holds whatever was produced until
// then, so use it only after true.
bool SplitPrefabs(const std::vector<std::vector<J>>& scenes, SplitFiles& out, std::string& error) {
    out = {};
    Splitter s(out);
    for (const auto& roots : scenes) {
        std::vector<J> written;
        // Roots are written with an empty file root, so references in a scene file keep their full
        // scene paths.
        for (const J& r : roots) written.push_back(s.Emit(r, r.value("name", ""), "", false));
        out.scenes.push_back(std::move(written));
    }
    s.Finish();
    error = s.error;
    return error.empty();
}

}  // namespace StoreScenes
