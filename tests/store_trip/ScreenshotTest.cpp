// The living store in a real window: after the purchases the lot and the store are empty; a little later
// cars stand on the lot and customers walk, queue and pay where the camera sees them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/Picture.h"
#include "TripFixture.h"
#include "engine/platform/Desktop.h"
#include "engine/render/Camera.h"
#include "game/effects/MoneyIncomeObject.h"
#include "game/vehicles/CustomerCar.h"
#include "game/world/ObjectsController.h"
#include "game/world/ToolsTemplates.h"
#include "support/TestWindow.h"

namespace {

using TestSupport::Picture;

class StoreScreenshot : public StoreTrip::TripFixture {};

}  // namespace

TEST_F(StoreScreenshot, CarsAndCustomersShowAtTwoMoments) {
    // Without a window there is nothing to picture, so such a machine skips the test instead of
    // failing it. The window is opened before the store is loaded.
    if (!TestSupport::OpenTestWindow(dir + "/cache")) GTEST_SKIP() << "No GL context can be created on this machine";
    Engine::Time::SetTargetFrameRate(30);
    ASSERT_TRUE(OpenStore(3, 2));
    Engine::Camera* camera = Engine::Camera::main();
    ASSERT_TRUE(camera);

    auto shoot = [&](const std::string& name, Picture& pic) {
        TestSupport::Shoot(dir, name, pic, 1, "CARTS_KEEP_SHOTS", "store_");
    };
    // How many of the walking customers show in `pic` where `empty` has the bare floor.
    auto visibleCustomers = [&](const Picture& pic, const Picture& empty, int& walking) {
        // Reads where the bodies are now, not where they were when `pic` was taken, so call it
        // right after the shot, before the next Advance.
        int seen = 0;
        walking = 0;
        for (const auto& c : customers->Customers()) {
            if (!c->Body()) continue;
            const Engine::Vector3 s =
                camera->WorldToScreenPoint(c->Body()->transform().position() + Engine::Vector3(0, 0.8f, 0));
            // Behind the camera z is not positive, and pixels end at width - 1 and height - 1.
            // Customers out of view are left out of `walking` too, so they don't lower the share
            // seen.
            if (s.z <= 0 || s.x < 0 || s.y < 0 || s.x >= pic.width || s.y >= pic.height) continue;
            ++walking;
            const int x = int(s.x), y = int(s.y);
            // The box is half-open, 8 by 8 pixels, so at least 9 of 64 must have changed.
            // Differing clips it at the picture's edge: at x = 2 only columns 0 to 5 are compared.
            seen += pic.Differing(empty, x - 4, y - 4, x + 4, y + 4) > 8 ? 1 : 0;
        }
        return seen;
    };

    Picture empty, first, second;
    // The reference for every later comparison, so it has to be taken before time advances and
    // customers arrive.
    shoot("empty", empty);
    // Simulated without drawing, then pictured.
    Engine::Desktop::SetDrawing(false);
    Advance(45);
    int walking = 0;
    shoot("45s", first);
    const int seenFirst = visibleCustomers(first, empty, walking);
    std::printf("store at 45 s: %d customers on screen, %d stand out from the empty floor, %d paid\n",
                walking, seenFirst, paid);
    // With nobody on screen the next check would hold as 0 >= 0. At least half must stand out: of
    // 5 walking, 3 are needed, as 2 * 2 is below 5.
    EXPECT_GT(walking, 0);
    EXPECT_GE(seenFirst * 2, walking) << "customers are drawn where they walk";
    Advance(45);
    shoot("90s", second);
    const int seenSecond = visibleCustomers(second, empty, walking);
    std::printf("store at 90 s: %d customers on screen, %d stand out, %d paid\n", walking, seenSecond, paid);
    EXPECT_GT(walking, 0);
    EXPECT_GE(seenSecond * 2, walking);
    EXPECT_GT(paid, 0);
    // The cars waiting for their customers stand out on the lot.
    int parked = 0, parkedSeen = 0;
    for (const auto& c : customers->Customers()) {
        auto* car = dynamic_cast<Game::CustomerCar*>(c->CustomerTransport);
        // The cast gives null for a customer without a car. Cars still driving are left out, and
        // only waiting ones are compared.
        if (!car || car->State() != Game::CarState::Wait || !car->gameObject()->activeInHierarchy()) continue;
        const Engine::Vector3 s = camera->WorldToScreenPoint(car->transform().position());
        ++parked;
        // More than 40 of the 144 pixels must differ. There is no on-screen test here: a car
        // outside the picture gives an empty box, counts as unseen and fails the equality below.
        parkedSeen += second.Differing(empty, int(s.x) - 6, int(s.y) - 6, int(s.x) + 6, int(s.y) + 6) > 40;
    }
    std::printf("store at 90 s: %d cars parked, %d stand out from the empty lot\n", parked, parkedSeen);
    EXPECT_GT(parked, 0);
    EXPECT_EQ(parkedSeen, parked);

    // A payment: the amount rises above the customer who paid.
    Game::MoneyIncomeObject* popup = nullptr;
    const int paidBefore = paid;
    // Waits for a new payment, since the pop-ups of earlier ones may be over. RunUntil returns on
    // the very frame that raises `paid`.
    ASSERT_TRUE(RunUntil(60, [&] { return paid > paidBefore; }));
    Advance(0.4);
    auto* pool = Game::ObjectsController::Instance();
    ASSERT_TRUE(pool);
    // With several active copies the last one is kept; with none, `popup` stays null and the
    // assertion below ends the test before it is used.
    if (const auto* copies =
            pool->CopiesOf(pool->TemplateObject(Game::ToolsTemplates::Instance().MoneyIncomeObject)))
        for (const auto& c : *copies)
            if (c.IsActive()) popup = c.object->GetComponent<Game::MoneyIncomeObject>();
    ASSERT_TRUE(popup) << "no money pop-up is showing";
    Picture payment;
    shoot("payment", payment);
    const Engine::Vector3 at = camera->WorldToScreenPoint(popup->transform().position());
    EXPECT_GT(payment.Differing(empty, int(at.x) - 10, int(at.y) - 6, int(at.x) + 10, int(at.y) + 6), 20)
        << "the amount shows where it rises";
    Engine::Desktop::SetDrawing(true);
    Engine::Desktop::Close();
}
