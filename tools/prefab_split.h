#pragma once
// Turns generated object trees into prefab files and instances. The layout builds every object in full
// and marks those that are a prefab's instance (MarkPrefab); SplitPrefabs then writes each marked prefab
// once, from its first instance, and every instance as a "prefab" reference with the overrides that make
// it what the layout built. Loading the split scene gives the same objects as loading the full one.
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace StoreScenes {

using J = nlohmann::ordered_json;

// `o` as an instance of the prefab at `path` (below content/, without ".json").
J MarkPrefab(J o, const std::string& path);

// `child`, a child of a marked object, as that instance's own: it is added to the instance where it is
// placed and is no part of the prefab (parts whose number differs from one instance to the next). Own
// children follow the prefab's children, so the layout adds them last.
J AddedToInstance(J child);

// The full form of marked trees: the marks taken out.
J Unmarked(J o);

struct SplitFiles {
    std::vector<std::vector<J>> scenes;  // each scene's root objects, in the order given
    std::map<std::string, J> prefabs;    // prefab path → its root object
};

// Splits every scene's roots (all scenes share the prefabs). References are {"path": ..} from the scene's
// root; inside a prefab they become paths below its root, and those that point outside an instance move
// into its overrides. False with `error` set when an instance differs from its prefab in a way overrides
// cannot say (other children or components, a changed object whose name is not unique among its
// siblings, a field the prefab has and the instance lacks).
bool SplitPrefabs(const std::vector<std::vector<J>>& scenes, SplitFiles& out, std::string& error);

}  // namespace StoreScenes
