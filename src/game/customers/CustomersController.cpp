/*
 * Leads shoppers through a chain of callbacks: enter, visit the planned departments, pay at a
 * desk, go home. Each step gives the customer a walk or a queue place whose callback starts the
 * next step, while GiveUp and OnCustomerStuck cut the chain short and send it home. Init has to
 * supply the buildings, the world's points and the customer set before customers are spawned.
 * Present customers are owned by one list and departed ones by a second, which Update empties, so
 * a customer can leave from inside its own callback.
 */
#include "game/customers/CustomersController.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "core/persistence/ProfileSections.h"
#include "core/persistence/User.h"
#include "core/persistence/UserInfo.h"
#include "core/persistence/WalletInfo.h"
#include "data/catalog/CustomersTimings.h"
#include "data/catalog/World.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Text.h"
#include "game/buildings/Building.h"
#include "game/buildings/BuildingsController.h"
#include "game/buildings/Cash.h"
#include "game/buildings/Department.h"
#include "game/buildings/Parking.h"
#include "game/customers/CustomerVisualObject.h"
#include "game/customers/WalkingObject.h"
#include "game/effects/MoneyIncomeObject.h"
#include "game/world/ObjectsController.h"
#include "game/world/ToolsTemplates.h"
#include "game/world/WorldObjectInfo.h"

