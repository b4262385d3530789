#pragma once
// What the world controller needs from the scene controllers and the money box. The buildings, customers
// and cars controllers and the money box are built later; each of them implements the matching contract
// here on its scene component, and the world controller finds it in the scene (or goes on without it).
#include <functional>
#include <memory>
#include <vector>

#include "data/catalog/Price.h"
#include "engine/core/Event.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture.h"

namespace Data {
class Customers;
}

namespace Game {

class WorldController;
class WorldObjectInfo;

// A pooled object: true means "in use", and the pool never hands out such a copy.
class IActiveObject {
public:
    virtual ~IActiveObject() = default;
    virtual bool IsActive() const = 0;
    virtual void SetIsActive(bool value) = 0;
};

// The progress bubble above a working worker (a pooled copy of the WorkerBubble template).
class IProgressBubble {
public:
    virtual ~IProgressBubble() = default;
    // Above `target` for `seconds`, with `icon` and its progress shadow on.
    virtual void ShowProgress(Engine::Transform* target, float seconds, const Engine::SpritePtr& icon) = 0;
    virtual void SetProgress(float fill) = 0;
    virtual void HideBubble() = 0;
};

// Reacts to a tap in the world; the highest priority wins when several are hit.
class IClickable {
public:
    virtual ~IClickable() = default;
    virtual void Click() = 0;
    virtual int ClickPriority() const { return 0; }
};

// A pooled particle effect; Show(timer) runs it until its particles end or the timer runs out.
class IEffect : public IActiveObject {
public:
    virtual void Show(float hideTimer) = 0;
};

// The values of a live building that the income flow model reads. The building base class derives from it.
class IFlowBuilding {
public:
    virtual ~IFlowBuilding() = default;
    // Customers per minute.
    virtual float CarringCapacity() const = 0;
    // One service's income with bonuses; for the parking its number of places.
    virtual Data::Price Income() const = 0;
    // Income per second with bonuses, for one server.
    virtual Data::Price IPS() const = 0;
    // Income per second of every server, which the flow model sums (a department with three workers
    // earns three times its one-server figure).
    virtual Data::Price FlowIPS() const { return IPS(); }
};

class IBuildingsController {
public:
    IBuildingsController() = default;
    // A copied controller starts without the listeners of the original.
    IBuildingsController(const IBuildingsController&) {}
    IBuildingsController& operator=(const IBuildingsController&) { return *this; }
    virtual ~IBuildingsController() = default;
    // Raised after a building was bought or upgraded.
    Engine::Event<IBuildingsController&> OnRefresh;

    virtual void Init(WorldController& worldController) = 0;
    // The owned buildings as the flow model sees them: departments and cash desks in their list order.
    virtual std::vector<IFlowBuilding*> FlowDepartments() const = 0;
    virtual std::vector<IFlowBuilding*> FlowCashes() const = 0;
    virtual IFlowBuilding* FlowParking() const = 0;
    virtual void SetLoading(IFlowBuilding& department, float loading) = 0;
};

class ICustomersController {
public:
    virtual ~ICustomersController() = default;
    virtual void Init(IBuildingsController* buildingsController, WorldObjectInfo* worldObjectInfo,
                      std::shared_ptr<Data::Customers> worldCustomers) = 0;
    // Refreshes AvgCustomerTime and the department weights.
    virtual void ReCalcChances(IBuildingsController* buildingsController) = 0;
    // Seconds an average customer stays.
    virtual float AvgCustomerTime() const = 0;
};

class ICarsController {
public:
    virtual ~ICarsController() = default;
    virtual void Init(WorldController& worldController) = 0;
};

// Pays (and shows, when worth it) what the world earned while the player was away.
class IMoneyBox {
public:
    virtual ~IMoneyBox() = default;
    virtual void Show(WorldController& worldController) = 0;
    // The time away is not known yet (the time service has not answered): the box may show that it waits;
    // Show follows once it is known.
    virtual void ShowWaiting(WorldController&) {}
    // Where the money box comes from when no loaded scene holds one (the interface loads its popup).
    static inline std::function<IMoneyBox*()> Source;
};

}  // namespace Game
