/*
 * Loads a whole store from scene text and checks that its parts are linked and respond to
 * purchases. kScene joins objects by id through ref entries, and the fixture supplies the
 * component types, upgrade tables and catalogue that go with it. The first test follows one store
 * from loading through buying a department and upgrading it and the parking. The other two look at
 * single parts: a copied building must refer to its own children, and a platform must show the
 * right pieces in each state.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/resources/SceneLoader.h"
#include "engine/ui/UI.h"
#include "game/buildings/Department.h"
#include "game/buildings/Parking.h"

using Data::ValueTargetEnum;
using Game::VisualState;

namespace {

// A store laid out as the world scenes are: a department with two service points, its platform beside
// it, a parking of one row and an underground level.
constexpr const char* kScene = R"({"objects": [
  {"name": "World", "components": [{"type": "WorldController"}],
   "children": [{"name": "Buildings", "components": [{"type": "BuildingsController"}]}]},
  {"name": "WorldObjectInfo", "components": [{"type": "WorldObjectInfo"}], "children": [
    {"name": "Buildings", "children": [
      {"name": "parking", "components": [{"type": "ParkingObject", "fields": {
          "Key": "parking", "placeCounter": {"ref": "counter"}, "availableParkingUpgrade": {"ref": "plight"},
          "availableBillboardUpgrade": {"ref": "blight"}, "enter": {"ref": "pentrance"}}}],
       "children": [
         {"id": "pentrance", "name": "Entrance", "transform": {"position": [-10, 0, 0]}},
         {"name": "Exit"},
         {"id": "counter", "name": "PlaceCounter", "components": [{"type": "TextMesh"}]},
         {"id": "plight", "name": "ParkingLight", "active": false},
         {"id": "blight", "name": "BillboardLight", "active": false},
         {"name": "Line_1", "children": [{"name": "Place_0"}, {"name": "Place_1"}, {"name": "Exit"}]},
         {"name": "Underground", "components": [{"type": "UndergroundParking", "fields": {
             "enter": {"ref": "uenter"}, "place": {"ref": "uplace"}, "exit": {"ref": "uexit"},
             "customerResp": {"ref": "uresp"}, "parking": {"ref": "ramp"}, "grass": {"ref": "lawn"}}}],
          "children": [{"id": "uenter", "name": "Enter"}, {"id": "uplace", "name": "Place"},
                       {"id": "uexit", "name": "Exit"}, {"id": "uresp", "name": "CustomerResp"},
                       {"id": "ramp", "name": "Ramp", "active": false}, {"id": "lawn", "name": "Lawn"}]},
         {"name": "VipPlace"},
         {"name": "Empty", "children": [{"name": "Exit"}]}]},
      {"name": "department_fruits", "components": [
          {"type": "Animator", "fields": {"controller": "Animators/Department"}},
          {"type": "BuildingObject", "fields": {
            "Key": "department_fruits", "enter": {"ref": "entrance"}, "center": {"ref": "center"},
            "Queue": {"ref": "queue"}, "Platform": {"ref": "plate"}, "CustomerEffectPart": "Arms",
            "Workers": [{"Worker": {"ref": "w0"}, "Point": {"ref": "p0"}},
                        {"Worker": {"ref": "w1"}, "Point": {"ref": "p1"}}]}}],
       "children": [
         {"id": "queue", "name": "Queue", "components": [{"type": "Queue", "fields": {
             "interactPoints": [{"ref": "p0"}, {"ref": "p1"}], "queuePlaces": {"ref": "places"}}}],
          "children": [
            {"id": "p0", "name": "ServicePoint_0", "transform": {"position": [0, 0, -1]},
             "children": [{"id": "w0", "name": "Worker", "components": [{"type": "Worker", "fields": {
                 "customerAnimation": "Take"}}]}]},
            {"id": "p1", "name": "ServicePoint_1", "active": false, "transform": {"position": [1, 0, -1]},
             "children": [{"id": "w1", "name": "Worker", "components": [{"type": "Worker"}]}]},
            {"id": "places", "name": "Waypoints", "components": [{"type": "Waypoints", "fields": {
                "Points": [[0, 3, 1], [0, 3, 2]], "LookPoint": {"ref": "look"}}}],
             "children": [{"id": "look", "name": "LookPoint"}]}]},
         {"id": "entrance", "name": "Entrance", "transform": {"position": [0, 0, 3]}},
         {"id": "center", "name": "Center"},
         {"name": "AdditionalReward", "active": false, "components": [{"type": "DepartmentAdditionalReward",
             "fields": {"moneyPoint": {"ref": "money"}}}], "children": [{"id": "money", "name": "MoneyPoint"}]}]},
      {"id": "plate", "name": "department_fruits Platform", "components": [
          {"type": "MeshRenderer"},
          {"type": "BuildingPlatform", "fields": {
            "readyToBuy": {"ref": "ready"}, "enoughMoneyEffect": {"ref": "glow"}, "blockObstacle": {"ref": "block"},
            "staff": {"ref": "staff"}, "activeMaterial": {"color": "#808080"},
            "readyToBuyMaterial": {"color": "#FFFF00"}}}],
       "children": [{"id": "ready", "name": "ReadyToBuy", "active": false},
                    {"id": "glow", "name": "EnoughMoneyEffect", "active": false},
                    {"id": "block", "name": "BlockObstacle", "active": false},
                    {"id": "staff", "name": "Staff"}]}]}]},
  {"name": "Ground", "transform": {"position": [0, -1, 0]}, "components": [{"type": "BoxCollider",
      "fields": {"size": [100, 2, 100]}}]}
]})";

// The catalogue keys set here, parking and department_fruits, are the same as the Key fields in
// kScene, which is how a building's data and its scene object belong together.
class SceneFileTest : public BuildingsTest::BuildingsFixture {
protected:
    void SetUp() override {
        BuildingsFixture::SetUp();
        // kScene names its components by type, so the types have to be registered before a test
        // loads it.
        Engine::UI::RegisterComponents();  // colliders among them
        Engine::RegisterAnimComponents();
        // Size starts from the base of 2 places, stays at 2 after the first step and reaches 3
        // after the second.
        AddTable("size", "size", {10, 20}, {2, 3});
        AddTable("ads", "ads", {15, 30}, {5, 4});
        AddTable("workers", "w", {40, 80}, {0, 0});
        // The two "none" entries fill slots 0 and 1 of the department, so that workers sits at
        // index 2, the index the first test passes to BuyBuildingUpgrade.
        SetCatalogue(
            {{"parking",
              0,
              2,
              6,
              {Upgrade("size", "size", ValueTargetEnum::Income),
               Upgrade("ads", "ads", ValueTargetEnum::Time)},
              false},
             {"department_fruits",
              30,
              10,
              2,
              {Upgrade("none", "x", ValueTargetEnum::Unknown), Upgrade("none", "x", ValueTargetEnum::Unknown),
               Upgrade("workers", "w", ValueTargetEnum::Unknown)},
              true}});
    }
};

}  // namespace

TEST_F(SceneFileTest, AStoreSceneFileComesAliveAndShowsWhatIsBought) {
    // Created before the load so that it catches warnings raised while the scene is being read.
    Engine::LogCapture log;
    ASSERT_TRUE(Engine::SceneLoader::LoadSceneFromText("Town", kScene));
    // The message after the check is evaluated only on failure, when the list has at least one
    // entry, so front() is never called on an empty list.
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Warning).empty()) << log.Texts(Engine::LogLevel::Warning).front();
    Engine::Scene& scene = Engine::SceneManager::ActiveScene();
    auto* world = scene.Find("World")->GetComponent<Game::WorldController>();
    auto* controller = scene.Find("World/Buildings")->GetComponent<Game::BuildingsController>();
    auto* fruits = scene.Find("WorldObjectInfo/Buildings/department_fruits");
    auto* plate = scene.Find("WorldObjectInfo/Buildings/department_fruits Platform")
                      ->GetComponent<Game::BuildingPlatform>();
    auto* parkingObject =
        scene.Find("WorldObjectInfo/Buildings/parking")->GetComponent<Game::ParkingObject>();
    ASSERT_TRUE(world && controller && fruits && plate && parkingObject);
    // kScene has no AdditionalReward field on the building, only an inactive child with that
    // component, so the object has to find it by itself even though it is switched off.
    ASSERT_TRUE(fruits->GetComponent<Game::BuildingObject>()->AdditionalReward);
    // The scene gives this as the text "Arms", which the loader has to turn into the enum value.
    EXPECT_EQ(fruits->GetComponent<Game::BuildingObject>()->CustomerEffectPart, Game::PartPlace::Arms);

    // The prices of everything bought below add up to exactly this: 30 for the department, 40 for
    // the first workers step, then 10 and 20 for two size steps.
    SetCoins(100);
    auto& profile = *Data::User::Current->UserInfo;
    world->Show(profile.Worlds->CurrentWorldsState(), profile.Bonuses.get());
    // Nothing in kScene links the two components by a field; the BuildingsController merely sits
    // on a child of World.
    EXPECT_EQ(world->BuildingsController(), controller);
    EXPECT_FALSE(fruits->activeSelf());
    // The department costs 30 and the wallet holds 100, so the platform goes straight to
    // EnoughMoney while the building itself stays hidden.
    EXPECT_EQ(plate->State(), VisualState::EnoughMoney);
    EXPECT_TRUE(plate->readyToBuy->activeSelf());
    EXPECT_TRUE(plate->blockObstacle->activeSelf());
    EXPECT_FALSE(plate->staff->activeSelf());
    EXPECT_EQ(parkingObject->placeCounter->text, "2");
    // Several objects below the parking are called Exit, including one in the row and one
    // underground. The parking's own exit must be its direct child.
    EXPECT_EQ(parkingObject->Exit(), &scene.Find("WorldObjectInfo/Buildings/parking/Exit")->transform());
    ASSERT_TRUE(parkingObject->VipPlace() && parkingObject->EmptyLineEnter() &&
                parkingObject->EmptyLineExit());
    // The single row holds both of the 2 places, so nothing is left over for the underground and
    // the lawn stays.
    EXPECT_TRUE(parkingObject->Underground()->grass->activeSelf());

    auto department = Data::Buildings::Instance()["department_fruits"];
    // Buying swaps the two looks: the building appears, and its platform drops the obstacle and
    // shows the staff.
    controller->BuyBuilding(department);
    EXPECT_TRUE(fruits->activeSelf());
    EXPECT_EQ(plate->State(), VisualState::Active);
    EXPECT_TRUE(plate->staff->activeSelf());
    EXPECT_FALSE(plate->blockObstacle->activeSelf());
    EXPECT_FALSE(scene.Find("WorldObjectInfo/Buildings/department_fruits/AdditionalReward")->activeSelf());

    // The workers upgrade shows the second worker and opens its service point.
    auto* second = scene.Find("WorldObjectInfo/Buildings/department_fruits/Queue/ServicePoint_1");
    // Buying the department alone opens only the first service point; the second one is inactive
    // in the scene and waits for the upgrade.
    EXPECT_FALSE(second->activeInHierarchy());
    controller->BuyBuildingUpgrade(department, 2);
    EXPECT_TRUE(second->activeInHierarchy());
    // Two active service points and two waiting positions give 4; before the upgrade the inactive
    // point would not have counted, leaving 3.
    EXPECT_EQ(controller->Departments()[0]->GetQueue()->Capacity(), 4);

    // Parking size: the underground opens for the third place.
    controller->BuyBuildingUpgrade(Data::Buildings::Instance()["parking"], 0);
    controller->BuyBuildingUpgrade(Data::Buildings::Instance()["parking"], 0);
    EXPECT_EQ(controller->Parking()->Capacity(), 3);
    EXPECT_TRUE(parkingObject->Underground()->parking->activeSelf());
    EXPECT_FALSE(parkingObject->Underground()->grass->activeSelf());

    // The authoring tool drops the waiting positions onto the ground.
    auto* places = scene.Find("WorldObjectInfo/Buildings/department_fruits/Queue/Waypoints")
                       ->GetComponent<Game::Waypoints>();
    // The ground box is centred at y = -1 and is 2 high, so its top lies at y = 0. Both positions
    // start at y = 3 and drop onto it, and only the height changes: the second keeps z = 2. The
    // result is the number of positions placed.
    EXPECT_EQ(places->GroundWayPoints(), 2);
    EXPECT_NEAR(places->Points[0].y, 0.f, 1e-4);
    EXPECT_NEAR(places->Points[1].z, 2.f, 1e-4);
}

TEST_F(SceneFileTest, ACopiedBuildingObjectPointsAtItsOwnParts) {
    ASSERT_TRUE(Engine::SceneLoader::LoadSceneFromText("Town", kScene));
    Engine::Scene& scene = Engine::SceneManager::ActiveScene();
    auto* original = scene.Find("WorldObjectInfo/Buildings/department_fruits");
    // The queue, workers and service points lie inside the copied object, so references to them
    // must lead to the copies. Pointing at the original's parts would make two buildings share one
    // queue.
    auto* copy = Engine::GameObject::Instantiate(original);
    auto* o = copy->GetComponent<Game::BuildingObject>();
    ASSERT_TRUE(o);
    EXPECT_EQ(o->Queue->gameObject()->parent(), copy);
    ASSERT_EQ(o->Workers.size(), 2u);
    // A service point is a child of Queue, which is a child of the building, hence two steps up to
    // reach the copy.
    EXPECT_EQ(o->Workers[0].Point->gameObject()->parent()->parent(), copy);
    // The same point is reached by two routes, the queue's list and the Workers entry. GetWorker
    // finds the worker only if both were redirected to the same copied point.
    EXPECT_EQ(o->GetWorker(o->Queue->interactPoints[0]), o->Workers[0].Worker.get());
    EXPECT_FALSE(o->OnClick);
}

TEST_F(SceneFileTest, PlatformStatesShowTheirParts) {
    ASSERT_TRUE(Engine::SceneLoader::LoadSceneFromText("Town", kScene));
    auto* plate = Engine::SceneManager::ActiveScene()
                      .Find("WorldObjectInfo/Buildings/department_fruits Platform")
                      ->GetComponent<Game::BuildingPlatform>();
    auto* renderer = plate->gameObject()->GetComponent<Engine::MeshRenderer>();
    struct Case {
        VisualState state;
        bool visible, yellow, ready, glow, block, staff;
    };
    // The obstacle stands in each state but Active, and the staff only in Active. The glow needs
    // EnoughMoney, while the ready sign shows in both states that are on sale. InActive hides the
    // renderer yet still has the yellow material assigned.
    for (const Case& c : {Case{VisualState::Active, true, false, false, false, false, true},
                          Case{VisualState::InActive, false, true, false, false, true, false},
                          Case{VisualState::ReadyToBuy, true, true, true, false, true, false},
                          Case{VisualState::EnoughMoney, true, true, true, true, true, false}}) {
        SCOPED_TRACE(static_cast<int>(c.state));
        plate->SetState(c.state);
        EXPECT_EQ(renderer->enabled(), c.visible);
        ASSERT_TRUE(renderer->sharedMaterial);
        // This compares material identity, not colour, so it relies on Build returning the same
        // object on each call.
        EXPECT_EQ(renderer->sharedMaterial == plate->readyToBuyMaterial->Build(), c.yellow);
        EXPECT_EQ(plate->readyToBuy->activeSelf(), c.ready);
        EXPECT_EQ(plate->enoughMoneyEffect->activeSelf(), c.glow);
        EXPECT_EQ(plate->blockObstacle->activeSelf(), c.block);
        EXPECT_EQ(plate->staff->activeSelf(), c.staff);
    }
    // Not on sale: a tap does nothing.
    int taps = 0;
    // The loop leaves the platform in EnoughMoney, so the first tap reaches the callback. The
    // second comes after the switch to Active and is ignored, which keeps taps at 1.
    plate->StartSelling(Data::Price(Data::MoneyType::Coins, 5), [&] { ++taps; });
    plate->Click();
    plate->SetState(VisualState::Active);
    plate->Click();
    EXPECT_EQ(taps, 1);
}
