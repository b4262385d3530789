/*
 * Seats walkers at interact points, where they are served, and at waiting places behind them.
 * Add() sends a newcomer to a free point if nobody waits, otherwise behind the last in line;
 * arrival at a point calls the handler given to Init(). Leave() or Remove() frees a seat, and
 * CheckQueue() then moves the others up. Two seat arrays, matched by index to the points and
 * places, hold the whole state, so Init() has to size them first. Each seat carries a ticket that
 * tells one visit of a walker from the next.
 */
#include "game/buildings/Queue.h"

#include "engine/core/GameObject.h"

namespace Game {

void Queue::Init(InteractHandler handler) {
    onInteract = std::move(handler);
    // Every seat is emptied here, and points or places added later get no seat until Init() runs
    // again.
    interactPointsAvailable.assign(interactPoints.size(), Seat{});
    queuePlacesAvailable.assign(queuePlaces ? queuePlaces->Points.size() : 0, Seat{});
}

// An inactive point accepts no new walker and is left out of the counts, although someone may
// still hold its seat.
bool Queue::PointActive(std::size_t i) const {
    Engine::Transform* p = i < interactPoints.size() ? interactPoints[i] : nullptr;
    return p && p->gameObject() && p->gameObject()->activeInHierarchy();
}

Engine::Vector3 Queue::PlacePosition(std::size_t i) const {
    return queuePlaces && i < queuePlaces->Points.size() ? queuePlaces->Points[i] : Engine::Vector3(0);
}

Queue::Seat Queue::NewSeat(IQueueWalker* obj) {
    Seat s;
    s.walker = obj;
    // Only a walker that is also a Component can have its lifetime followed by the seat.
    if (auto* c = dynamic_cast<Engine::Component*>(obj)) {
        s.life = c;
        s.hasLife = true;
    }
    // Incremented before use, as TicketOf() returns 0 to say that a walker holds no seat.
    s.ticket = ++nextTicket;
    s.visit = obj->Visit();
    return s;
}

void Queue::SendToPoint(std::size_t i, const Seat& seat) {
    // Stored before MoveTo(), so that a walker that arrives at once already finds its own ticket
    // in the seat.
    interactPointsAvailable[i] = seat;
    Engine::Transform* point = interactPoints[i];
    const Engine::Vector3 look = point->position() + point->forward();
    IQueueWalker* walker = seat.walker;
    const Ticket ticket = seat.ticket;
    // The walk may outlast the queue, so the callback holds a reference it can test and not a bare
    // this.
    Engine::Ref<Queue> self(this);
    walker->MoveTo(point->position(), look, [self, i, walker, ticket] {
        Queue* q = self.get();
        if (!q || i >= q->interactPointsAvailable.size()) return;
        const Seat& s = q->interactPointsAvailable[i];
        // A late arrival of an earlier visit or of a walker that lost its place does nothing.
        if (s.walker != walker || s.ticket != ticket) return;
        if (q->onInteract) q->onInteract(*walker, *q->interactPoints[i]);
    });
}

void Queue::SendToPlace(std::size_t i, const Seat& seat) {
    queuePlacesAvailable[i] = seat;
    // No arrival callback: reaching a waiting place starts nothing, and CheckQueue() decides when
    // the walker goes on.
    seat.walker->MoveTo(PlacePosition(i), std::nullopt, nullptr);
}

bool Queue::DropGone() {
    bool dropped = false;
    for (auto* seats : {&interactPointsAvailable, &queuePlacesAvailable})
        for (Seat& s : *seats)
            if (s.Gone()) {
                s.Clear();
                dropped = true;
            }
    return dropped;
}

void Queue::DropSeatsOf(const IQueueWalker* obj) {
    for (auto* seats : {&interactPointsAvailable, &queuePlacesAvailable})
        for (Seat& s : *seats)
            if (s.walker == obj) s.Clear();
}

bool Queue::Add(IQueueWalker* obj) {
    if (!obj) return false;
    // A body that joins again while an earlier visit still holds a place: that visit is over.
    const bool stale = TicketOf(obj) != 0;
    if (stale) DropSeatsOf(obj);
    // Gaps are closed before the newcomer is placed, so those already waiting move up ahead of it.
    if (DropGone() || stale) CheckQueue();

    const std::size_t places = queuePlacesAvailable.size();
    if (places > 0) {
        // Newcomers join behind the last walker and never fill a gap further ahead, so a taken
        // last place means the line is full.
        if (!queuePlacesAvailable[places - 1].Free()) return false;
        // Searches from the back for the last walker. With 4 places and the first two taken, k
        // goes 2, 1 and stops, and the newcomer gets place 2. Testing k before the decrement keeps
        // the unsigned index from wrapping below zero.
        for (std::size_t k = places - 1; k-- > 0;)
            if (!queuePlacesAvailable[k].Free()) {
                SendToPlace(k + 1, NewSeat(obj));
                return true;
            }
    }
    // Reached only when all waiting places are free, so nobody is overtaken on the way to a point.
    for (std::size_t i = 0; i < interactPointsAvailable.size(); ++i)
        if (interactPointsAvailable[i].Free() && PointActive(i)) {
            SendToPoint(i, NewSeat(obj));
            return true;
        }
    if (places > 0 && queuePlacesAvailable[0].Free()) {
        SendToPlace(0, NewSeat(obj));
        return true;
    }
    return false;
}

// Frees an interact point only; a walker still in a waiting place keeps it and needs Remove() to
// give it up. The line is checked even when nothing was freed.
void Queue::Leave(IQueueWalker* obj) {
    if (!obj) return;
    for (Seat& s : interactPointsAvailable)
        if (s.walker == obj) {
            s.Clear();
            break;
        }
    CheckQueue();
}

void Queue::Leave(IQueueWalker* obj, Ticket ticket) {
    if (!obj) return;
    for (Seat& s : interactPointsAvailable)
        if (s.walker == obj && s.ticket == ticket) {
            s.Clear();
            CheckQueue();
            return;
        }
}

bool Queue::Remove(IQueueWalker* obj) {
    if (!obj || TicketOf(obj) == 0) return false;
    DropSeatsOf(obj);
    CheckQueue();
    return true;
}

void Queue::CheckQueue() {
    DropGone();
    // One pass from front to back is enough, as each walker moves only into places already settled
    // ahead of it. With place 0 free, A in 1, B in 2 and no free point, A moves to 0 and B then
    // finds 1 free.
    for (std::size_t i = 0; i < queuePlacesAvailable.size(); ++i) {
        if (queuePlacesAvailable[i].Free()) continue;
        std::size_t target = i;
        while (target > 0 && queuePlacesAvailable[target - 1].Free()) --target;
        // Only a walker with nobody in front may go to a point, which keeps the order of arrival.
        if (target == 0) {
            bool served = false;
            for (std::size_t p = 0; p < interactPointsAvailable.size(); ++p)
                if (interactPointsAvailable[p].Free() && PointActive(p)) {
                    // Copied before the clear, because SendToPoint() takes a reference and would
                    // otherwise get an emptied seat. The ticket moves along, so it remains the
                    // same visit.
                    const Seat seat = queuePlacesAvailable[i];
                    queuePlacesAvailable[i].Clear();
                    SendToPoint(p, seat);
                    served = true;
                    break;
                }
            // The walker has left the line and its old place is free for the next one in this same
            // pass.
            if (served) continue;
        }
        if (target != i) {
            const Seat seat = queuePlacesAvailable[i];
            queuePlacesAvailable[i].Clear();
            SendToPlace(target, seat);
        }
    }
}

bool Queue::HasPlace() const {
    for (const Seat& s : queuePlacesAvailable)
        if (s.Free()) return true;
    for (std::size_t i = 0; i < interactPointsAvailable.size(); ++i)
        if (interactPointsAvailable[i].Free() && PointActive(i)) return true;
    return false;
}

int Queue::Booked() const {
    int n = 0;
    for (const Seat& s : queuePlacesAvailable) n += s.Free() ? 0 : 1;
    for (std::size_t i = 0; i < interactPointsAvailable.size(); ++i)
        n += !interactPointsAvailable[i].Free() && PointActive(i) ? 1 : 0;
    return n;
}

int Queue::FreePlaces() const {
    int n = 0;
    for (const Seat& s : queuePlacesAvailable) n += s.Free() ? 1 : 0;
    for (std::size_t i = 0; i < interactPointsAvailable.size(); ++i)
        n += interactPointsAvailable[i].Free() && PointActive(i) ? 1 : 0;
    return n;
}

// Counts free and taken alike: 4 places and 3 points, one of them inactive, give 6. Booked() and
// FreePlaces() add up to this while points and places are as Init() saw them.
int Queue::Capacity() const {
    int n = static_cast<int>(queuePlaces ? queuePlaces->Points.size() : 0);
    for (std::size_t i = 0; i < interactPoints.size(); ++i) n += PointActive(i) ? 1 : 0;
    return n;
}

// Goes by seat index, points before places, and not by ticket, so among walkers at the points it
// need not be the one who came first.
IQueueWalker* Queue::FirstInQueue() const {
    for (const Seat& s : interactPointsAvailable)
        if (!s.Free()) return s.walker;
    for (const Seat& s : queuePlacesAvailable)
        if (!s.Free()) return s.walker;
    return nullptr;
}

Queue::Ticket Queue::TicketOf(const IQueueWalker* obj) const {
    if (!obj) return 0;
    for (auto* seats : {&interactPointsAvailable, &queuePlacesAvailable})
        for (const Seat& s : *seats)
            if (s.walker == obj) return s.ticket;
    return 0;
}

IQueueWalker* Queue::InteractOccupant(std::size_t i) const {
    // An index out of range gives null, so callers may probe without knowing the size.
    return i < interactPointsAvailable.size() ? interactPointsAvailable[i].walker : nullptr;
}

IQueueWalker* Queue::PlaceOccupant(std::size_t i) const {
    return i < queuePlacesAvailable.size() ? queuePlacesAvailable[i].walker : nullptr;
}

}  // namespace Game
