/*
 * Owns the object trees of the loaded scenes: the active one, the persistent one and extras built
 * beside them. All of them live with the two events in one SceneState. Replacing the active scene
 * clears the old one, installs the new one, raises changed, calls wake and raises activated, in
 * that order; during the component phase the whole swap is put off to the end of the frame.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"

namespace Engine {

Scene::~Scene() {
    Clear();
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

GameObject* Scene::Find(const std::string& path) const {
    size_t slash = path.find('/');
    // "Root/child" looks for a root "Root" and asks it for "child". Roots may share a name, so a
    // failed lookup below one goes on to the next.
    std::string head = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name != head) continue;
        if (slash == std::string::npos) return r.get();
        if (GameObject* g = r->Find(std::string_view(path).substr(slash + 1))) return g;
    }
    return nullptr;
}

void Scene::Clear() {
    while (!roots_.empty()) {
        // Takes the last root afresh each round, because destroying an object may change roots_
        // under the loop.
        GameObject* last = roots_.back().get();
        size_t before = roots_.size();
        GameObject::DestroyNow(last);
        if (roots_.size() == before) roots_.pop_back();  // never loop on a root that would not go
    }
}

// Takes ownership; go must not be null, as it is dereferenced at once.
void Scene::AddRoot(std::unique_ptr<GameObject> go) {
    go->parent_ = nullptr;
    go->SetScene(this);
    roots_.push_back(std::move(go));
}

// Hands ownership back to the caller, so dropping the result destroys the object. Gives nullptr if
// go is not a root of this scene.
std::unique_ptr<GameObject> Scene::RemoveRoot(GameObject* go) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [go](auto& p) { return p.get() == go; });
    if (it == roots_.end()) return nullptr;
    std::unique_ptr<GameObject> out = std::move(*it);
    roots_.erase(it);
    return out;
}

namespace {
struct SceneState {
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    std::vector<std::unique_ptr<Scene>> extra;
    Event<const std::string&, const std::string&> changed;
    Event<const std::string&> activated;
};
SceneState& S() {
    // Not deleted at exit, so scenes still loaded then are not torn down unless Reset was called.
    static SceneState* s = new SceneState();
    return *s;
}
}  // namespace

Scene& SceneManager::ActiveScene() {
    auto& s = S();
    // Made on demand, so this also works after Reset. A reference kept across a scene swap
    // dangles.
    if (!s.active) s.active = std::make_unique<Scene>("Untitled");
    return *s.active;
}
Scene& SceneManager::PersistentScene() {
    auto& s = S();
    if (!s.persistent) s.persistent = std::make_unique<Scene>("DontDestroyOnLoad");
    return *s.persistent;
}
std::vector<Scene*> SceneManager::LoadedScenes() {
    auto& s = S();
    std::vector<Scene*> out;
    // The accessors create what is absent, so the list has at least two entries; with one extra it
    // is active, extra, persistent.
    out.push_back(&ActiveScene());
    for (auto& e : s.extra) out.push_back(e.get());
    out.push_back(&PersistentScene());
    return out;
}
void SceneManager::ReplaceActiveScene(std::unique_ptr<Scene> scene, std::function<void()> wake) {
    if (Loop::InComponentPhase()) {
        // Components of this frame still run: swap at the end of the frame.
        auto holder = std::make_shared<std::unique_ptr<Scene>>(std::move(scene));
        // The shared holder keeps the lambda copyable, which a captured unique_ptr would not. The
        // call moves both captures out, so it can do its work once.
        Loop::AtEndOfFrame([holder, wake = std::move(wake)]() mutable {
            ReplaceActiveScene(std::move(*holder), std::move(wake));
        });
        return;
    }
    auto& s = S();
    std::string oldName = s.active ? s.active->name() : "";
    // A scene built additively stops being "extra" once it becomes the active one.
    for (auto it = s.extra.begin(); it != s.extra.end(); ++it) {
        // The entry and `scene` hold the same pointer here, so the entry lets go of it; a plain
        // erase would delete the scene about to become active.
        if (it->get() == scene.get()) {
            (void)it->release();
            s.extra.erase(it);
            break;
        }
    }
    // The old scene is detached and cleared before the new one goes in, so its objects do not see
    // the new scene as active while they are destroyed.
    std::unique_ptr<Scene> old = std::move(s.active);
    if (old) old->Clear();
    old.reset();
    s.active = std::move(scene);
    if (!s.active) s.active = std::make_unique<Scene>("Untitled");
    s.active->updatesEnabled = true;
    std::string newName = s.active->name();
    s.changed.Invoke(oldName, newName);
    if (wake) wake();
    s.activated.Invoke(newName);
}
Scene& SceneManager::CreateScene(const std::string& name) {
    auto& s = S();
    s.extra.push_back(std::make_unique<Scene>(name));
    // Stays valid when extra grows, since the vector holds pointers and not the scenes themselves.
    return *s.extra.back();
}
void SceneManager::UnloadScene(Scene* scene) {
    auto& s = S();
    for (auto it = s.extra.begin(); it != s.extra.end(); ++it) {
        if (it->get() == scene) {
            std::unique_ptr<Scene> gone = std::move(*it);
            // Leaves the list before Clear, so LoadedScenes no longer reports a scene whose
            // objects are going away.
            s.extra.erase(it);
            gone->Clear();
            return;
        }
    }
    // The active scene gives way to an empty "Untitled" one, with both events raised. The
    // persistent scene or an unknown pointer is ignored.
    if (scene == s.active.get()) ReplaceActiveScene(nullptr);
}
void SceneManager::Reset() {
    auto& s = S();
    // All scenes are emptied before the first is freed, so teardown code in one can still reach
    // another. No event is raised.
    if (s.active) s.active->Clear();
    for (auto& e : s.extra) e->Clear();
    if (s.persistent) s.persistent->Clear();
    s.extra.clear();
    s.active.reset();
    s.persistent.reset();
}
Event<const std::string&, const std::string&>& SceneManager::activeSceneChanged() {
    return S().changed;
}
Event<const std::string&>& SceneManager::activeSceneActivated() {
    return S().activated;
}

}  // namespace Engine
