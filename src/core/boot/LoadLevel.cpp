#include "core/boot/LoadLevel.h"

#include "data/localization/Localizator.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "engine/tween/Tween.h"

namespace Game {

namespace {

// The engine's real clock: unaffected by the time scale, and a fixed step in headless runs, so a load
// takes the same frames on every machine.
double Now() {
    return Engine::Time::realtimeSinceStartup();
}

LoadLevel* FindInOpenScenes() {
    for (Engine::Scene* scene : Engine::SceneManager::LoadedScenes()) {
        if (!scene) continue;
        for (Engine::GameObject* root : scene->GetRootGameObjects())
            for (LoadLevel* level : root->GetComponentsInChildren<LoadLevel>(true))
                if (!level->IsDestroying()) return level;
    }
    return nullptr;
}

}  // namespace

void LoadLevel::Awake() {
    if (!instance_) instance_ = Engine::Ref<LoadLevel>(this);
    if (instance_.get() == this) SetShown(false);
}

void LoadLevel::OnDestroy() {
    if (instance_.get() == this) instance_.reset();
}

void LoadLevel::Keep(LoadLevel* level) {
    instance_ = Engine::Ref<LoadLevel>(level);
    // The screen must outlive the scene it replaces, or its load routine would die with it.
    Engine::GameObject* go = level->gameObject();
    while (go && go->parent()) go = go->parent();
    if (go) Engine::GameObject::DontDestroyOnLoad(go);
}

void LoadLevel::Init() {
    if (LoadLevel* current = instance_.get(); current && !current->IsDestroying()) return;
    if (LoadLevel* found = FindInOpenScenes()) {
        Keep(found);
        return;
    }
    LoadLevel* made = nullptr;
    if (Engine::GameObject* go = Engine::Resources::InstantiatePrefab(ResourcePath)) {
        made = go->GetComponentInChildren<LoadLevel>(true);
        if (!made) {
            Engine::Debug::LogError("LoadLevel: the resource \"LoadLevel\" has no LoadLevel component.");
            Engine::GameObject::DestroyImmediate(go);
        }
    }
    if (!made) {
        // Scenes must still be able to change: a bare screen without bar or note.
        Engine::Debug::LogError("LoadLevel: no loading screen resource; scenes change without one.");
        made = Engine::GameObject::Create("LoadLevel")->AddComponent<LoadLevel>();
    }
    Keep(made);
    made->SetShown(false);
}

void LoadLevel::Show(const std::string& sceneName, const std::string& note) {
    Init();
    if (LoadLevel* level = instance()) level->LoadScene(sceneName, note);
}

void LoadLevel::RestartLevel() {
    Init();
    if (LoadLevel* level = instance()) level->RestartScene();
}

void LoadLevel::LoadComplete() {
    if (LoadLevel* level = instance()) level->SceneLoaded();
}

void LoadLevel::SceneWillComplete() {
    if (LoadLevel* level = instance()) level->completionAnnounced = true;
}

void LoadLevel::SetShown(bool value) {
    shown = value;
    Engine::GameObject* target = screen.get();
    if (target && target != gameObject()) target->SetActive(value);
}

void LoadLevel::StopEverything() {
    Engine::Tween::KillAll(false);
    Engine::Time::SetTimeScale(0);
}

void LoadLevel::LoadScene(const std::string& sceneName, const std::string& note) {
    Engine::Time::SetTargetFrameRate(30);
    if (Engine::UI::Text* text = noteText.get()) {
        if (note.empty()) {
            text->gameObject()->SetActive(false);
        } else {
            // Scene loads come after the translations, so the player reads the note in his language.
            text->text = Data::Localization::Localizator::localized(note);
            text->gameObject()->SetActive(true);
        }
    }
    loadStarted = Now();
    SetShown(true);
    StopEverything();
    StopRoutine(loadRoutine);
    completeWhenDone = false;
    loadRoutine = StartRoutine(LoadRoutine(sceneName));
}

void LoadLevel::RestartScene() {
    SetShown(true);
    StopEverything();
    StopRoutine(loadRoutine);
    completeWhenDone = false;
    loadRoutine = StartRoutine(LoadRoutine(Engine::SceneManager::ActiveScene().name()));
}

void LoadLevel::SceneLoaded() {
    // A scene that loads at once still gets the screen for fakeTime: the load routine closes it then.
    if (loadRoutine.IsRunning()) {
        completeWhenDone = true;
        return;
    }
    completeWhenDone = false;
    SetShown(false);
    Engine::Time::SetTimeScale(1);
}

Engine::Routine LoadLevel::LoadRoutine(std::string sceneName) {
    loadStarted = Now();
    completionAnnounced = false;
    if (auto* bar = loadingBar.get()) bar->SetFillAmount(0);
    co_await Engine::WaitForSecondsRealtime{1.0};
    loading = Engine::SceneLoader::LoadSceneAsync(sceneName);
    Engine::Routine progress = Progress(std::move(sceneName));
    co_await std::move(progress);
}

Engine::Routine LoadLevel::Progress(std::string sceneName) {
    std::shared_ptr<Engine::SceneLoadOperation> op = loading;
    if (!op) co_return;
    while (true) {
        const float s = static_cast<float>(Now() - loadStarted);
        const float p = op->progress;
        if (!op->isDone || s < fakeTime) {
            const float q = p < 0.9f ? p : p / 0.9f;
            if (auto* bar = loadingBar.get()) bar->SetFillAmount(0.5f * q + 0.5f * s);
            co_await Engine::NextFrame{};
        } else {
            break;  // the operation is done: nothing left to wait for
        }
    }
    loadRoutine = {};
    if (op->failed) {
        // No scene will call LoadComplete: close the screen so the game goes on where it was.
        Engine::Debug::LogError("LoadLevel: scene \"" + sceneName +
                                "\" could not be loaded; staying in scene \"" +
                                Engine::SceneManager::ActiveScene().name() + "\".");
        SceneLoaded();
    } else if (completeWhenDone) {
        SceneLoaded();
    } else if (!completionAnnounced) {
        Engine::Debug::LogError("LoadLevel: scene \"" + sceneName +
                                "\" has nothing that closes the loading screen; closing it now.");
        SceneLoaded();
    }
}

}  // namespace Game
