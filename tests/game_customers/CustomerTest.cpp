/*
 * Tests a customer and the body it borrows: its emotion bubble, its walks and their arrival
 * actions, reports of being stuck, and the body's way back to the pool. A customer is a plain
 * object that gets its body through Init, and each Init starts a new visit; Hide gives the body
 * up. Most tests build bodies in code, while the last one lets the controller spawn them from
 * prefabs. The nav mesh, the tool templates and the timings are global state, so they are set up
 * and dropped around the tests that need them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Fixtures.h"
#include "data/catalog/CustomersTimings.h"
#include "data/catalog/World.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/customers/Bubbles.h"
#include "game/customers/Customer.h"
#include "game/customers/CustomerVisualObject.h"
#include "game/customers/CustomersController.h"
#include "game/customers/WalkingObject.h"
#include "game/world/ToolsTemplates.h"
#include "game/world/WorldObjectInfo.h"

using Game::Customer;
using Game::CustomerState;

namespace {

namespace fs = std::filesystem;

// A floor, the emotion bubble template and a customer's body.
class CustomerTest : public CustomersTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        Engine::NavMesh::Clear();
        // The settings are global too, so they go back to their defaults before the floor is
        // built.
        Engine::NavMesh::settings() = Engine::NavMeshSettings{};
        auto* surface = Engine::GameObject::Create("Floor")->AddComponent<Engine::NavMeshSurface>();
        surface->shape = Engine::NavMeshShape::Box;
        // A box 0.2 high with its centre at -0.1 has its top at height 0, and it reaches from -5
        // to 5 in x and z. Positions used in the tests must stay on it.
        surface->size = {10, 0.2f, 10};
        surface->center = {0, -0.1f, 0};
        ASSERT_TRUE(Engine::NavMesh::Build());
        WritePrefab("Bubble", R"({
            "name": "Bubble", "active": false,
            "components": [{"type": "WorldBubbleWithEmotion",
                            "fields": {"iconSpriteRenderer": {"ref": "icon"},
                                       "emotionSpriteRenderer": {"ref": "emotion"}}}],
            "children": [
                {"id": "icon", "name": "Icon", "components": [{"type": "SpriteRenderer"}]},
                {"id": "emotion", "name": "Emotion", "components": [{"type": "SpriteRenderer"}]}
            ]
        })");
        fs::create_directories(dir + "/content/Game");
        std::ofstream(dir + "/content/Game/ToolsTemplates.json")
            << R"({"CreaturesBubble": "prefabs/Bubble"})";
        // The files must be written before this reload, and the templates are unloaded so that
        // their next use reads the new JSON instead of an earlier test's.
        Engine::Resources::Reload();
        Game::ToolsTemplates::Unload();
    }
    void TearDown() override {
        Fixture::TearDown();
        Game::ToolsTemplates::Unload();
        Engine::NavMesh::Clear();
    }
    // Makes a body without the pool. The agent starts switched off and is left for the code under
    // test to turn on. The bubble point sits 2 above the body, and that is where the emotion
    // bubble is expected to hover.
    static Game::WalkingObject* MakeBody(const std::string& name) {
        auto* go = Engine::GameObject::Create(name);
        go->AddComponent<Engine::NavMeshAgent>()->SetEnabled(false);
        auto* animator = Engine::GameObject::Create("Look", go)->AddComponent<Engine::Animator>();
        animator->SetController(Engine::AnimatorController::FromJson(nlohmann::json::parse(R"({
            "layers": [{"name": "Base", "defaultState": "Idle", "states": [
                {"name": "Idle", "length": 1}, {"name": "Move", "length": 1}]}]})"),
                                                                     "customer"));
        auto* point = Engine::GameObject::Create("BubblePoint", go);
        point->transform().SetLocalPosition({0, 2, 0});
        auto* walking = go->AddComponent<Game::WalkingObject>();
        walking->bubblePoint = &point->transform();
        return walking;
    }
};

}  // namespace

TEST_F(CustomerTest, TheSadBubbleFollowsTheCustomerUntilItLeaves) {
    Customer customer;
    customer.ShowEmotion(Game::EmotionTypes::Sad);
    EXPECT_EQ(customer.Emotion(), nullptr) << "no body, no bubble";

    auto* body = MakeBody("Customer");
    customer.Init(body, nullptr, {1, 0, 1}, {0, 0, 0}, nullptr);
    customer.ShowEmotion(Game::EmotionTypes::Sad);
    // Kept in a local because the customer gives up its bubble on Hide. The pointer stays usable,
    // since a finished bubble is made inactive and not destroyed.
    Game::WorldBubbleWithEmotion* bubble = customer.Emotion();
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->IsActive());
    EXPECT_EQ(bubble->Emotion(), Game::EmotionTypes::Sad);
    Run(0.1);
    EXPECT_NEAR(glm::length(bubble->transform().position() - body->BubblePoint().position()), 0, 1e-4);

    customer.Hide();
    Run(0.5);
    EXPECT_FALSE(bubble->IsActive()) << "the bubble goes with the customer";
    EXPECT_EQ(customer.Body(), nullptr);
    EXPECT_EQ(customer.State, CustomerState::Exit);

    // A body that starts a new life never carries the old bubble.
    customer.Init(body, nullptr, {1, 0, 1}, {0, 0, 0}, nullptr);
    customer.ShowEmotion(Game::EmotionTypes::Sad);
    bubble = customer.Emotion();
    ASSERT_NE(bubble, nullptr);
    // Init runs again with the same body and no Hide in between, so Init itself has to drop the
    // bubble of the former life.
    customer.Init(body, nullptr, {1, 0, 1}, {0, 0, 0}, nullptr);
    Run(0.5);
    EXPECT_FALSE(bubble->IsActive());
}

TEST_F(CustomerTest, EachLifeIsANewVisitAndTheBodysWalksEndInTheArrivalAction) {
    Customer customer;
    auto* body = MakeBody("Customer");
    customer.Init(body, nullptr, {-2, 0, -2}, {0, 0, 0}, nullptr);
    const auto first = customer.Visit();
    // Set so that the next Init has something to clear: a customer who gave up once must not start
    // its next visit that way.
    customer.SetGaveUp(true);
    customer.Init(body, nullptr, {-2, 0, -2}, {0, 0, 0}, nullptr);
    EXPECT_NE(customer.Visit(), first);
    EXPECT_FALSE(customer.GaveUp());
    EXPECT_EQ(customer.State, CustomerState::Enter);

    std::vector<CustomerState> arrivals;
    customer.MoveTo(
        Engine::Vector3(2, 0, -2), CustomerState::MoveToDepartment,
        [&](Customer* c) { arrivals.push_back(c->State); }, 0.3f);
    EXPECT_TRUE(customer.IsMoving);
    Run(15);
    // Comparing the whole list checks two things: the action ran exactly once, and the walk's
    // state was already set when it ran.
    EXPECT_EQ(arrivals, std::vector<CustomerState>{CustomerState::MoveToDepartment});
    EXPECT_FALSE(customer.IsMoving);
    // The walk need not end exactly on the goal, so some slack is left.
    EXPECT_NEAR(customer.Position().x, 2, 0.35);

    // A queue's errand keeps the customer's state.
    bool queued = false;
    // This form takes no state and its action gets no customer, so the state from the walk before
    // is still there at the end.
    customer.MoveTo(Engine::Vector3(0, 0, 0), std::optional<Engine::Vector3>{}, [&] { queued = true; });
    Run(15);
    EXPECT_TRUE(queued);
    EXPECT_EQ(customer.State, CustomerState::MoveToDepartment);
}

TEST_F(CustomerTest, OnlyTheCurrentBodyReportsBeingStuck) {
    Customer customer;
    int stuck = 0;
    auto* first = MakeBody("First");
    auto* second = MakeBody("Second");
    customer.Init(first, nullptr, {0, 0, 0}, {0, 0, 0}, [&](Customer*) { ++stuck; });
    // The customer takes a second body without a Hide, so Init has to release the first one
    // itself.
    customer.Init(second, nullptr, {0, 0, 0}, {0, 0, 0}, [&](Customer*) { ++stuck; });
    EXPECT_FALSE(first->IsActive()) << "the old body went back to the pool";
    // A late report from a body the customer no longer has must be ignored. The next call goes the
    // other way, through the current body, which passes it on to its customer.
    customer.OnStuck(first);
    EXPECT_EQ(stuck, 0);
    second->OnStuck();
    EXPECT_EQ(stuck, 1);
}

TEST_F(CustomerTest, ABodyOutlivingItsCustomerForgetsTheCustomersErrand) {
    auto* body = MakeBody("Customer");
    int arrived = 0;
    {
        Customer customer;
        customer.Init(body, nullptr, {-2, 0, -2}, {0, 0, 0}, nullptr);
        customer.MoveTo(
            Engine::Vector3(2, 0, -2), CustomerState::Enter, [&](Customer*) { ++arrived; }, 0.3f);
        // Ends the customer's life in the middle of the walk. If the body kept the errand, it
        // would later call back with a pointer to a customer that is gone.
        Run(0.2);
    }
    EXPECT_EQ(body->CurrentActivity(), nullptr);
    Run(5);
    EXPECT_EQ(arrived, 0);
}

TEST_F(CustomerTest, SpawnedBodiesComeFromThePoolWearingOneFreshLookAtTheWorldsSize) {
    // The prefabs below name their components by type, so these types must be registered before a
    // body can be made from JSON.
    Engine::RegisterNavComponents();
    Engine::RegisterAnimComponents();
    fs::create_directories(dir + "/content/Animators");
    std::ofstream(dir + "/content/Animators/Customer.json") << R"({
        "layers": [{"name": "Base", "defaultState": "Idle", "states": [
            {"name": "Idle", "length": 1}, {"name": "Move", "length": 1}]}]})";
    WritePrefab("Body", R"({"name": "Body",
        "components": [{"type": "NavMeshAgent"}, {"type": "WalkingObject", "fields": {"speed": 4}}],
        "children": [{"name": "Figure",
                      "components": [{"type": "Animator", "fields": {"controller": "Animators/Customer"}}]}]})");
    WritePrefab("Look", R"({"name": "Look", "components": [{"type": "CustomerVisualObject"}]})");
    // The body and the look are separate prefabs: a spawned body gets a look put on it and is
    // scaled by the set's size, here 0.8.
    auto set = std::make_shared<Data::Customers>();
    set->customerBase = "prefabs/Body";
    set->defaultCustomerVisuals = {"prefabs/Look"};
    set->CustomersSize = 0.8f;
    auto* world = Engine::GameObject::Create("World");
    auto* info = world->AddComponent<Game::WorldObjectInfo>();
    auto point = [&](const char* name, Engine::Vector3 p) {
        auto* go = Engine::GameObject::Create(name, world);
        go->transform().SetPosition(p);
        return &go->transform();
    };
    // All three points are the same, so a customer has hardly any way to go, and one second is
    // enough to come in, give up and leave.
    info->CustomerRespawn = point("Respawn", {-3, 0, -3});
    info->CustomerExit = point("Exit", {-3, 0, -3});
    info->SalonEnter = point("Enter", {-3, 0, -3});
    auto timings = std::make_shared<Data::CustomersTimings>();
    timings->moveToEnter = timings->moveToExit = {1, 1};
    // Set before the controller spawns anyone, and taken back at the end of the test because the
    // instance is global.
    Data::CustomersTimings::SetInstance(timings);
    auto* controller = world->AddComponent<Game::CustomersController>();
    controller->Init(nullptr, info, set);

    Game::Customer* customer = controller->SpawnCustomer();
    ASSERT_NE(customer, nullptr);
    Game::WalkingObject* body = customer->Body();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->transform().localScale().x, 0.8f);
    EXPECT_EQ(body->gameObject()->GetComponentsInChildren<Game::CustomerVisualObject>(true).size(), 1u);

    // Without a department the customer gives up at the entrance and goes; its body is free again.
    Run(1);
    EXPECT_TRUE(controller->Customers().empty());
    EXPECT_FALSE(body->IsActive());
    Game::Customer* next = controller->SpawnCustomer();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Body(), body) << "the pool hands the body out again";
    // Still one look after the body is used again: the looks of earlier customers do not pile up
    // on it.
    EXPECT_EQ(body->gameObject()->GetComponentsInChildren<Game::CustomerVisualObject>(true).size(), 1u);

    // The test spawner: every customer after its own wait of 0.5 to 1.5 × time / count.
    Run(1);
    std::vector<double> spawned;
    // The event also reports other walks, so only those in the Enter state count as a spawn.
    controller->OnCustomerMoving.Add([&](Game::Customer* c, float) {
        if (c->State == CustomerState::Enter) spawned.push_back(Engine::Time::time());
    });
    const double start = Engine::Time::time();
    // Five customers in 10 seconds make 10 / 5 = 2 seconds each, so every wait lies between 0.5 *
    // 2 = 1 and 1.5 * 2 = 3. The longest run is 5 * 3 = 15 seconds, which fits into the 16 below.
    // The 0.05 in the checks allows for whole frames.
    controller->SpawnCustomers(5, 10);
    Run(16);
    ASSERT_EQ(spawned.size(), 5u);
    // The first wait counts from the call, not from the first customer.
    double last = start;
    for (double t : spawned) {
        EXPECT_GE(t - last, 1 - 0.05);
        EXPECT_LE(t - last, 3 + 0.05);
        last = t;
    }

    // A new show of the world starts with an empty store; the bodies are free for the pool again.
    Game::Customer* inside = controller->SpawnCustomer();
    ASSERT_NE(inside, nullptr);
    Game::WalkingObject* insideBody = inside->Body();
    // Called while a customer is still inside, so Init has to empty the list and put the body away
    // without waiting for a walk to the exit.
    controller->Init(nullptr, info, set);
    EXPECT_TRUE(controller->Customers().empty());
    EXPECT_FALSE(insideBody->IsActive());
    // Frames run after the second Init while the timings are still set; they are dropped only
    // afterwards.
    Run(1);
    Data::CustomersTimings::SetInstance(nullptr);
}
