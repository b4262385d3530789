#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/resources/FieldReader.h"
#include "game/buildings/QueueWalker.h"
#include "game/buildings/Waypoints.h"

namespace Game {

// The service points of a building and the waiting line in front of them.
//
// Every join gets a ticket. A place remembers the walker and its ticket; an arrival, a finished service or
// a recorded action of an earlier visit carries the old ticket and is ignored, so a pooled body that
// joins the same building again is never served for its previous visit. A walker that gave up (or whose
// object is gone, or whose pooled body started a new life) loses its place at the queue's next move.
class Queue : public Engine::Component {
    ENGINE_COMPONENT(Queue)
public:
    using Ticket = std::uint64_t;
    using InteractHandler = std::function<void(IQueueWalker&, Engine::Transform&)>;

    std::vector<Engine::Transform*> interactPoints;
    Engine::Ref<Waypoints> queuePlaces;

    void Serialize(Engine::FieldReader& f) {
        f("interactPoints", interactPoints)("queuePlaces", queuePlaces);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    void Init(InteractHandler onInteract);
    bool Add(IQueueWalker* obj);
    // Frees the first service point `obj` holds, then moves the line up.
    void Leave(IQueueWalker* obj);
    // Leave, only if `obj` still holds a service point under `ticket`.
    void Leave(IQueueWalker* obj, Ticket ticket);
    // Frees whatever place `obj` holds (it gave up), then moves the line up. True when it held one.
    bool Remove(IQueueWalker* obj);
    void CheckQueue();

    bool HasPlace() const;
    int Booked() const;
    int FreePlaces() const;
    int Capacity() const;
    IQueueWalker* FirstInQueue() const;

    // The ticket of `obj`'s current place, 0 when it holds none.
    Ticket TicketOf(const IQueueWalker* obj) const;
    // Occupants, for the screens and tests: none where free.
    IQueueWalker* InteractOccupant(std::size_t i) const;
    IQueueWalker* PlaceOccupant(std::size_t i) const;
    std::size_t InteractCount() const { return interactPointsAvailable.size(); }
    std::size_t PlacesCount() const { return queuePlacesAvailable.size(); }

private:
    struct Seat {
        IQueueWalker* walker = nullptr;
        Engine::Ref<Engine::Component> life;  // set when the walker is a component
        bool hasLife = false;
        Ticket ticket = 0;
        std::uint64_t visit = 0;
        bool Free() const { return walker == nullptr; }
        // Checked in this order: a destroyed walker must not be asked anything.
        bool Gone() const {
            return walker && ((hasLife && !life) || walker->GaveUp() || walker->Visit() != visit);
        }
        void Clear() { *this = Seat{}; }
    };
    bool PointActive(std::size_t i) const;
    Engine::Vector3 PlacePosition(std::size_t i) const;
    void SendToPoint(std::size_t i, const Seat& seat);
    void SendToPlace(std::size_t i, const Seat& seat);
    bool DropGone();
    void DropSeatsOf(const IQueueWalker* obj);
    Seat NewSeat(IQueueWalker* obj);

    std::vector<Seat> interactPointsAvailable;
    std::vector<Seat> queuePlacesAvailable;
    InteractHandler onInteract;
    Ticket nextTicket = 0;
};

}  // namespace Game
