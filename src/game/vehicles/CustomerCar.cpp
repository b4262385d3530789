/*
 * Takes a customer car through one trip, where each drive names the next step as its arrival
 * callback: to the road's parking entrance, into a granted place, and, once the customer is back,
 * out to a road's exit. A car that gets no place goes straight to the exit. The place is held from
 * its grant until the customer returns or the car is deactivated, and the state tells whether
 * there is one to give back.
 */
#include "game/vehicles/CustomerCar.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/vehicles/CarsController.h"

namespace Game {

namespace {

// Unit direction, or zero for points on top of each other (the scene may stack them).
Engine::Vector3 Direction(const Engine::Vector3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated comparison so that a NaN length also gives zero instead of spreading
    // into the way points.
    if (!(length > 1e-6f)) return Engine::Vector3(0);
    return v / length;
}

}  // namespace

bool CustomerCar::IsActive() const {
    return Car::IsActive() || state != CarState::Exit;
}

void CustomerCar::SetIsActive(bool value) {
    if (!value) {
        // A car on its way in or parked holds its place until it leaves: give it back, or it stays taken
        // for the rest of the scene (a pool clears its copies on every show of the world).
        if (state == CarState::MoveToPark || state == CarState::Wait)
            if (CarsController* controller = Controller()) controller->ReleasePlace(lineEnter, place);
        // The state and the place pointers are reset only after the release above has used them. A
        // second call then finds nothing to give back.
        state = CarState::Exit;
        ClearPlace();
    }
    Car::SetIsActive(value);
}

CarsController* CustomerCar::Controller() const {
    return controller.get();
}

void CustomerCar::ClearPlace() {
    lineEnter = place = lineExit = nullptr;
    undergroundParking = false;
    way.clear();
}

void CustomerCar::Init(IRoadsSource* source, Road* roadToUse) {
    ClearPlace();
    // A source of another type leaves this null, and CheckParkingPlace then sends the car past the
    // parking.
    controller = dynamic_cast<CarsController*>(source);
    Car::Init(source, roadToUse);
    state = CarState::Start;
    Road* r = road.get();
    if (!r || !r->ParkingEnter) {
        Engine::Debug::LogWarning("CustomerCar " + gameObject()->name + ": its road has no parking entrance");
        ToExit();
        return;
    }
    MoveTo(
        r->ParkingEnter->position(), r->ParkingEnter->eulerAngles(), [this] { CheckParkingPlace(); },
        rotateRadius);
}

void CustomerCar::CheckParkingPlace() {
    CarsController* controller = Controller();
    Road* r = road.get();
    Engine::Transform* parkingEnter = controller ? controller->ParkingEnter() : nullptr;
    // TryGetParkingPlace stands last in the chain, so a place is taken only when everything else
    // needed for the entry way is there.
    if (!controller || !r || !r->ParkingEnter || !parkingEnter ||
        !controller->TryGetParkingPlace(lineEnter, place, lineExit, undergroundParking)) {
        ClearPlace();
        ToExit();
        return;
    }
    if (!lineEnter || !place) {
        Engine::Debug::LogWarning("CustomerCar " + gameObject()->name +
                                  ": the parking gave an incomplete place");
        // Even an incomplete place was granted, so it is released before ClearPlace wipes the
        // pointers that identify it.
        controller->ReleasePlace(lineEnter, place);
        ClearPlace();
        ToExit();
        return;
    }
    state = CarState::MoveToPark;
    way = EntryWay(*parkingEnter, *r->ParkingEnter, *lineEnter, *place, rotateRadius);
    DriveWay(way, 0, [this] { OnArrive(); });
}

// Way points stop r short of a corner to leave room for the turn. With P at (0,0,0), Q at
// (0,0,-10), the line at (20,0,0) and r = 3, the first three points are (0,0,-3), (1,0,0) and
// (17,0,0). Angles of 0 and 90 give 45 between P and the line. The last two points are one unit
// past the line's start and the place itself.
std::vector<CustomerCar::WayPoint> CustomerCar::EntryWay(const Engine::Transform& p,
                                                         const Engine::Transform& q,
                                                         const Engine::Transform& line,
                                                         const Engine::Transform& spot, float r) {
    const Engine::Vector3 pp = p.position();
    const Engine::Vector3 pa = p.eulerAngles();
    const Engine::Vector3 lp = line.position();
    const Engine::Vector3 la = line.eulerAngles();
    const Engine::Vector3 toLine = Direction(lp - pp);
    const Engine::Vector3 half = (pa + la) * 0.5f;
    return {
        {pp - Direction(pp - q.position()) * r, pa},
        {pp + toLine, half},
        {lp - toLine * r, half},
        {lp + line.forward(), la},
        {spot.position(), spot.eulerAngles()},
    };
}

void CustomerCar::OnArrive() {
    state = CarState::Wait;
    if (Engine::Animator* a = Animator()) a->SetBool("Move", false);
    // The state is already Wait, so IsActive still reports the hidden car as in use.
    if (undergroundParking) gameObject()->SetActive(false);
    if (CarsController* controller = Controller()) controller->OnCarArrive(this);
}

// An underground car is hidden, so its customer appears at the parking's own point. Without that
// point, or above ground, it is two units in front of the car.
Engine::Vector3 CustomerCar::CustomerPoint() const {
    if (undergroundParking) {
        CarsController* controller = Controller();
        if (Engine::Transform* t = controller ? controller->UndergroundCustomerPlace() : nullptr)
            return t->position();
    }
    return transform().position() + transform().forward() * 2.f;
}

Engine::Vector3 CustomerCar::CustomerAngle() const {
    if (undergroundParking) {
        CarsController* controller = Controller();
        if (Engine::Transform* t = controller ? controller->UndergroundCustomerPlace() : nullptr)
            return t->eulerAngles();
    }
    return transform().eulerAngles();
}

void CustomerCar::OnCustomerReturn() {
    if (state != CarState::Wait) return;  // a second call must not release the place twice
    gameObject()->SetActive(true);
    CarsController* controller = Controller();
    // Released before the drive out, so another car can be given the place while this one is
    // leaving. The state then moves off Wait, which keeps SetIsActive from releasing it again.
    if (controller) controller->ReleasePlace(lineEnter, place);
    state = CarState::MoveFromPark;
    way.clear();
    const float r = rotateRadius;
    Engine::Transform* x = controller ? controller->ParkingExit() : nullptr;
    if (lineEnter && place && !undergroundParking) {
        const Engine::Vector3 lp = lineEnter->position();
        const Engine::Vector3 d = lp - place->position();
        const float k = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Far from the line's start the car aims past it by the distance less r, otherwise at the
        // start itself. With r = 2 the limit is 3: a distance of 5 gives a point 3 units ahead, a
        // distance of 2 gives the start.
        way.push_back({k > 1.5f * r ? lp + lineEnter->forward() * (k - r) : lp, lineEnter->eulerAngles()});
    }
    if (lineEnter && lineExit) {
        const Engine::Vector3 ep = lineExit->position();
        way.push_back({ep - Direction(ep - lineEnter->position()) * r, lineEnter->eulerAngles()});
        if (x) way.push_back({x->position() - Direction(x->position() - ep) * r, lineExit->eulerAngles()});
    }
    if (x && controller) {
        // The car may leave by another road than it came on, and ToExit then uses that road's
        // exit. It keeps its own road when the controller has none to offer.
        if (Road* next = controller->GetRandomRoad()) road = next;
        if (Road* rd = road.get(); rd && rd->ParkingExit) {
            const Engine::Vector3 rp = rd->ParkingExit->position();
            way.push_back({rp - Direction(rp - x->position()) * r, x->eulerAngles()});
        }
    }
    DriveWay(way, 0, [this] { ToExit(); });
}

void CustomerCar::ToExit() {
    state = CarState::Exit;
    Road* r = road.get();
    if (!r || !r->Exit) {
        // With no exit to drive to, the trip ends where the car stands.
        Hide();
        return;
    }
    MoveTo(r->Exit->position(), r->Exit->eulerAngles(), [this] { Hide(); });
}

}  // namespace Game