namespace Game {

namespace {
// The getters below return references, so they need lists that outlive the call when there are no
// buildings to ask.
const std::vector<Department*> noDepartments;
const std::vector<Cash*> noCashes;
}  // namespace

// Events, world references and pending spawns are not copied, so a copy needs its own Init before
// it can work.
CustomersController::CustomersController(const CustomersController& other)
    : Engine::Component(other),
      ICustomersController(other),
      testText(other.testText),
      testTextActive(other.testTextActive) {}

CustomersController::~CustomersController() = default;

// DropCustomers only parks the customers in the second list; no later Update is counted on to free
// them, so that happens here.
void CustomersController::OnDestroy() {
    DropCustomers();
    left.clear();
}

void CustomersController::DropCustomers() {
    // Queues must not keep pointers to customers that are about to go; the objects themselves are freed
    // with those that left this frame, in case one of their callbacks is running.
    for (auto& c : customers) {
        Abandon(c.get());
        c->Hide();
        // Ownership moves out while the loop runs, leaving null entries behind until the list is
        // cleared.
        left.push_back(std::move(c));
    }
    customers.clear();
}

void CustomersController::Init(IBuildingsController* buildingsController, WorldObjectInfo* info,
                               std::shared_ptr<Data::Customers> customersSet) {
    // A new show starts with an empty store: the pool has taken the bodies of whoever was inside.
    DropCustomers();
    // Replaced only after DropCustomers, which still needs the previous buildings to take the
    // customers out of their queues.
    buildings = buildingsController;
    // The plain pointer cannot tell whether its object still exists; this reference can. If the
    // buildings are not a component it stays null, and the getters then report no departments,
    // desks or parking.
    buildingsLife = dynamic_cast<Engine::Component*>(buildingsController);
    worldObjectInfo = info;
    worldCustomers = std::move(customersSet);
    SetTestTextActive(false);
    ReCalcChances(buildingsController);
}

const std::vector<Department*>& CustomersController::Departments() const {
    // Checked before the cast, because a dynamic_cast through a pointer to a destroyed object is
    // undefined behaviour.
    if (!buildingsLife) return noDepartments;
    auto* c = dynamic_cast<BuildingsController*>(buildings);
    return c ? c->Departments() : noDepartments;
}

const std::vector<Cash*>& CustomersController::Cashes() const {
    if (!buildingsLife) return noCashes;
    auto* c = dynamic_cast<BuildingsController*>(buildings);
    return c ? c->Cashes() : noCashes;
}

Building* CustomersController::ParkingBuilding() const {
    if (!buildingsLife) return nullptr;
    auto* c = dynamic_cast<BuildingsController*>(buildings);
    return c ? c->Parking() : nullptr;
}

// Follows the customer flow through the departments in order. With parking 10 and desks 4 + 4, the
// flow starts at 8. A department of capacity 6 serves a share of 6 / 8 = 0.75 and lowers the flow
// to 6; a next one of 9 serves all that remain, a share of 1. That makes a chance sum of 15 and
// 1.75 visits per customer.
void CustomersController::ReCalcChances(IBuildingsController* buildingsController) {
    departmentsChanceSum = 0;
    avgCustomerTime = 0;
    const Data::CustomersTimings& timings = Data::CustomersTimings::Instance();
    IFlowBuilding* parking = buildingsController ? buildingsController->FlowParking() : nullptr;
    const std::vector<IFlowBuilding*> cashes =
        parking ? buildingsController->FlowCashes() : std::vector<IFlowBuilding*>{};
    // Without parking or desks the chance sum stays 0 and the average holds just the walks in and
    // out.
    if (parking && !cashes.empty()) {
        float cashFlow = 0;
        for (IFlowBuilding* c : cashes) cashFlow += c->CarringCapacity();
        float flow = std::min(parking->CarringCapacity(), cashFlow);
        float visits = 0;
        for (IFlowBuilding* d : buildingsController->FlowDepartments()) {
            const float b = d->CarringCapacity();
            // With a flow of 0 and a capacity that is not negative the comparison fails, so the
            // division is skipped.
            const float share = b < flow ? b / flow : 1.f;
            if (auto* department = dynamic_cast<Department*>(d)) {
                // At least one worker is assumed, to keep the divisor above zero. An interval of 6
                // with 2 workers adds 3, scaled by the share.
                const int workers = std::max(1, department->ProduceCapacity());
                avgCustomerTime += share * (department->Interval() / static_cast<float>(workers));
            }
            departmentsChanceSum += b;
            visits += share;
            if (b < flow) flow = b;
        }
        // A customer pays at one desk, so the intervals are averaged: 4 and 6 on two desks add 5.
        for (IFlowBuilding* c : cashes)
            if (auto* cash = dynamic_cast<Building*>(c))
                avgCustomerTime += cash->Interval() / static_cast<float>(cashes.size());
        avgCustomerTime += visits * timings.AvgMoveBetweenDepartments();
    }
    avgCustomerTime += timings.AvgMoveToEnter() + timings.AvgMoveToExit();
    Engine::Debug::Log(fmt::format("{0}: AvgCustomerTime = {1}", gameObject()->name, avgCustomerTime));
}

// Takes a body from the pool, dresses and scales it, then passes it to the overload below. A
// missing body ends the spawn with null, while a missing look is only logged and the customer
// still comes.
Customer* CustomersController::SpawnCustomer(const Engine::Vector3& position, const Engine::Vector3& angle,
                                             ICustomerTransport* customerCar) {
    ObjectsController* pool = ObjectsController::Instance();
    if (!pool || !worldCustomers || worldCustomers->customerBase.empty()) {
        Engine::Debug::LogWarning(gameObject()->name + ": no customer body to spawn");
        return nullptr;
    }
    WalkingObject* body = pool->Get<WalkingObject>(Engine::AssetPath{worldCustomers->customerBase});
    if (!body) {
        Engine::Debug::LogWarning(gameObject()->name + ": customer body \"" + worldCustomers->customerBase +
                                  "\" cannot be loaded");
        return nullptr;
    }
    // A pooled body may still wear the look of its previous life.
    for (CustomerVisualObject* old : body->gameObject()->GetComponentsInChildren<CustomerVisualObject>(true))
        old->Hide();
    const std::string visual = worldCustomers->RandomCustomerVisual();
    if (!visual.empty()) {
        if (auto* look = pool->Get<CustomerVisualObject>(Engine::AssetPath{visual}))
            look->Show(body->gameObject());
        else
            Engine::Debug::LogWarning(gameObject()->name + ": customer look \"" + visual +
                                      "\" cannot be loaded");
    }
    const float size = worldCustomers->CustomersSize;
    body->transform().SetLocalScale(Engine::Vector3(size, size, size));
    return SpawnCustomer(body, position, angle, customerCar);
}

Customer* CustomersController::SpawnCustomer(WalkingObject* customerObject, const Engine::Vector3& position,
                                             const Engine::Vector3& angle, ICustomerTransport* transport) {
    if (!customerObject) return nullptr;
    auto owned = std::make_unique<Customer>();
    Customer* customer = owned.get();
    customer->Init(customerObject, transport, position, angle, [this](Customer* c) { OnCustomerStuck(c); });
    // The list takes ownership before the walk starts, so CustomerLeft can find the customer
    // whenever it is called.
    customers.push_back(std::move(owned));
    const float t = Data::CustomersTimings::Instance().MoveToEnter();
    // Without an entrance point the customer is sent to where it was spawned and enters from
    // there.
    const Engine::Vector3 enter =
        worldObjectInfo && worldObjectInfo->SalonEnter ? worldObjectInfo->SalonEnter->position() : position;
    customer->MoveTo(
        enter, CustomerState::Enter, [this](Customer* c) { CustomerEntered(c); }, EnterTolerance);
    Announce(customer, t);
    return customer;
}

// Having no transport, this customer later goes home to the CustomerExit point.
Customer* CustomersController::SpawnCustomer() {
    Engine::Transform* respawn = worldObjectInfo ? worldObjectInfo->CustomerRespawn : nullptr;
    if (!respawn) {
        Engine::Debug::LogWarning(gameObject()->name + ": no CustomerRespawn point");
        return nullptr;
    }
    return SpawnCustomer(respawn->position(), respawn->eulerAngles(), nullptr);
}

void CustomersController::SpawnCustomers(int count, float time) {
    // Four customers in 8 seconds get waits of 2 × [0.5, 1.5], so 1 to 3 seconds each. A count of
    // zero or less adds none and never reaches the division.
    for (int i = 0; i < count; ++i)
        spawnWaits.push_back(time / static_cast<float>(count) * Engine::Random::Range(0.5f, 1.5f));
}

// The time only informs listeners; the body is not given it.
void CustomersController::Announce(Customer* customer, float t) {
    if (t > MinAnnouncedWalk) OnCustomerMoving.Invoke(customer, t);
}

// The vehicle's point comes first, then the world's exit. With neither, the target is the
// customer's own position.
void CustomersController::SendHome(Customer* customer) {
    Engine::Vector3 home = customer->Position();
    if (customer->CustomerTransport)
        home = customer->CustomerTransport->CustomerPoint();
    else if (worldObjectInfo && worldObjectInfo->CustomerExit)
        home = worldObjectInfo->CustomerExit->position();
    customer->MoveTo(
        home, CustomerState::Exit, [this](Customer* c) { CustomerLeft(c); }, LeaveTolerance);
}

// The stage is passed in because it can differ from the customer's State, which is still Enter
// when there are no departments. Listeners hear of it before SendHome changes the state to Exit.
void CustomersController::GiveUp(Customer* customer, Building* building, CustomerState stage) {
    OnCustomerAngry.Invoke(building, stage);
    customer->ShowEmotion(EmotionTypes::Sad);
    SendHome(customer);
}

void CustomersController::CustomerEntered(Customer* customer) {
    if (!Departments().empty()) {
        FillCustomersQueue(customer);
        CustomerMoveToNextBuilding(customer);
        return;
    }
    // With no department to blame, the parking building is reported, or null if there is none.
    GiveUp(customer, ParkingBuilding(), CustomerState::MoveToDepartment);
}

// Picks in proportion to capacity. For capacities 2, 3, 5 and r = 4 the running sum goes 2, 5, so
// the second is chosen; r = 2 still gives the first. A sum of zero or less also gives the first.
Department* CustomersController::FirstDepartment(const std::vector<Department*>& departments, float chanceSum,
                                                 float r) {
    if (departments.empty()) return nullptr;
    if (chanceSum <= 0) return departments.front();
    float sum = 0;
    for (Department* d : departments) {
        sum += d->CarringCapacity();
        if (r <= sum) return d;
    }
    // Rounding, or capacities changed since the sum was taken.
    return departments.back();
}

// For A, B, C with B first the plan is B, A, C. A null first gives an empty plan.
std::vector<Building*> CustomersController::Plan(const std::vector<Department*>& departments,
                                                 Department* first) {
    std::vector<Building*> plan;
    if (!first) return plan;
    plan.push_back(first);
    for (Department* d : departments)
        if (d != first) plan.push_back(d);
    return plan;
}

// Chance decides only where the tour starts, with larger departments drawn more often. Any earlier
// plan is replaced.
void CustomersController::FillCustomersQueue(Customer* customer) {
    const float r = Engine::Random::Range(0.f, departmentsChanceSum);
    customer->SetQueue(Plan(Departments(), FirstDepartment(Departments(), departmentsChanceSum, r)));
}

void CustomersController::CustomerMoveToNextBuilding(Customer* customer) {
    const float t = Data::CustomersTimings::Instance().MoveBetweenDepartments();
    auto* next = dynamic_cast<Department*>(customer->NextBuilding());
    // The first department is tried even when full, so the refusal happens on the spot. Later ones
    // need a free place; if the next is full, the customer goes to pay and the rest of the plan is
    // not tried.
    if (next && (customer->VisitedBuildingsCount() == 0 || next->HasPlace())) {
        const Engine::Vector3 enter = next->Enter().value_or(customer->Position());
        customer->MoveTo(
            enter, CustomerState::MoveToDepartment, [this](Customer* c) { CustomerArrivedDepartment(c); },
            EnterTolerance);
        Announce(customer, t);
        return;
    }
    const std::vector<Cash*>& cashes = Cashes();
    if (customer->VisitedBuildingsCount() > 0 && !cashes.empty()) {
        // This desk is only somewhere to walk to; the one to queue at is picked on arrival. Range
        // must leave out its upper bound here, since size() would index past the end.
        Cash* cash =
            cashes[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(cashes.size())))];
        const Engine::Vector3 enter = cash->Enter().value_or(customer->Position());
        customer->MoveTo(
            enter, CustomerState::MoveToCash, [this](Customer* c) { CustomerArrivedCash(c); },
            LeaveTolerance);
    } else {
        GiveUp(customer, nullptr, CustomerState::MoveToCash);
    }
    Announce(customer, t);
}

