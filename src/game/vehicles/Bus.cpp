/*
 * Runs a bus trip as a state machine: to the stop, unloading, a pause, then out to the road's
 * exit, where it hides. The driving states advance through the completion callbacks of Car's
 * movement, the waiting ones through a timer in Update. Both drives use the member way, which
 * DriveWay reads by reference, so it is filled before Move and must stay unchanged until the drive
 * ends.
 */
#include "game/vehicles/Bus.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace Game {

std::vector<Bus::WayPoint> Bus::WayTo(const Engine::Transform& p, const Engine::Vector3& busPosition,
                                      const Engine::Transform& s, float r) {
    // The first point lies straight ahead of the road's start, 1.5 radii less than the distance to
    // the stop: at distance 10 and radius 2 that is 7. The second is halfway from there to the
    // stop, turned towards the side the stop is on.
    const float k = glm::distance(s.position(), busPosition);
    const Engine::Vector3 w1 = p.position() + p.forward() * (k - 1.5f * r);
    const Engine::Vector3 w2 = (w1 + s.position()) * 0.5f;
    const float side = glm::dot(s.position() - w1, p.right());
    return {
        {w1, p.eulerAngles()},
        {w2, QuarterTurn(p.eulerAngles(), side)},
        {s.position(), s.eulerAngles()},
    };
}

std::vector<Bus::WayPoint> Bus::WayOut(const Engine::Transform& s, const Engine::Transform& e, float r) {
    const float k = glm::distance(e.position(), s.position());
    // Mirrors WayTo: this point lies behind the exit on its own heading, so the last leg runs
    // straight out.
    const Engine::Vector3 x = e.position() - e.forward() * (k - 1.5f * r);
    const float side = glm::dot(x - s.position(), s.right());
    return {
        {(s.position() + x) * 0.5f, QuarterTurn(s.eulerAngles(), side)},
        {x, e.eulerAngles()},
        {e.position(), e.eulerAngles()},
    };
}

Bus::WayPoint Bus::PassengerPlace(const Engine::Transform& bus, float u1, float u2) {
    return {bus.position() + bus.right() * u1 + bus.forward() * u2, QuarterTurn(bus.eulerAngles(), 1)};
}

void Bus::Init(IRoadsSource* controller, int passengers, SpawnCustomer spawn, Road* roadToUse) {
    Passengers = passengers < 0 ? 0 : passengers;
    spawnCustomer = std::move(spawn);
    Init(controller, roadToUse);
}

void Bus::Init(IRoadsSource* controller, Road* roadToUse) {
    passengersOut = 0;
    wait = 0;
    way.clear();
    // Must come before the way is built: it settles which road is used and places the bus, and
    // WayTo measures from that position.
    Car::Init(controller, roadToUse);
    stop = controller ? controller->BusStop() : nullptr;
    Road* r = road.get();
    if (!r || !r->Resp || !stop) {
        Engine::Debug::LogWarning("Bus " + gameObject()->name +
                                  ": no road or no stop; its passengers step out where it is");
        OnStop();
        return;
    }
    state = BusState::ToStop;
    way = WayTo(*r->Resp, transform().position(), *stop, rotateRadius);
    Move(0, [this] { OnStop(); });
}

void Bus::Move(std::size_t step, std::function<void()> onArrive) {
    DriveWay(way, step, std::move(onArrive));
}

void Bus::OnStop() {
    if (Engine::Animator* a = Animator()) a->SetBool("Move", false);
    state = BusState::Unloading;
    OnArrived.Invoke(*this);
    wait = Passengers > 0 ? Engine::Random::Range(MinStepOut, MaxStepOut) : 0.f;
    // Update lets a passenger out before it compares counts, so an empty bus has to skip Unloading
    // altogether.
    if (Passengers <= 0) {
        state = BusState::Pausing;
        wait = Engine::Random::Range(MinPause, MaxPause);
    }
}

void Bus::Update() {
    if (state != BusState::Unloading && state != BusState::Pausing) return;
    // With 0.1 left, a frame of 0.5 gives -0.4: one passenger leaves, a draw of 0.3 gives -0.1, a
    // second leaves, and a draw of 0.4 ends the loop at 0.3.
    wait -= static_cast<float>(Engine::Time::deltaTime());
    // A long frame lets several passengers out; what is left of it counts towards the next wait.
    while (wait <= 0 && state == BusState::Unloading) {
        // One draw after the other: a call's arguments come in an order each compiler picks, and a seed
        // must let out the same passengers on every platform.
        const float along = Engine::Random::Range(-1.f, 1.f);
        const float across = Engine::Random::Range(0.5f, 1.f);
        const WayPoint place = PassengerPlace(transform(), across, along);
        ++passengersOut;
        if (spawnCustomer) spawnCustomer(place.first, place.second);
        if (passengersOut >= Passengers) {
            state = BusState::Pausing;
            // Added to the remainder, so a very long frame can use up the pause too and the bus
            // leaves in the same frame.
            wait += Engine::Random::Range(MinPause, MaxPause);
        } else {
            wait += Engine::Random::Range(MinStepOut, MaxStepOut);
        }
    }
    if (state == BusState::Pausing && wait <= 0) Leave();
}

void Bus::Leave() {
    state = BusState::Leaving;
    Road* r = road.get();
    if (!stop || !r || !r->Exit) {
        Hide();
        return;
    }
    way = WayOut(*stop, *r->Exit, rotateRadius);
    Move(0, [this] { Hide(); });
}

void Bus::Hide() {
    state = BusState::Idle;
    spawnCustomer = nullptr;
    Car::Hide();
}

void Bus::SetIsActive(bool value) {
    if (!value) {
        state = BusState::Idle;
        spawnCustomer = nullptr;
    }
    Car::SetIsActive(value);
}

}  // namespace Game
