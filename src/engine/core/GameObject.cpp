/*
 * Builds, moves, clones and destroys the object tree and drives the component callbacks that
 * follow from it. A parent owns its children and a scene owns its roots, so moving an object means
 * taking its unique_ptr out of one list and putting it into another. Activity is worked out from
 * the flags up the parent chain, and a change in it goes through PropagateActivation, which calls
 * Awake once and pairs OnEnable with OnDisable. Destroy only marks objects and hands them to the
 * Loop, while DestroyNow runs the last callbacks and frees them.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Loop.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace Engine {

namespace {
// Lists the object itself first, then its descendants, with each parent ahead of its children.
void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (GameObject* c : go->children()) CollectSubtree(c, out);
}
}  // namespace

GameObject::GameObject(std::string n) : transform_(this) { name = std::move(n); }

GameObject::~GameObject() {
    // Children and components go with their owner; callbacks already ran in DestroyImmediate.
    components_.clear();
    children_.clear();
}

GameObject* GameObject::Create(std::string n, GameObject* parent) {
    auto go = std::unique_ptr<GameObject>(new GameObject(std::move(n)));
    GameObject* raw = go.get();
    if (parent) {
        raw->parent_ = parent;
        raw->SetScene(parent->scene_);
        parent->children_.push_back(std::move(go));
        // childViews_ is a plain-pointer copy of children_ and must be rebuilt after each change
        // to that list, or lookups and walks would use stale pointers.
        parent->RebuildChildViews();
    } else {
        SceneManager::ActiveScene().AddRoot(std::move(go));
    }
    return raw;
}

GameObject* GameObject::CreateInScene(std::string n, Scene& scene) {
    auto go = std::unique_ptr<GameObject>(new GameObject(std::move(n)));
    GameObject* raw = go.get();
    scene.AddRoot(std::move(go));
    return raw;
}

// One inactive ancestor makes the whole branch below it inactive, whatever its own flags say.
bool GameObject::activeInHierarchy() const {
    for (const GameObject* go = this; go; go = go->parent_)
        if (!go->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    const bool was = activeInHierarchy();
    activeSelf_ = value;
    const bool now = activeInHierarchy();
    // Under an inactive parent only the flag changes; the callbacks wait until the parent becomes
    // active.
    if (was != now) PropagateActivation(now);
}

// Handles this object's components first and then its children, so a parent's components are woken
// before those below it.
void GameObject::PropagateActivation(bool becameActive) {
    // Snapshot: callbacks may add or remove objects and components.
    std::vector<Ref<Component>> comps;
    for (auto& c : components_) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c || c->destroying_) continue;
        if (becameActive) {
            // A callback may have switched this object off again. That change has already made its
            // own pass, so the rest of this one, children included, is dropped.
            if (!activeInHierarchy()) return;
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            // r is tested again because Awake may have destroyed the component, and the flags
            // because it may have disabled or already enabled it.
            if (r && c->enabled_ && !c->enabledCalled_ && activeInHierarchy()) {
                c->enabledCalled_ = true;
                c->OnEnable();
            }
        } else if (c->enabledCalled_) {
            // Cleared before the callback, so a nested deactivation cannot call OnDisable a second
            // time.
            c->enabledCalled_ = false;
            c->StopAllRoutines();
            c->OnDisable();
        }
    }
    std::vector<Ref<GameObject>> kids(childViews_.begin(), childViews_.end());
    for (auto& k : kids) {
        GameObject* child = k.get();
        // A child whose own flag is off was inactive before and stays so, hence its branch needs
        // no callbacks.
        if (child && child->activeSelf_ && !child->destroying_) child->PropagateActivation(becameActive);
    }
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    // On an inactive object the component is only stored; PropagateActivation wakes it later.
    if (activeInHierarchy() && !destroying_) {
        c->awoken_ = true;
        c->Awake();
        Ref<Component> alive(c);
        if (alive && c->enabled_ && !c->enabledCalled_ && activeInHierarchy()) {
            c->enabledCalled_ = true;
            c->OnEnable();
        }
    }
    return c;
}

void GameObject::SetScene(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->SetScene(scene);
}

void GameObject::RebuildChildViews() {
    childViews_.clear();
    childViews_.reserve(children_.size());
    for (auto& c : children_) childViews_.push_back(c.get());
}

// Hands ownership to the caller, so dropping the result deletes the object and its subtree.
// Returns null when no owner holds it.
std::unique_ptr<GameObject> GameObject::DetachFromParent() {
    if (parent_) {
        auto& v = parent_->children_;
        auto it = std::find_if(v.begin(), v.end(), [this](auto& p) { return p.get() == this; });
        if (it == v.end()) return nullptr;
        std::unique_ptr<GameObject> self = std::move(*it);
        v.erase(it);
        parent_->RebuildChildViews();
        parent_ = nullptr;
        return self;
    }
    if (scene_) return scene_->RemoveRoot(this);
    return nullptr;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // never under its own descendant
    const bool was = activeInHierarchy();
    // The world pose must be read before detaching, since it depends on the old parent.
    const Vector3 wp = transform_.position();
    const Quaternion wr = transform_.rotation();
    const Vector3 ws = transform_.lossyScale();
    Scene* oldScene = scene_;
    std::unique_ptr<GameObject> self = DetachFromParent();
    if (!self) return;
    if (newParent) {
        parent_ = newParent;
        SetScene(newParent->scene_);
        newParent->children_.push_back(std::move(self));
        newParent->RebuildChildViews();
    } else {
        // An object that loses its parent becomes a root of the scene it was in, and of the active
        // scene only if it had none.
        Scene* target = oldScene ? oldScene : &SceneManager::ActiveScene();
        target->AddRoot(std::move(self));
    }
    if (worldPositionStays) {
        Transform* p = transform_.parent();
        if (p) {
            // Solves parent × local = world for the local rotation; normalizing removes the
            // rounding drift of the product.
            transform_.localRotation_ = glm::normalize(glm::inverse(p->rotation()) * wr);
            Vector3 ps = p->lossyScale();
            // The scale is divided axis by axis: world scale 4 under a parent scale of 2 gives
            // local 2. An axis where the parent scale is 0 gets 0 in place of a division by zero.
            transform_.localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0,
                                             ps.z != 0 ? ws.z / ps.z : 0);
            transform_.localPosition_ = Vector3(p->worldToLocalMatrix() * Vector4(wp, 1.0f));
        } else {
            transform_.localRotation_ = wr;
            transform_.localScale_ = ws;
            transform_.localPosition_ = wp;
        }
    }
    // Needed even when the local values are kept, because the world pose now depends on another
    // parent.
    transform_.MarkDirty();
    const bool now = activeInHierarchy();
    if (was != now) PropagateActivation(now);
}

int GameObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->childViews_ : std::vector<GameObject*>{};
    if (parent_) {
        auto it = std::find(list.begin(), list.end(), this);
        return it == list.end() ? -1 : static_cast<int>(it - list.begin());
    }
    if (scene_) {
        auto roots = scene_->GetRootGameObjects();
        auto it = std::find(roots.begin(), roots.end(), this);
        return it == roots.end() ? -1 : static_cast<int>(it - roots.begin());
    }
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    std::vector<std::unique_ptr<GameObject>>* list = nullptr;
    if (parent_)
        list = &parent_->children_;
    else if (scene_)
        list = &scene_->roots_;
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [this](auto& p) { return p.get() == this; });
    if (it == list->end()) return;
    std::unique_ptr<GameObject> self = std::move(*it);
    list->erase(it);
    // Clamped after the removal, so the index is the final position: in A, B, C, moving A to 2
    // gives B, C, A, and any larger index does the same.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, std::move(self));
    if (parent_) parent_->RebuildChildViews();
}

// Follows a slash-separated path one level of children at a time, taking the first child with a
// matching name. Inactive children are found too. An empty path or a missing step gives null.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (GameObject* c : cur->childViews_)
            if (c->name == part) {
                next = c;
                break;
            }
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

void GameObject::Walk(bool includeInactive, const std::function<bool(const GameObject*)>& visit) const {
    WalkImpl(includeInactive, visit);
}
// Visits an object before its children. False from visit ends the entire walk, while an inactive
// object is merely skipped and lets its siblings go on.
bool GameObject::WalkImpl(bool includeInactive, const std::function<bool(const GameObject*)>& visit) const {
    if (!includeInactive && !activeInHierarchy()) return true;
    if (!visit(this)) return false;
    for (GameObject* c : childViews_) {
        if (!includeInactive && !c->activeSelf_) continue;
        if (!c->WalkImpl(includeInactive, visit)) return false;
    }
    return true;
}

namespace {
// Makes only the named object and records it in the map; the transform, components and children
// are filled in by Instantiate.
GameObject* CloneTree(const GameObject* src, GameObject* parent, Scene* scene, CloneMap& map,
                      std::vector<Component*>& created) {
    GameObject* dst = parent ? GameObject::Create(src->name, parent) : GameObject::CreateInScene(src->name, *scene);
    map.Add(src, dst);
    return dst;
}
}  // namespace

// Works in three steps: copy the tree, redirect references with the finished map, and only then
// activate.
GameObject* GameObject::Instantiate(const GameObject* original, GameObject* parent) {
    if (!original) return nullptr;
    CloneMap map;
    std::vector<Component*> created;
    Scene* scene = parent ? parent->scene_ : &SceneManager::ActiveScene();
    // Build the whole tree inactive, so no Awake runs before references are remapped.
    std::function<GameObject*(const GameObject*, GameObject*)> build = [&](const GameObject* src,
                                                                          GameObject* dstParent) {
        GameObject* dst = CloneTree(src, dstParent, scene, map, created);
        dst->activeSelf_ = dstParent ? src->activeSelf_ : false;
        dst->transform_.localPosition_ = src->transform_.localPosition_;
        dst->transform_.localRotation_ = src->transform_.localRotation_;
        dst->transform_.localScale_ = src->transform_.localScale_;
        dst->transform_.MarkDirty();
        for (auto& c : src->components_) {
            if (c->destroying_) continue;
            std::unique_ptr<Component> copy = c->Clone();
            copy->gameObject_ = dst;
            map.Add(c.get(), copy.get());
            created.push_back(copy.get());
            // Stored directly and not through AttachComponent, which could call Awake while the
            // copy is half built.
            dst->components_.push_back(std::move(copy));
        }
        for (GameObject* child : src->childViews_)
            if (!child->destroying_) build(child, dst);
        return dst;
    };
    GameObject* root = build(original, parent);
    if (original != nullptr && original->parent_ == nullptr && parent == nullptr) {
        // keep the root where the original's scene would put it: the active scene
    }
    root->name = original->name + "(Clone)";
    // Must wait for the complete map, as a component may refer to an object that was cloned after
    // it.
    for (Component* c : created) c->RemapReferences(map);
    root->activeSelf_ = original->activeSelf_;
    // Wakes the finished tree in one pass. A clone of an inactive original, or one under an
    // inactive parent, stays asleep until it is activated.
    if (root->activeInHierarchy()) root->PropagateActivation(true);
    return root;
}

// The whole subtree is marked at once, so isActiveAndEnabled turns false for its components while
// the objects still exist. A repeated call returns early, so an object is not queued twice.
void GameObject::Destroy(Object* object) {
    if (!object || object->destroying_) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        std::vector<GameObject*> all;
        CollectSubtree(go, all);
        for (GameObject* g : all) {
            g->destroying_ = true;
            for (auto& c : g->components_) c->destroying_ = true;
        }
    } else {
        object->destroying_ = true;
    }
    // Only the top object is queued, because its children are owned by it and go with it.
    Loop::MarkDestroyed(object);
}

void GameObject::DestroyImmediate(Object* object) {
    if (!object) return;
    if (Loop::InComponentPhase()) {
        // The loop holds plain pointers to this frame's components: free them at the end of the frame.
        Destroy(object);
        return;
    }
    DestroyNow(object);
}

// Runs OnDisable, stops routines, calls OnDestroy and then frees. OnDestroy is called only if
// Awake was, and the flags stop either callback from running twice.
void GameObject::DestroyNow(Object* object) {
    if (!object) return;
    if (auto* comp = dynamic_cast<Component*>(object)) {
        GameObject* owner = comp->gameObject_;
        comp->destroying_ = true;
        if (comp->enabledCalled_) {
            comp->enabledCalled_ = false;
            comp->OnDisable();
        }
        RoutineScheduler::Instance().StopAll(comp);
        if (comp->awoken_ && !comp->destroyedCalled_) {
            comp->destroyedCalled_ = true;
            comp->OnDestroy();
        }
        if (owner) {
            auto& v = owner->components_;
            auto it = std::find_if(v.begin(), v.end(), [comp](auto& p) { return p.get() == comp; });
            if (it != v.end()) {
                // Takes ownership before the erase, so the component's destructor runs once the
                // list is consistent again.
                std::unique_ptr<Component> keep = std::move(*it);
                v.erase(it);
            }
        }
        return;
    }
    auto* go = dynamic_cast<GameObject*>(object);
    if (!go) return;
    std::vector<GameObject*> all;
    CollectSubtree(go, all);
    for (GameObject* g : all) {
        g->destroying_ = true;
        for (auto& c : g->components_) c->destroying_ = true;
    }
    // OnDisable and OnDestroy take separate passes, so the whole subtree has been disabled before
    // its first OnDestroy runs, and its objects are still owned by the tree at that point.
    for (GameObject* g : all) {
        for (auto& c : g->components_) {
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->OnDisable();
            }
            RoutineScheduler::Instance().StopAll(c.get());
        }
    }
    for (GameObject* g : all) {
        for (auto& c : g->components_) {
            if (c->awoken_ && !c->destroyedCalled_) {
                c->destroyedCalled_ = true;
                c->OnDestroy();
            }
        }
    }
    std::unique_ptr<GameObject> self = go->DetachFromParent();
    // `self` deletes the subtree here.
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Only roots can move between scenes, so a child is first made a root with its world pose
    // kept. Its former parent is left behind.
    if (object->parent_) object->SetParent(nullptr, true);
    Scene& persistent = SceneManager::PersistentScene();
    if (object->scene_ == &persistent) return;
    std::unique_ptr<GameObject> self = object->DetachFromParent();
    if (self) persistent.AddRoot(std::move(self));
}

}  // namespace Engine