void CustomersController::CustomerArrivedDepartment(Customer* customer) {
    auto* department = dynamic_cast<Department*>(customer->NextBuilding());
    if (!department) {
        CustomerMoveToNextBuilding(customer);
        return;
    }
    // The callback holds plain pointers, which is why Abandon has to take a customer out of the
    // queues before it is freed.
    const bool taken = department->AddToQueue(customer, [this, customer, department] {
        if (Data::User::Current && Data::User::Current->UserInfo && Data::User::Current->UserInfo->Statistics)
            Data::User::Current->UserInfo->Statistics->AddServiced(department->Name(), 1);
        // Must come before the next move, which reads both the front of the queue and the visited
        // count.
        customer->RemoveFirstInQueue(true);
        CustomerMoveToNextBuilding(customer);
        customer->ShowPartEffect(department->CustomerEffectPart());
    });
    if (taken) return;
    OnCustomerAngry.Invoke(department, CustomerState::Department);
    customer->ShowEmotion(EmotionTypes::Sad);
    // A refusal ends the tour: a customer already served elsewhere goes on to pay, one served
    // nowhere gives up.
    customer->ClearQueue();
    CustomerMoveToNextBuilding(customer);
}

// With 2, 1 and 1 places booked, the first desk sets the minimum, the second lowers it and
// restarts the list, and the third joins it. Full desks are skipped, so the result may be empty.
std::vector<Cash*> CustomersController::CashCandidates(const std::vector<Cash*>& cashes) {
    std::vector<Cash*> candidates;
    int fewest = std::numeric_limits<int>::max();
    for (Cash* c : cashes) {
        if (!c->HasPlace()) continue;
        const int booked = c->Queue();
        if (booked < fewest) {
            fewest = booked;
            candidates.clear();
        }
        if (booked == fewest) candidates.push_back(c);
    }
    return candidates;
}

