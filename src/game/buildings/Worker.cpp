/*
 * Times one piece of work at a time and shows it with an animation and a pooled bubble. StartWork
 * stores the callback and takes the bubble, Update counts down and passes on the fill, and at zero
 * the worker returns to idle before the callback runs. Starting again during a work replaces the
 * pending callback without calling it.
 */
#include "game/buildings/Worker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/effects/Icons.h"
#include "game/world/ObjectsController.h"
#include "game/world/ToolsTemplates.h"

namespace Game {

// Copies only the configured fields. The timer, callback, animator and bubble start empty, so a
// copy looks up its own animator.
Worker::Worker(const Worker& other)
    : Engine::Component(other),
      barPoint(other.barPoint),
      idleAnimationName(other.idleAnimationName),
      workAnimationName(other.workAnimationName),
      customerAnimation(other.customerAnimation) {}

void Worker::Start() {
    if (started) return;
    started = true;
    if (gameObject()) animator = gameObject()->GetComponentInChildren<Engine::Animator>(true);
    SetIsWorking(isWorking);
    // The bubble needs a point to follow; when none is configured, a child 2 units up in local
    // space is made.
    if (!barPoint && gameObject()) {
        Engine::GameObject* point = Engine::GameObject::Create("barPoint", gameObject());
        point->transform().SetLocalPosition(Engine::Vector3(0, 2, 0));
        barPoint = &point->transform();
    }
}

void Worker::OnEnable() {
    if (started) Play();
}

void Worker::Play() {
    // A figure put in later (a pooled look, a scene edit) is found when the worker next plays.
    if (!animator && gameObject()) animator = gameObject()->GetComponentInChildren<Engine::Animator>(true);
    Engine::Animator* a = animator.get();
    if (!a) return;
    const std::string& state = isWorking ? workAnimationName : idleAnimationName;
    if (a->HasState(state)) a->Play(state);
}

void Worker::SetIsWorking(bool value) {
    isWorking = value;
    Play();
}

bool Worker::IsActive() const {
    return gameObject() && gameObject()->activeInHierarchy();
}

void Worker::StartWork(float time, const std::string& icon, std::function<void()> onComplete) {
    // Work can be ordered before the engine has called Start. Running it here provides barPoint
    // for the bubble, and the `started` flag makes the later call do nothing.
    if (!started) Start();
    onWorkComplete = std::move(onComplete);
    workTimer = time;
    maxWorkTimer = time;
    bubbleFill = 0;
    bubbleIcon = icon;
    SetIsWorking(true);
    // Must precede the new assignment below, or the bubble of an interrupted work could no longer
    // be hidden from here.
    HideBubble();
    ObjectsController* pool = ObjectsController::Instance();
    Engine::GameObject* copy =
        pool ? pool->GetObject(pool->TemplateObject(ToolsTemplates::Instance().WorkerBubble)) : nullptr;
    if (auto* b = copy ? copy->GetComponent<IProgressBubble>() : nullptr) {
        bubble = b;
        bubbleLife = dynamic_cast<Engine::Component*>(b);
        b->ShowProgress(barPoint, time, IconSprite(icon));
    }
}

void Worker::HideBubble() {
    if (bubble && bubbleLife) bubble->HideBubble();
    bubble = nullptr;
    bubbleLife = nullptr;
}

void Worker::OnDisable() {
    HideBubble();
}

void Worker::Update() {
    if (!isWorking) return;
    workTimer -= static_cast<float>(Engine::Time::deltaTime());
    if (workTimer > 0) {
        // With 4 seconds in total and 1 left, the fill is 1 - 1/4 = 0.75. A work of 0 seconds
        // doesn't get here; it completes on its first Update.
        bubbleFill = maxWorkTimer > 0 ? 1.f - workTimer / maxWorkTimer : 1.f;
        if (bubble && bubbleLife) bubble->SetProgress(bubbleFill);
        return;
    }
    bubbleFill = 1.f;
    HideBubble();
    SetIsWorking(false);
    // The action may start the next work at once; it owns the worker from here.
    auto done = std::move(onWorkComplete);
    // A moved-from std::function has an unspecified value, so it is cleared explicitly. Clearing
    // after the call would wipe the callback of a work that the action has just started.
    onWorkComplete = nullptr;
    if (done) done();
}

}  // namespace Game
