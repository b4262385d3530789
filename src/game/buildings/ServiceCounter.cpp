/*
 * Ties a building's queue, its workers and the customers' actions into one service. AddToQueue
 * books a place and records the action, the queue's handler leads to OnProduceStart, the worker
 * there runs its timer, and OnProduce frees the place and runs the action. The queue ticket links
 * these steps, so a late finish can't touch a newer visit. Init must come first, because
 * AddToQueue refuses walkers while there is no queue.
 */
#include "game/buildings/ServiceCounter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/buildings/BuildingObject.h"
#include "game/buildings/Worker.h"

namespace Game {

ServiceCounter::~ServiceCounter() {
    // The queue may outlive its building during a scene unload: its arrivals must not reach this one.
    if (Game::Queue* q = queue.get()) q->Init(nullptr);
}

void ServiceCounter::Init(BuildingObject* buildingObject, std::function<float()> interval,
                          std::function<std::string()> bubbleIcon) {
    customersQueue.clear();
    object = buildingObject;
    workInterval = std::move(interval);
    icon = std::move(bubbleIcon);
    if (buildingObject) buildingObject->Setup();
    queue = buildingObject ? buildingObject->Queue.get() : nullptr;
    if (Game::Queue* q = queue.get())
        q->Init([this](IQueueWalker& w, Engine::Transform& p) { OnProduceStart(w, p); });
}

bool ServiceCounter::AddToQueue(IQueueWalker* walker, Action onServiced) {
    Game::Queue* q = queue.get();
    if (!walker || !q) return false;
    // Records of walkers that gave up elsewhere in the line go with them.
    std::erase_if(customersQueue, [q](const auto& kv) { return q->TicketOf(kv.first) != kv.second.ticket; });
    if (!q->Add(walker)) {
        customersQueue.erase(walker);
        return false;
    }
    // The ticket is read only after Add succeeded, which ties the record to the place now held.
    // The assignment replaces an older record of the same walker.
    customersQueue[walker] = Record{q->TicketOf(walker), std::move(onServiced)};
    return true;
}

void ServiceCounter::OnProduceStart(IQueueWalker& walker, Engine::Transform& point) {
    Game::Queue* q = queue.get();
    BuildingObject* o = object.get();
    Worker* worker = o ? o->GetWorker(&point) : nullptr;
    const float time = workInterval ? workInterval() : 1.f;
    // Faces the walker along the point's forward axis, not at the point itself: from (2,0,3) with
    // forward (0,0,1) it looks at (2,0,4).
    const Engine::Vector3 look = walker.Position() + point.forward();
    walker.Act(look, worker ? worker->CustomerAnimation() : std::string(), time);
    // Taken now, not when the work ends, since by then the walker may have rejoined under another
    // ticket.
    const Queue::Ticket ticket = q ? q->TicketOf(&walker) : 0;
    IQueueWalker* w = &walker;
    if (!worker) {
        Engine::Debug::LogError("Service point '" + (point.gameObject() ? point.gameObject()->name : "") +
                                "' has no worker");
        // No worker timer will end this service, so it finishes at once and the point is freed.
        OnProduce(w, ticket);
        return;
    }
    // The worker may keep the callback longer than this counter lives; the expired check comes
    // before `this` is used.
    std::weak_ptr<int> life = alive;
    worker->StartWork(time, icon ? icon() : std::string(), [this, life, w, ticket] {
        if (!life.expired()) OnProduce(w, ticket);
    });
}

void ServiceCounter::OnProduce(IQueueWalker* walker) {
    Game::Queue* q = queue.get();
    OnProduce(walker, q ? q->TicketOf(walker) : 0);
}

void ServiceCounter::OnProduce(IQueueWalker* walker, Queue::Ticket ticket) {
    if (!walker) return;
    if (Game::Queue* q = queue.get()) q->Leave(walker, ticket);
    auto it = customersQueue.find(walker);
    if (it == customersQueue.end() || it->second.ticket != ticket) return;
    // Moved out and erased before the call, so the action can queue the same walker again without
    // losing its new record.
    Action action = std::move(it->second.action);
    customersQueue.erase(it);
    if (action) action();
}

bool ServiceCounter::Abandon(IQueueWalker* walker) {
    // Both removals run before the results are combined; chaining the calls with || would skip
    // Remove whenever a record was found.
    const bool recorded = customersQueue.erase(walker) > 0;
    const bool held = queue && queue->Remove(walker);
    return recorded || held;
}

}  // namespace Game