void CustomersController::CustomerArrivedCash(Customer* customer) {
    const std::vector<Cash*> candidates = CashCandidates(Cashes());
    // Ties are broken at random, which spreads customers over equally busy desks.
    Cash* cash = candidates.empty() ? nullptr
                                    : candidates[static_cast<std::size_t>(
                                          Engine::Random::Range(0, static_cast<int>(candidates.size())))];
    if (cash && cash->AddToQueue(customer, [this, customer, cash] { CustomerPaid(customer, cash); })) return;
    // The desk is null when none had room, otherwise it is the one that refused.
    GiveUp(customer, cash, CustomerState::Cash);
}

// Incomes of 5 and 3 coins plus one in another currency return 8, though all three go to the
// wallet. Without a wallet the coins are still counted and returned.
double CustomersController::Pay(const std::vector<Building*>& visited) {
    Data::WalletInfo* wallet = Data::User::Current && Data::User::Current->UserInfo
                                   ? Data::User::Current->UserInfo->Wallet.get()
                                   : nullptr;
    double coins = 0;
    for (Building* b : visited) {
        const Data::Price price = b->Income();
        if (wallet) wallet->Add(price);
        if (price.Type == Data::MoneyType::Coins) coins += price.Value;
    }
    if (!wallet) Engine::Debug::LogWarning("CustomersController: no wallet, a payment was not booked");
    return coins;
}

