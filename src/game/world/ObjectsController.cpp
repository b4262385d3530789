/*
 * Hands out copies of templates and takes them back by watching whether they are active; there is
 * no call to return one. GetObject finds or creates the template's pool, returns its first idle
 * copy, or has MakeCopy add another. Templates given by path are first loaded by TemplateObject
 * and kept under an inactive holder. A change of the active scene runs Clear, which switches the
 * copies off but keeps the pools and loaded templates for reuse.
 */
#include "game/world/ObjectsController.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Game {

// Only the canvas is taken over. Pools, templates and the scene listener stay with the original,
// since each listener id must be removed by the object that added it.
ObjectsController::ObjectsController(const ObjectsController& other)
    : Engine::SingletonBehaviour<ObjectsController>(other), canvas(other.canvas) {}

ObjectsController::~ObjectsController() {
    // The listener captures this, so it must not outlive the object. OnDestroy zeroes the id,
    // which keeps this from removing it twice.
    if (sceneListener) Engine::SceneManager::activeSceneChanged().Remove(sceneListener);
}

bool ObjectsController::Copy::IsActive() const {
    // The interface pointer cannot tell when its component is gone; the reference beside it can,
    // so both are checked before the call. Otherwise the object's own active flag decides.
    if (active && activeComponent) return active->IsActive();
    Engine::GameObject* go = object.get();
    return go && go->activeSelf();
}

void ObjectsController::Awake() {
    SingletonBehaviour::Awake();
    // A duplicate singleton stops here and never listens for scene changes.
    if (isDuplicate()) return;
    if (!sceneListener)
        sceneListener = Engine::SceneManager::activeSceneChanged().Add(
            [this](const std::string&, const std::string&) { OnSceneChanged(); });
}

void ObjectsController::OnDestroy() {
    if (sceneListener) Engine::SceneManager::activeSceneChanged().Remove(sceneListener);
    sceneListener = 0;
    SingletonBehaviour::OnDestroy();
}

void ObjectsController::OnSceneChanged() {
    Clear();
}

// A rect with its own CanvasScaler is not put under the shared canvas; its copies rest as roots
// like those of world objects.
bool ObjectsController::IsUiTemplate(const Engine::GameObject* templateObject) const {
    return templateObject->GetComponent<Engine::UI::RectTransform>() &&
           !templateObject->GetComponent<Engine::UI::CanvasScaler>();
}

ObjectsController::Copy ObjectsController::MakeCopy(Engine::GameObject* templateObject) {
    Copy copy;
    const bool ui = IsUiTemplate(templateObject);
    Engine::GameObject* canvasObject = ui && canvas ? canvas->gameObject() : nullptr;
    Engine::GameObject* go = Engine::GameObject::Instantiate(templateObject, canvasObject);
    if (!go) return copy;
    // The template holder is inactive; a copy keeps the active state of the template itself.
    go->SetActive(templateObject->activeSelf());
    if (!canvasObject) Engine::GameObject::DontDestroyOnLoad(go);
    copy.object = go;
    // The first component with the interface, in component order, speaks for the whole copy.
    for (auto& c : go->components()) {
        if (auto* a = dynamic_cast<IActiveObject*>(c.get())) {
            copy.active = a;
            copy.activeComponent = c.get();
            break;
        }
    }
    if (!copy.active)
        Engine::Debug::LogError("ObjectsController: '" + templateObject->name +
                                "' has no IActiveObject component; its copies count as in use while active");
    return copy;
}

