/*
 * Writes a road and a car as JSON prefabs, loads both, and checks that plain numbers and
 * references to child objects arrive in the components' fields. The loaded car is then placed on
 * the loaded road, which uses the referenced points for real. Last, the road is cloned to check
 * that references inside a prefab follow the copy. Component types must be registered before a
 * prefab names them, which the fixture does through its override.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/Resources.h"
#include "game/vehicles/Car.h"
#include "game/vehicles/Road.h"
#include "game/vehicles/VehiclesComponents.h"
#include "support/PrefabFolder.h"

namespace fs = std::filesystem;

namespace {

class VehicleFileTest : public TestSupport::PrefabFolderFixture {
protected:
    VehicleFileTest() : PrefabFolderFixture("vehicles") {}
    void RegisterComponents() override { Game::RegisterVehiclesComponents(); }
};

}  // namespace

TEST_F(VehicleFileTest, RoadsAndCarsReadTheirFieldsFromPrefabFiles) {
    EXPECT_TRUE(Engine::ComponentRegistry::IsRegistered("Road"));
    EXPECT_TRUE(Engine::ComponentRegistry::IsRegistered("Car"));
    // A "ref" names a child's "id", and ids differ from names here: "enter" is the child called
    // ParkingEnter. Resp is turned 90 degrees about Y, so its forward points along +X, which the
    // heading check further down relies on.
    WritePrefab("Road", R"({
        "name": "Road",
        "components": [{"type": "Road", "fields": {"Resp": {"ref": "resp"}, "Exit": {"ref": "exit"},
                        "ParkingEnter": {"ref": "enter"}, "ParkingExit": {"ref": "leave"}}}],
        "children": [
            {"id": "resp", "name": "Resp", "transform": {"position": [-30, 0, 5], "rotation": [0, 90, 0]}},
            {"id": "exit", "name": "Exit", "transform": {"position": [30, 0, 5]}},
            {"id": "enter", "name": "ParkingEnter", "transform": {"position": [-4, 0, 5]}},
            {"id": "leave", "name": "ParkingExit", "transform": {"position": [4, 0, 5]}}
        ]
    })");
    // The car is stored inactive, so the two IsActive checks around Init can show that Init is
    // what activates it.
    WritePrefab("Car", R"({
        "name": "Car", "active": false,
        "components": [{"type": "Car", "fields": {"speed": 8, "rotateRadius": 1.5}}]
    })");
    auto* roadObject = Engine::Resources::InstantiatePrefab("prefabs/Road");
    ASSERT_TRUE(roadObject);
    auto* road = roadObject->GetComponent<Game::Road>();
    ASSERT_TRUE(road && road->Resp && road->Exit && road->ParkingEnter && road->ParkingExit);
    // The reference said "leave"; reading back the name ParkingExit proves that the id led to the
    // right child.
    EXPECT_EQ(road->ParkingExit->gameObject()->name, "ParkingExit");

    auto* car = Engine::Resources::InstantiatePrefab("prefabs/Car")->GetComponent<Game::Car>();
    ASSERT_TRUE(car);
    EXPECT_FLOAT_EQ(car->speed, 8);
    EXPECT_FLOAT_EQ(car->rotateRadius, 1.5f);
    EXPECT_FALSE(car->IsActive());
    car->Init(nullptr, road);
    EXPECT_TRUE(car->IsActive());
    // Init moves the car to the road's Resp point, whose x is -30. A tolerance is used since the
    // pose comes out of rotation arithmetic.
    EXPECT_NEAR(car->transform().position().x, -30, 1e-4);
    EXPECT_NEAR(car->transform().forward().x, 1, 1e-4) << "heading along the road's start";

    // A copy of the road points at its own points.
    auto* copy = Engine::GameObject::Instantiate(roadObject, nullptr)->GetComponent<Game::Road>();
    ASSERT_TRUE(copy && copy->Resp);
    EXPECT_EQ(copy->Resp->gameObject()->parent(), copy->gameObject());
}
