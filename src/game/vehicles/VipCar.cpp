/*
 * Drives a car to the VIP place, holds it through a tap and a customer's visit, then drives it off
 * and hides it. Init and MoveOut each build a list of waypoints and hand it to DriveWay with a
 * callback for its end. In between, Wait arms the tap, WaitForCustomer replaces it with the return
 * callback, and OnCustomerReturn fires that. The stored callbacks are the visit's state, so Init,
 * Hide and deactivation clear what the last visit left.
 */
#include "game/vehicles/VipCar.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/vehicles/CarsController.h"

namespace Game {

// Each corner gets one point r before it and one r after it, which leaves room for the turn. With
// r = 3 and Q 20 units from the road start, the first point lies 17 units along the road. The last
// leg stops 1.5 r short of V, then shifts sideways: a midpoint turned a quarter towards V, then V
// itself with its own heading.
std::vector<VipCar::WayPoint> VipCar::WayIn(const Engine::Transform& rp, const Engine::Transform& q,
                                            const Engine::Transform& p, const Engine::Transform& v, float r) {
    const Engine::Vector3 w1 = rp.position() + rp.forward() * (glm::distance(q.position(), rp.position()) - r);
    const Engine::Vector3 w2 = q.position() + p.forward() * r;
    const Engine::Vector3 w3 = w2 + p.forward() * (glm::distance(p.position(), w2) - r);
    const Engine::Vector3 w4 = p.position() + v.forward() * r;
    const Engine::Vector3 x = w4 + v.forward() * (glm::distance(v.position(), w4) - 1.5f * r);
    // The sign tells on which side of the approach V lies, and so which way the quarter turn goes.
    const float side = glm::dot(v.position() - x, v.right());
    return {
        {w1, rp.eulerAngles()},
        {w2, p.eulerAngles()},
        {w3, p.eulerAngles()},
        {w4, v.eulerAngles()},
        {x, v.eulerAngles()},
        {(x + v.position()) * 0.5f, QuarterTurn(v.eulerAngles(), side)},
        {v.position(), v.eulerAngles()},
    };
}

std::vector<VipCar::WayPoint> VipCar::WayOut(const Engine::Transform& v, const Engine::Transform& l,
                                             const Engine::Transform& lx, const Engine::Transform& px,
                                             const Engine::Transform& roadParkingExit,
                                             const Engine::Transform& exit, float r) {
    // With L 10 units from V and r = 3, x lies 5.5 units behind L and the next leg runs 2.5 units
    // ahead. With L only 7 units away, x is 2.5 behind L, ahead becomes -0.5 and that leg is left
    // out.
    const Engine::Vector3 x = l.position() - v.forward() * (glm::distance(l.position(), v.position()) - 1.5f * r);
    const float side = glm::dot(x - v.position(), v.right());
    std::vector<WayPoint> way = {
        {(v.position() + x) * 0.5f, QuarterTurn(v.eulerAngles(), side)},
        {x, v.eulerAngles()},
    };
    // With the empty line's entrance nearer than the turn radius the next leg would reverse the car: it turns
    // from where it stands instead.
    if (const float ahead = glm::distance(l.position(), x) - r; ahead > 0) way.push_back({x + v.forward() * ahead, v.eulerAngles()});
    // Each of these legs ends r before the next corner, except the last, which runs right up to
    // the road's exit.
    way.insert(way.end(), {
        {l.position() + l.forward() * (glm::distance(lx.position(), l.position()) - r), l.eulerAngles()},
        {lx.position() + lx.forward() * (glm::distance(px.position(), lx.position()) - r), lx.eulerAngles()},
        {px.position() + px.forward() * (glm::distance(roadParkingExit.position(), px.position()) - r),
         px.eulerAngles()},
        {exit.position(), exit.eulerAngles()},
    });
    return way;
}

// The stored source is an interface; null when it is not a CarsController, and Init and MoveOut
// then fall back as if the parking points were not set.
CarsController* VipCar::Controller() const {
    return dynamic_cast<CarsController*>(carsController);
}

void VipCar::ShowWaitEffect(bool value) {
    if (Engine::GameObject* effect = waitEffect.get()) effect->SetActive(value);
}

void VipCar::Init(IRoadsSource* controller, Road* roadToUse) {
    Car::Init(controller, roadToUse);
    onHide = nullptr;
    onClick = nullptr;
    onCustomerReturn = nullptr;
    ShowWaitEffect(false);
    AwaitingCustomer = false;
    arrived = false;
    way.clear();
    CarsController* cars = Controller();
    Road* r = road.get();
    Engine::Transform* p = cars ? cars->ParkingEnter() : nullptr;
    Engine::Transform* v = cars ? cars->VipPlace() : nullptr;
    if (r && r->Resp && r->ParkingEnter && p && v)
        way = WayIn(*r->Resp, *r->ParkingEnter, *p, *v, rotateRadius);
    else
        Engine::Debug::LogWarning("VipCar " + gameObject()->name +
                                  ": no parking entrance or VIP place; it waits where it starts");
    // The flag is set before onArrive runs, so the handler already sees Arrived() as true. Unlike
    // the other callbacks, onArrive is not cleared between visits.
    DriveWay(way, 0, [this] {
        arrived = true;
        if (Engine::Animator* a = Animator()) a->SetBool("Move", false);
        if (onArrive) onArrive(this);
    });
}

void VipCar::Wait(std::function<void()> click) {
    onClick = std::move(click);
    ShowWaitEffect(true);
}

// Runs a copy and leaves onClick armed, so further taps call it again until WaitForCustomer,
// MoveOut or a reset clears it.
void VipCar::Click() {
    if (onClick) {
        auto call = onClick;  // the callback may clear it
        call();
    }
}

void VipCar::WaitForCustomer(std::function<void()> onReturn) {
    AwaitingCustomer = true;
    onClick = nullptr;
    onCustomerReturn = std::move(onReturn);
    ShowWaitEffect(false);
}

// Fires once for each WaitForCustomer. The member is emptied before the call, so a handler that
// calls MoveOut or sets a new callback does not have its change overwritten.
void VipCar::OnCustomerReturn() {
    if (onCustomerReturn) {
        auto call = std::move(onCustomerReturn);
        onCustomerReturn = nullptr;
        call();
    }
}

void VipCar::MoveOut(CarCallback hidden) {
    AwaitingCustomer = false;
    onHide = std::move(hidden);
    onClick = nullptr;
    onCustomerReturn = nullptr;
    ShowWaitEffect(false);
    arrived = false;
    way.clear();
    CarsController* cars = Controller();
    Road* r = road.get();
    Engine::Transform* v = cars ? cars->VipPlace() : nullptr;
    Engine::Transform* l = cars ? cars->ParkingEmptyLine() : nullptr;
    Engine::Transform* lx = cars ? cars->ParkingEmptyLineExit() : nullptr;
    Engine::Transform* px = cars ? cars->ParkingExit() : nullptr;
    // The full route needs all of these points; if one is missing the car heads straight for the
    // road's exit, and without that the way stays empty.
    if (v && l && lx && px && r && r->ParkingExit && r->Exit)
        way = WayOut(*v, *l, *lx, *px, *r->ParkingExit, *r->Exit, rotateRadius);
    else if (r && r->Exit)
        way = {{r->Exit->position(), r->Exit->eulerAngles()}};
    DriveWay(way, 0, [this] { Hide(); });
}

// One unit to the car's right: at (5, 0, 2) with right (1, 0, 0), the point is (6, 0, 2).
Engine::Vector3 VipCar::CustomerPoint() const {
    return transform().position() + transform().right();
}

Engine::Vector3 VipCar::CustomerAngle() const {
    return transform().eulerAngles();
}

// onHide comes last, when the visit is fully reset, and is moved out first, so its handler may
// start this car on a new visit at once.
void VipCar::Hide() {
    Car::Hide();
    ShowWaitEffect(false);
    AwaitingCustomer = false;
    arrived = false;
    onClick = nullptr;
    onCustomerReturn = nullptr;
    if (onHide) {
        auto call = std::move(onHide);
        onHide = nullptr;
        call(this);
    }
}

// Deactivation drops onHide without calling it, so whoever passed it to MoveOut hears nothing when
// the car is switched off this way.
void VipCar::SetIsActive(bool value) {
    if (!value) {
        onClick = nullptr;
        onCustomerReturn = nullptr;
        onHide = nullptr;
        AwaitingCustomer = false;
        arrived = false;
    }
    Car::SetIsActive(value);
}

}  // namespace Game
