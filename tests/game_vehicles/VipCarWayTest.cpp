// The VIP car's way out of the parking never has it drive backwards, also where the empty line's entrance is
// nearer to the VIP place's aisle than the turn radius (the shipped first world's lot).
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "game/vehicles/VipCar.h"

namespace {

Engine::Transform& Point(const char* name, Engine::Vector3 at, float yaw) {
    auto* go = Engine::GameObject::Create(name);
    go->transform().SetPosition(at);
    go->transform().SetLocalEulerAngles({0, yaw, 0});
    return go->transform();
}

}  // namespace

TEST(VipCarWayTest, TheWayOutNeverReverses) {
    Engine::Loop::ResetAll();
    struct Case {
        const char* name;
        float lineZ;  // the empty line's entrance, ahead of the VIP place
    };
    for (const Case& c : {Case{"entrance within the turn radius", 7.6f}, Case{"entrance well ahead", 11.f}}) {
        SCOPED_TRACE(c.name);
        Engine::Transform& v = Point("VipPlace", {-8.1f, 0, 5.8f}, 0);
        Engine::Transform& l = Point("EmptyLine", {-7, 0, c.lineZ}, 90);
        Engine::Transform& lx = Point("EmptyLineExit", {7, 0, c.lineZ}, 180);
        Engine::Transform& px = Point("ParkingExit", {7, 0, -9}, 180);
        Engine::Transform& roadExit = Point("RoadParkingExit", {7, 0, -12.5f}, 270);
        Engine::Transform& exit = Point("Exit", {-60, 0, -12.5f}, 270);
        const std::vector<Game::VipCar::WayPoint> way = Game::VipCar::WayOut(v, l, lx, px, roadExit, exit, 1);
        ASSERT_GE(way.size(), 6u);
        Engine::Vector3 from = v.position();
        for (const auto& [to, angles] : way) {
            Engine::Transform& heading = Point("Heading", {0, 0, 0}, angles.y);
            const Engine::Vector3 d = to - from, f = heading.forward();
            EXPECT_GE(d.x * f.x + d.z * f.z, -1e-3f) << "to (" << to.x << ", " << to.z << ") arriving at yaw " << angles.y;
            from = to;
        }
        EXPECT_FLOAT_EQ(way.back().first.x, -60);
    }
    Engine::Loop::ResetAll();
}
