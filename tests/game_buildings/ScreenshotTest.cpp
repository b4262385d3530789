/*
 * Buys a department, a cash desk and a parking upgrade in the shipped first world and checks by
 * comparing pixels that each one changes the picture where the object stands. Each picture is the
 * baseline for the next step, so the purchases and shots must keep their order. Where no window
 * can be opened the test is skipped.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "../support/Picture.h"
#include "Fixtures.h"
#include "engine/core/Scene.h"
#include "engine/platform/Desktop.h"
#include "engine/render/Camera.h"
#include "engine/resources/SceneLoader.h"
#include "engine/ui/UI.h"
#include "game/buildings/Parking.h"
#include "support/TestWindow.h"

namespace {

using TestSupport::Picture;

class ScreenshotTest : public BuildingsTest::BuildingsFixture {};

}  // namespace

// The shipped store drawn in a real window: what is bought shows where it stands.
TEST_F(ScreenshotTest, BuyingShowsTheDepartmentTheDeskAndTheParkingsPlaces) {
    if (!TestSupport::OpenTestWindow(dir + "/cache")) GTEST_SKIP() << "No GL context can be created on this machine";
    Engine::UI::RegisterComponents();
    Engine::RegisterAnimComponents();
    ASSERT_NO_FATAL_FAILURE(LoadShippedWorld("world_1"));
    Game::WorldController* world = shippedWorld;
    Game::BuildingsController* controller = shippedBuildings;
    SetCoins(1e9);
    auto& profile = *Data::User::Current->UserInfo;
    world->Show(profile.Worlds->CurrentWorldsState(), profile.Bonuses.get());
    Game::BuildingObject* department = controller->OnSale();
    ASSERT_TRUE(department);
    Engine::Camera* camera = Engine::Camera::main();
    ASSERT_TRUE(camera);

    auto shoot = [&](const std::string& name, Picture& pic) {
        TestSupport::Shoot(dir, name, pic, 3, "CARTS_BUILDINGS_SHOTS");
    };
    // A box of the screen around an object's centre.
    auto box = [&](Game::BuildingObject* o, const Picture& pic, int& x, int& y) {
        // The asserts need a lambda that returns void, so the point goes out through x and y. The
        // depth must be positive before the other two coordinates are used.
        const Engine::Vector3 s = camera->WorldToScreenPoint(o->Center());
        ASSERT_GT(s.z, 0);
        x = int(s.x);
        y = int(s.y);
        ASSERT_TRUE(x >= 0 && x < pic.width && y >= 0 && y < pic.height);
    };
    // Half the side of the compared square. The department must change more than 12 * 12 / 2 = 72
    // pixels, the smaller desk more than 36.
    const int r = 12;
    Picture before, afterDepartment, afterDesk, afterParking;
    shoot("before", before);
    int dx = 0, dy = 0;
    // The last check uses this point again, so the camera must keep its view between the shots.
    box(department, before, dx, dy);

    controller->BuyBuilding(Data::Buildings::Instance()[department->Key]);
    shoot("department", afterDepartment);
    EXPECT_GT(afterDepartment.Differing(before, dx - r, dy - r, dx + r, dy + r), r * r / 2)
        << "the department stands where its platform was on sale";

    // The sale moves on only after the department is bought, so it is asked for again here.
    Game::BuildingObject* desk = controller->OnSale();
    ASSERT_TRUE(desk);
    int cx = 0, cy = 0;
    box(desk, afterDepartment, cx, cy);
    controller->BuyBuilding(Data::Buildings::Instance()["cashier_1"]);
    shoot("desk", afterDesk);
    EXPECT_GT(afterDesk.Differing(afterDepartment, cx - r, cy - r, cx + r, cy + r), r * r / 4)
        << "the cash desk shows";

    // The size upgrade reveals painted bays on the lot.
    Game::Parking* parking = controller->Parking();
    const int places = parking->Capacity();
    controller->BuyBuildingUpgrade(Data::Buildings::Instance()["parking"], 0);
    shoot("parking", afterParking);
    ASSERT_GT(parking->Capacity(), places) << "the shipped size table grows the parking";
    int px = 0, py = 0;
    box(parking->ParkingObject(), afterDesk, px, py);
    EXPECT_GT(afterParking.Differing(afterDesk, px - 200, py - 200, px + 200, py + 200), 20)
        << "new places show on the lot";
    // No tolerance at all: nothing around the department may move or animate between the two
    // shots.
    EXPECT_EQ(afterParking.Differing(afterDesk, dx - r, dy - r, dx + r, dy + r), 0) << "the department stays";
    Engine::Desktop::Close();
}
