#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "game/buildings/Queue.h"

namespace Game {

class BuildingObject;

// The serving shared by departments and cash desks: the queue of the building object, the action recorded
// for each walker, the worker of each service point.
//
// A walker has at most one record, stamped with the ticket of its queue place. The record only runs for a
// finished service under the same ticket, so a body that gave up and came back is served for its new
// visit only. A walker that gives up is taken out with Abandon (or, if nobody tells, the queue drops it
// at its next move because it reports GaveUp).
class ServiceCounter {
public:
    using Action = std::function<void()>;
    ServiceCounter() = default;
    ServiceCounter(const ServiceCounter&) = delete;
    ServiceCounter& operator=(const ServiceCounter&) = delete;
    ~ServiceCounter();

    void Init(BuildingObject* object, std::function<float()> workInterval, std::function<std::string()> icon);
    bool AddToQueue(IQueueWalker* walker, Action onServiced);
    void OnProduceStart(IQueueWalker& walker, Engine::Transform& point);
    void OnProduce(IQueueWalker* walker);
    void OnProduce(IQueueWalker* walker, Queue::Ticket ticket);
    // The walker gave up: its place is freed and its record dropped. True when it was here.
    bool Abandon(IQueueWalker* walker);
    Game::Queue* GetQueue() const { return queue.get(); }
    int Booked() const { return queue ? queue->Booked() : 0; }
    bool HasPlace() const { return queue && queue->HasPlace(); }
    std::size_t Records() const { return customersQueue.size(); }

private:
    struct Record {
        Queue::Ticket ticket = 0;
        Action action;
    };
    std::map<IQueueWalker*, Record> customersQueue;
    Engine::Ref<BuildingObject> object;
    Engine::Ref<Game::Queue> queue;
    std::function<float()> workInterval;
    std::function<std::string()> icon;
    // Lets a worker's late callback know the counter is gone.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace Game
