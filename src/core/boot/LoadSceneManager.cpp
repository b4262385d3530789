/*
 * Runs the boot as one coroutine started from Start: save store and profile, data catalogues,
 * translations, then the current world's scene. Each stage is awaited before the next begins, and
 * progress goes through a single step counter that drives the bar. LoadHangar ends the boot by
 * handing over to LoadLevel, or logs an error and stays in this scene.
 */
#include "core/boot/LoadSceneManager.h"

#include "core/boot/Initializer.h"
#include "core/boot/LoadLevel.h"
#include "core/boot/SyncTime.h"
#include "core/persistence/SavePrefs.h"
#include "core/persistence/User.h"
#include "data/catalog/World.h"
#include "data/localization/Localizator.h"
#include "engine/core/Log.h"

namespace Game {

void LoadSceneManager::SetLoadingSteps(int value) {
    // Stored even without a bar, because Boot counts on from this value.
    loadedCounter = value;
    if (Default::SlicedProgressBar* bar = loadingBar.get()) {
        // The old animation must stop first, or two tweens would write to one bar. The new one
        // starts from the fill now shown, so the bar does not jump; step 3 heads for 3 / 7, about
        // 0.43.
        progressAnimation.Kill(false);
        Engine::Ref<Default::SlicedProgressBar> target(bar);
        const float to = static_cast<float>(value) / static_cast<float>(MaxLoadingSteps);
        progressAnimation =
            Engine::Tween::Value(bar->fillAmount(), to, animationSpeed, [target](const float& v) {
                // Looked up again on each update, as the bar may be gone before the animation
                // ends.
                if (auto* b = target.get()) b->SetFillAmount(v);
            }).SetTarget(bar->gameObject());
    }
    Engine::Debug::Log("LoadingStep " + std::to_string(value));
}

void LoadSceneManager::Step(int step, const std::string& note) {
    SetLoadingSteps(step);
    if (Engine::UI::Text* text = loadingNote.get()) text->text = note;
    NoteShown.Invoke(note);
}

void LoadSceneManager::Start() {
    // The clock runs from the first scene on, for the whole run.
    SyncTime::Ensure();
    StartRoutine(Boot());
}

Engine::Routine LoadSceneManager::Boot() {
    Step(0, "Loading save data");
    // One frame per note, so that each is drawn at least once even when every table is ready at once.
    co_await Engine::NextFrame{};
    Data::SavePrefs::Init();
    Data::PlayerInfo::Initializer::Init("123");

    Step(1, "Loading balance data");
    co_await Engine::NextFrame{};
    // Steps 2 to 5 are reached inside, one per catalogue; the note stays.
    // Named first: GCC 12 mishandles non-trivial temporaries inside a co_await expression.
    Engine::Routine catalogues = Data::Initializer::Init([this] { SetLoadingSteps(loadedCounter + 1); });
    // The callback counts up from 1: the data's own catalogues give 2, 3 and 4, and each game
    // catalogue adds one more, so a single one brings it to 5.
    co_await std::move(catalogues);

    Step(6, "Loading localization");
    co_await Engine::NextFrame{};
    Engine::Routine translations = Data::Localization::Localizator::Load();
    co_await std::move(translations);

    SetLoadingSteps(MaxLoadingSteps);
    LoadHangar();
}

void LoadSceneManager::LoadHangar() {
    Data::User* user = Data::User::Current;
    if (!user || !user->UserInfo) {
        Engine::Debug::LogError(
            "LoadSceneManager: no player profile is loaded; the game stays in the loading scene.");
        return;
    }
    Data::UserInfo& info = *user->UserInfo;
    // Added before it is read, so the listener's number includes this session. It is also counted
    // when the world check below stops the boot.
    info.Statistics->Add(Data::ParamType::Session, 1);
    if (SessionStarted) SessionStarted(info.Statistics->Get(Data::ParamType::Session));

    std::shared_ptr<Data::World> world = info.Worlds->CurrentWorld();
    if (!world || world->Scene.empty()) {
        Engine::Debug::LogError(
            "LoadSceneManager: the current world " +
            (world ? "\"" + world->Name + "\" names no scene" : std::string("is unknown")) +
            "; the game stays in the loading scene.");
        return;
    }
    LoadLevel::Show(world->Scene, LoadingGameSceneNote);
}

}  // namespace Game