// Books the income before listeners hear of it, then sends the customer home. A customer with no
// visited list pays 0.
void CustomersController::CustomerPaid(Customer* customer, Cash* cash) {
    const std::vector<Building*>* visited = customer->VisitedBuildings();
    const double coins = visited ? Pay(*visited) : 0.0;
    if (Data::User::Current && Data::User::Current->UserInfo && Data::User::Current->UserInfo->Statistics)
        Data::User::Current->UserInfo->Statistics->Add(Data::ParamType::CustomersServiced, 1);
    OnCashierServiced.Invoke(cash, coins);
    // The payment rises from the customer, also when it is nothing.
    if (ObjectsController* pool = ObjectsController::Instance())
        if (auto* popup = pool->Get<MoneyIncomeObject>(ToolsTemplates::Instance().MoneyIncomeObject))
            if (WalkingObject* body = customer->Body())
                popup->Show(coins, CurrencySprite(Data::MoneyType::Coins), body->BubblePoint().position());
    const float t = Data::CustomersTimings::Instance().MoveToExit();
    SendHome(customer);
    Announce(customer, t);
}

// The customer does not record where it queues, so every department and desk is asked to drop it.
// The flag is set first, so GaveUp already answers true while they do.
void CustomersController::Abandon(Customer* customer) {
    customer->SetGaveUp(true);
    for (Department* d : Departments()) d->Abandon(customer);
    for (Cash* c : Cashes()) c->Abandon(customer);
}

void CustomersController::CustomerLeft(Customer* customer) {
    if (customer->CustomerTransport) customer->CustomerTransport->OnCustomerReturn();
    Abandon(customer);
    customer->Hide();
    // Searched for after the calls above, so nothing they do to the list can leave the iterator
    // stale.
    auto it = std::find_if(customers.begin(), customers.end(),
                           [customer](const std::unique_ptr<Customer>& c) { return c.get() == customer; });
    if (it == customers.end()) return;
    // Moved rather than destroyed, because this runs inside the customer's own arrival call.
    left.push_back(std::move(*it));
    customers.erase(it);
}

void CustomersController::OnCustomerStuck(Customer* customer) {
    // Logged first, since the state is overwritten just below.
    Engine::Debug::Log(fmt::format("{}: a customer in state {} gives up its walk", gameObject()->name,
                                   static_cast<int>(customer->State)));
    customer->IsMoving = false;
    customer->State = CustomerState::Exit;
    // Queue places are given up before the walk home starts, so no desk or department keeps
    // waiting for this customer.
    Abandon(customer);
    SendHome(customer);
    OnCustomerStuckEvent.Invoke(customer);
}

void CustomersController::SetTestTextActive(bool value) {
    // The flag is kept even without a text object, and Update checks both.
    testTextActive = value;
    if (Engine::UI::Text* text = testText.get()) text->gameObject()->SetActive(value);
}

std::string CustomersController::TestText() const {
    std::string text;
    for (const auto& c : customers) {
        for (const auto& n : EnumNames(c->State))
            if (n.value == c->State) text += n.name;
        text += '\n';
    }
    return text;
}

void CustomersController::Update() {
    left.clear();
    if (!spawnWaits.empty()) {
        // Only the front wait counts down, so waits of 1 and 2 seconds spawn at about 1 and 3
        // seconds, with at most one customer per frame.
        spawnWaits.front() -= static_cast<float>(Engine::Time::deltaTime());
        if (spawnWaits.front() <= 0) {
            spawnWaits.erase(spawnWaits.begin());
            SpawnCustomer();
        }
    }
    if (testTextActive)
        if (Engine::UI::Text* text = testText.get()) text->text = TestText();
}

}  // namespace Game
