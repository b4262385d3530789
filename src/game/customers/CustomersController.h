#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/resources/FieldReader.h"
#include "engine/ui/Text.h"
#include "game/customers/Customer.h"
#include "game/customers/CustomerState.h"
#include "game/world/WorldContracts.h"

namespace Game {

class Building;
class BuildingsController;
class Cash;
class Department;
class WalkingObject;
class WorldObjectInfo;

// Runs every customer of a world from the vehicle to the departments, the cash desk and back, books the
// payments and works out how long an average customer stays.
class CustomersController : public Engine::Component, public ICustomersController {
    ENGINE_COMPONENT(CustomersController)
public:
    // Drawn walking times at or below this are not announced.
    static constexpr float MinAnnouncedWalk = 1.f / 4096.f;
    static constexpr float EnterTolerance = 0.3f;
    static constexpr float LeaveTolerance = 0.1f;

    Engine::Event<Cash*, double> OnCashierServiced;
    // The building where the customer failed (none when it failed on the way) and the stage it failed at.
    Engine::Event<Building*, CustomerState> OnCustomerAngry;
    Engine::Event<Customer*, float> OnCustomerMoving;
    // A walk reported stuck; the customer is already on its way home (no angry event, no payment).
    Engine::Event<Customer*> OnCustomerStuckEvent;

    Engine::Ref<Engine::UI::Text> testText;

    void Serialize(Engine::FieldReader& f) { f("testText", testText)("testTextActive", testTextActive); }
    ENGINE_SERIALIZED_REFERENCES
public:
    CustomersController() = default;
    // A copy starts empty: the customers belong to the original.
    CustomersController(const CustomersController& other);
    ~CustomersController() override;

    void Init(IBuildingsController* buildingsController, WorldObjectInfo* worldObjectInfo,
              std::shared_ptr<Data::Customers> worldCustomers) override;
    void ReCalcChances(IBuildingsController* buildingsController) override;
    float AvgCustomerTime() const override { return avgCustomerTime; }
    float DepartmentsChanceSum() const { return departmentsChanceSum; }

    // A pooled body of the world's customer set with a random look; none without a body template.
    Customer* SpawnCustomer(const Engine::Vector3& position, const Engine::Vector3& angle,
                            ICustomerTransport* customerCar);
    Customer* SpawnCustomer(WalkingObject* customerObject, const Engine::Vector3& position,
                            const Engine::Vector3& angle, ICustomerTransport* customerTransport);
    // One customer on foot at the respawn point.
    Customer* SpawnCustomer();
    // Development aid: `count` customers, each after time / count × [0.5, 1.5] seconds.
    void SpawnCustomers(int count, float time);

    bool TestTextActive() const { return testTextActive; }
    void SetTestTextActive(bool value);
    // One line per customer with its state's name.
    std::string TestText() const;

    const std::vector<std::unique_ptr<Customer>>& Customers() const { return customers; }

    // The first department for a draw `r` in [0, chanceSum]: the first whose running capacity sum reaches r.
    static Department* FirstDepartment(const std::vector<Department*>& departments, float chanceSum, float r);
    // That department, then every other in list order.
    static std::vector<Building*> Plan(const std::vector<Department*>& departments, Department* first);
    // The desks with room and the fewest booked places.
    static std::vector<Cash*> CashCandidates(const std::vector<Cash*>& cashes);
    // Books one service income of every visited building; the coins among them.
    static double Pay(const std::vector<Building*>& visited);

    void Update() override;
    void OnDestroy() override;

private:
    const std::vector<Department*>& Departments() const;
    const std::vector<Cash*>& Cashes() const;
    Building* ParkingBuilding() const;
    void Announce(Customer* customer, float t);
    void GiveUp(Customer* customer, Building* building, CustomerState stage);
    void SendHome(Customer* customer);

    void FillCustomersQueue(Customer* customer);
    void CustomerEntered(Customer* customer);
    void CustomerMoveToNextBuilding(Customer* customer);
    void CustomerArrivedDepartment(Customer* customer);
    void CustomerArrivedCash(Customer* customer);
    void CustomerPaid(Customer* customer, Cash* cash);
    void CustomerLeft(Customer* customer);
    void OnCustomerStuck(Customer* customer);
    void Abandon(Customer* customer);
    void DropCustomers();

    bool testTextActive = false;
    std::vector<std::unique_ptr<Customer>> customers;
    // Customers that left this frame; freed on the next, once no callback of theirs is running.
    std::vector<std::unique_ptr<Customer>> left;
    IBuildingsController* buildings = nullptr;
    Engine::Ref<Engine::Component> buildingsLife;
    Engine::Ref<WorldObjectInfo> worldObjectInfo;
    std::shared_ptr<Data::Customers> worldCustomers;
    float departmentsChanceSum = 0;
    float avgCustomerTime = 0;
    std::vector<float> spawnWaits;  // the test spawner's remaining waits, the next first
};

}  // namespace Game