// The copy is not activated here. Until the caller does so, an idle copy counts as free and the
// next call returns the same one. With copies 1 and 3 in use out of three, copy 2 is returned.
Engine::GameObject* ObjectsController::GetObject(Engine::GameObject* templateObject) {
    if (!templateObject) return nullptr;
    // The address alone is not enough, as it may belong to a new object; the pool's own reference
    // must still be alive too.
    auto it = std::find_if(pools.begin(), pools.end(),
                           [&](const Pool& p) { return p.key == templateObject && p.templateObject; });
    if (it == pools.end()) {
        // A list left by a destroyed template whose address was reused is dropped with it.
        std::erase_if(pools, [&](const Pool& p) { return p.key == templateObject; });
        Pool pool;
        pool.templateObject = templateObject;
        pool.key = templateObject;
        pool.ui = IsUiTemplate(templateObject);
        pools.push_back(std::move(pool));
        it = std::prev(pools.end());
    }
    for (const Copy& copy : it->copies) {
        Engine::GameObject* go = copy.object.get();
        if (go && !go->IsDestroying() && !copy.IsActive()) return go;
    }
    Copy copy = MakeCopy(templateObject);
    Engine::GameObject* go = copy.object.get();
    if (go) it->copies.push_back(std::move(copy));
    return go;
}

Engine::GameObject* ObjectsController::TemplateOf(const Engine::GameObject* instance) const {
    if (!instance) return nullptr;
    for (const Pool& pool : pools)
        for (const Copy& copy : pool.copies)
            if (copy.object.get() == instance) return pool.templateObject.get();
    return nullptr;
}

const std::vector<ObjectsController::Copy>* ObjectsController::CopiesOf(
    const Engine::GameObject* templateObject) const {
    for (const Pool& pool : pools)
        if (pool.key == templateObject && pool.templateObject) return &pool.copies;
    return nullptr;
}

void ObjectsController::Rest(Engine::GameObject* copy, bool ui) {
    Engine::GameObject* canvasObject = ui && canvas ? canvas->gameObject() : nullptr;
    if (canvasObject) {
        copy->SetParent(canvasObject, false);
    } else {
        Engine::GameObject::DontDestroyOnLoad(copy);
    }
}

// Pools stay in place, so the same copies are handed out again in the next scene.
void ObjectsController::Clear() {
    struct Entry {
        Copy copy;
        bool ui;
    };
    // Deactivating runs the copies' own callbacks, which may ask the pool for more: work on a snapshot.
    std::vector<Entry> entries;
    for (Pool& pool : pools) {
        std::erase_if(pool.copies, [](const Copy& c) { return !c.object || c.object->IsDestroying(); });
        for (const Copy& copy : pool.copies) entries.push_back({copy, pool.ui});
    }
    for (Entry& e : entries) {
        Engine::GameObject* go = e.copy.object.get();
        // Checked for each entry, because switching off an earlier copy may have destroyed this
        // one.
        if (!go || go->IsDestroying()) continue;
        go->SetActive(false);
        // The references are tested again after SetActive, whose callbacks may have destroyed the
        // component or the object.
        if (e.copy.active && e.copy.activeComponent) e.copy.active->SetIsActive(false);
        if (e.copy.object) Rest(go, e.ui);
    }
}

IEffect* ObjectsController::ShowEffect(const IEffect* effectTemplate, const Engine::Vector3& position) {
    IEffect* effect = Get<IEffect>(effectTemplate);
    if (!effect) return nullptr;
    // Moved before Show, so the effect starts at its new place.
    if (Engine::GameObject* go = ObjectOf(effect)) go->transform().SetPosition(position);
    effect->Show(std::numeric_limits<float>::max());
    return effect;
}

Engine::GameObject* ObjectsController::TemplateObject(const Engine::AssetPath& path) {
    if (path.empty()) return nullptr;
    auto found = templatesByPath.find(path.path);
    // A template destroyed since it was loaded is loaded again and replaces the old entry.
    if (found != templatesByPath.end() && found->second && !found->second->IsDestroying())
        return found->second.get();
    // A path that failed once is not tried again while this controller lives.
    if (missingTemplates.count(path.path)) return nullptr;
    if (!templateHolder) {
        Engine::GameObject* holder = Engine::GameObject::Create("Templates", gameObject());
        holder->SetActive(false);
        templateHolder = holder;
    }
    Engine::GameObject* templ = Engine::Resources::InstantiatePrefab(path.path, templateHolder.get());
    if (!templ) {
        missingTemplates.insert(path.path);
        Engine::Debug::LogWarning("ObjectsController: template '" + path.path + "' cannot be loaded");
        return nullptr;
    }
    templatesByPath[path.path] = templ;
    return templ;
}

}  // namespace Game
