/*
 * Keeps one shopper's state and turns orders to walk into errands for a pooled body, whose
 * callbacks come back as an arrival or a stuck report. Init has to run first: it binds the body
 * and installs the stuck callback. The moves that carry a state store it with their action, and
 * OnArrive later runs whichever action was stored last. The body's reference can read as null, so
 * the methods check it before use. Hide lets go of the body and ends the walk.
 */
#include "game/customers/Customer.h"

#include <limits>

#include "engine/core/GameObject.h"
#include "game/customers/ActivityInfo.h"
#include "game/customers/Bubbles.h"
#include "game/customers/CustomerVisualObject.h"
#include "game/customers/WalkingObject.h"
#include "game/world/ObjectsController.h"
#include "game/world/ToolsTemplates.h"

namespace Game {

namespace {
// Every life of every customer gets its own number, so a queue never mistakes a new customer for an old one
// that lived at the same address or in the same body.
std::uint64_t nextVisit = 0;
}  // namespace

Customer::~Customer() {
    HideEmotion();
    // The body outlives its customer in the pool; its errands must not call back into a customer that is
    // gone.
    if (WalkingObject* body = walkingObject.get()) body->ClearActivity();
}

void Customer::Init(WalkingObject* body, ICustomerTransport* customerTransport,
                    const Engine::Vector3& position, const Engine::Vector3& angle, Action stuck) {
    CustomerTransport = customerTransport;
    onStuck = std::move(stuck);
    // Only a different body is put away; hiding the one being bound again would take it off the
    // scene.
    if (WalkingObject* old = walkingObject.get(); old && old != body) old->Hide();
    walkingObject = body;
    customerVisualObject = nullptr;
    HideEmotion();
    // Counting starts at 1, so 0 stays the mark of a customer that was never initialised.
    visit = ++nextVisit;
    gaveUp = false;
    if (body) body->Init(position, angle, [this](WalkingObject* w) { OnStuck(w); });
    IsMoving = false;
    State = CustomerState::Enter;
    if (visitedBuildings) visitedBuildings->clear();
}

void Customer::MoveTo(const Engine::Vector3& point, CustomerState state, Action onArrive,
                      float distanceError) {
    // Action and state are set before the body gets its errand, so an arrival reported straight
    // away would already find the new ones. Without a body the state still changes, but no arrival
    // follows.
    onArriveAction = std::move(onArrive);
    State = state;
    IsMoving = true;
    if (WalkingObject* body = walkingObject.get())
        body->SetMoveActivity(
            point, [this](WalkingObject* w) { OnArrive(w); }, distanceError);
}

// Works like the overload above, but hands the body the Transform itself instead of a position
// read from it.
void Customer::MoveTo(Engine::Transform& point, CustomerState state, Action onArrive, float distanceError) {
    onArriveAction = std::move(onArrive);
    State = state;
    IsMoving = true;
    if (WalkingObject* body = walkingObject.get())
        body->SetMoveActivity(
            point, [this](WalkingObject* w) { OnArrive(w); }, distanceError);
}

void Customer::OnArrive(WalkingObject*) {
    // Cleared before the action runs; if the action starts another walk, the flag that walk sets
    // must survive.
    IsMoving = false;
    // The action may send the customer on; keep it alive for this call.
    Action action = onArriveAction;
    if (action) action(this);
}

Building* Customer::NextBuilding() const {
    return buildingsQueue && !buildingsQueue->empty() ? buildingsQueue->front() : nullptr;
}

// Records the front building as visited before erasing it. With a queue of A, B and addToVisited
// true, A becomes visited and B is next.
void Customer::RemoveFirstInQueue(bool addToVisited) {
    if (!buildingsQueue || buildingsQueue->empty()) return;
    if (addToVisited) AddToVisited(buildingsQueue->front());
    buildingsQueue->erase(buildingsQueue->begin());
}

// Duplicates are kept, so a building added twice also counts twice in VisitedBuildingsCount.
void Customer::AddToVisited(Building* building) {
    if (!visitedBuildings) visitedBuildings.emplace();
    visitedBuildings->push_back(building);
}

void Customer::ClearQueue() {
    if (buildingsQueue) buildingsQueue->clear();
}

void Customer::Hide() {
    IsMoving = false;
    State = CustomerState::Exit;
    HideEmotion();
    if (WalkingObject* body = walkingObject.get()) {
        body->ClearActivity();
        body->Hide();
    }
    // From here on OnStuck ignores reports from the old body, and a second Hide finds none to put
    // away.
    walkingObject = nullptr;
    customerVisualObject = nullptr;
}

void Customer::OnStuck(WalkingObject* body) {
    if (body != walkingObject.get()) return;
    if (onStuck) onStuck(this);
}

void Customer::ShowEmotion(EmotionTypes emotionType) {
    WalkingObject* body = walkingObject.get();
    if (!body) return;
    ObjectsController* pool = ObjectsController::Instance();
    if (!pool) return;
    // The previous bubble goes first, so a customer holds at most one.
    HideEmotion();
    WorldBubbleWithEmotion* bubble =
        pool->Get<WorldBubbleWithEmotion>(ToolsTemplates::Instance().CreaturesBubble);
    if (!bubble) return;
    bubble->Show(&body->BubblePoint(), std::numeric_limits<float>::max(), nullptr, emotionType, nullptr,
                 nullptr);
    emotionBubble = bubble;
}

void Customer::HideEmotion() {
    if (WorldBubbleWithEmotion* bubble = emotionBubble.get(); bubble && bubble->IsActive()) bubble->Hide();
    emotionBubble = nullptr;
}

void Customer::ShowPartEffect(PartPlace effectPart) {
    WalkingObject* body = walkingObject.get();
    // The look is searched for on first use, then kept until Init or Hide resets it.
    if (!customerVisualObject && body)
        customerVisualObject = body->gameObject()->GetComponentInChildren<CustomerVisualObject>(true);
    if (CustomerVisualObject* look = customerVisualObject.get()) look->Show(effectPart);
}

Engine::Vector3 Customer::Position() const {
    WalkingObject* body = walkingObject.get();
    return body ? body->transform().position() : Engine::Vector3(0, 0, 0);
}

// Used by queues. It leaves State and the stored arrival action alone, and the arrival goes
// straight to the given callback instead of through OnArrive. Without a body the callback is not
// called.
void Customer::MoveTo(const Engine::Vector3& target, std::optional<Engine::Vector3> lookAt,
                      std::function<void()> onArrive) {
    WalkingObject* body = walkingObject.get();
    if (!body) return;
    IsMoving = true;
    auto arrive = [this, onArrive = std::move(onArrive)](WalkingObject*) {
        IsMoving = false;
        if (onArrive) onArrive();
    };
    if (lookAt)
        body->SetMoveActivity(target, *lookAt, arrive);
    else
        body->SetMoveActivity(target, arrive);
}

void Customer::Act(const Engine::Vector3& lookAt, const std::string& animation, float seconds) {
    WalkingObject* body = walkingObject.get();
    if (!body) return;
    ActivityInfo activity;
    // The target is where the body stands, so the errand comes down to the turn and the animation.
    activity.TargetPosition = body->transform().position();
    activity.ActionTimer = seconds;
    activity.AnimationName = animation;
    activity.NeedRotate = true;
    activity.RotatePoint = lookAt;
    activity.DistanceError = 1e3f;  // already there
    body->SetActivity(std::move(activity));
}

}  // namespace Game
