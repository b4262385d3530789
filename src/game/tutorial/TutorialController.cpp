/*
 * Keeps the most recently started tutorial in one file-local pointer, which the static queries
 * read. Init decides whether an object is destroyed, started or left inactive; completion stores
 * the flag, tells listeners and ends in Kill, which clears the pointer.
 */
#include "game/tutorial/TutorialController.h"

#include "core/persistence/SavePrefs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Game {

namespace {

TutorialController* current = nullptr;

}  // namespace

bool TutorialController::IsDone(const std::string& key) {
    return !key.empty() && Data::SavePrefs::GetInt(key, 0) == 1;
}

void TutorialController::Init() {
    if (tutorialKey.empty() || IsDone(tutorialKey)) {
        Kill();
        return;
    }
    isActive = true;
    if (startOnInit)
        StartTutorial();
    else
        gameObject()->SetActive(false);
}

void TutorialController::StartTutorial() {
    current = this;
    gameObject()->SetActive(true);
    OnStart.Invoke(*this);
}

void TutorialController::Complete() {
    // The flag is written before listeners run and Kill comes last, so they can still use this
    // tutorial. A failed save only logs.
    Data::SavePrefs::SetInt(tutorialKey, 1);
    if (!Data::SavePrefs::Save())
        Engine::Debug::LogWarning("TutorialController " + tutorialKey + ": the done flag could not be saved now");
    OnComplete.Invoke(*this);
    Kill();
}

void TutorialController::Kill() {
    // Another tutorial may be current by now, and it must stay so.
    if (current == this) current = nullptr;
    isActive = false;
    if (gameObject() && !gameObject()->IsDestroying()) Engine::GameObject::Destroy(gameObject());
}

void TutorialController::OnDestroy() {
    if (current == this) current = nullptr;
}

bool TutorialController::IsActive() {
    return current && current->isActive;
}

bool TutorialController::LockedGame() {
    return IsActive() && current->lockGame;
}

TutorialController* TutorialController::Current() {
    return current;
}

}  // namespace Game
