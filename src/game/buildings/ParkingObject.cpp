/*
 * Reads the parking's layout from its child objects and hands out places in it. Rows are filled
 * first, in child order, and the underground level takes cars only when no row has a free place.
 * RefreshPlaces() spreads the capacity in the same order by switching objects on and off, and
 * booking skips whatever is inactive. A car must give back the line pointer it received, because
 * that is how its row or the underground level is found again.
 */
#include "game/buildings/ParkingObject.h"

#include <algorithm>
#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/core/Strings.h"
#include "game/buildings/BuildingPopups.h"

namespace Game {

namespace {

}  // namespace

Line::Line(Engine::Transform* row) : Enter(row) {
    // A missing row leaves the line without places, so its TryGetPlace() returns null.
    if (!row || !row->gameObject()) return;
    for (Engine::GameObject* child : row->gameObject()->children()) {
        if (Engine::Strings::ToLower(child->name) == "exit")
            Exit = &child->transform();
        else
            Points.push_back(&child->transform());
    }
    // Free runs parallel to Points: the same index means the same place.
    Free.assign(Points.size(), true);
}

Engine::Transform* Line::TryGetPlace() {
    for (std::size_t i = 0; i < Points.size(); ++i)
        if (Free[i] && Points[i]->gameObject()->activeInHierarchy()) {
            Free[i] = false;
            return Points[i];
        }
    return nullptr;
}

bool Line::ReleasePlace(const Engine::Transform* point) {
    for (std::size_t i = 0; i < Points.size(); ++i)
        if (Points[i] == point) {
            Free[i] = true;
            return true;
        }
    return false;
}

// The value may be negative, as RefreshPlaces() passes what is left after the rows; that counts as
// closed and shows the grass.
void UndergroundParking::SetCapacity(int value) {
    capacity = value;
    if (grass) grass->SetActive(capacity <= 0);
    if (parking) parking->SetActive(capacity > 0);
}

bool UndergroundParking::HasPlace() const {
    // If the capacity drops below the number of booked cars, new ones are refused until enough
    // have left.
    return gameObject() && gameObject()->activeInHierarchy() && booked < capacity;
}

bool UndergroundParking::TryGetParkingPlace(Engine::Transform*& enterOut, Engine::Transform*& placeOut,
                                            Engine::Transform*& exitOut) {
    if (!HasPlace()) {
        enterOut = placeOut = exitOut = nullptr;
        return false;
    }
    ++booked;
    enterOut = enter;
    placeOut = place;
    exitOut = exit;
    return true;
}

void UndergroundParking::ReleasePlace() {
    // Never below zero: a stray release must not open an extra place.
    if (booked > 0) --booked;
}

void ParkingObject::Awake() {
    BuildingObject::Awake();
    ReadLayout();
}

void ParkingObject::ReadLayout() {
    // The rows hold the booking flags, so reading twice would duplicate the lines. Without a game
    // object the flag stays unset and a later call tries again.
    if (layoutRead || !gameObject()) return;
    layoutRead = true;
    for (Engine::GameObject* child : gameObject()->children()) {
        const std::string n = Engine::Strings::ToLower(child->name);
        if (n == "exit") {
            exit = &child->transform();
        } else if (n.find("line") != std::string::npos) {
            lines.emplace_back(&child->transform());
        } else if (auto* u = child->GetComponent<UndergroundParking>()) {
            undergroundParking = u;
        } else if (n == "vipplace") {
            vipPlace = &child->transform();
        } else if (n == "empty") {
            emptyLineEnter = &child->transform();
            for (Engine::GameObject* e : child->children())
                if (Engine::Strings::ToLower(e->name) == "exit") {
                    emptyLineExit = &e->transform();
                    break;
                }
        }
    }
}

std::optional<ParkingPlace> ParkingObject::TryGetPlace() {
    ReadLayout();
    for (Line& line : lines) {
        if (!line.Enter || !line.Enter->gameObject()->activeInHierarchy()) continue;
        if (Engine::Transform* p = line.TryGetPlace()) return ParkingPlace{line.Enter, p, line.Exit, false};
    }
    // All cars below ground share one set of transforms, so only a counter limits them.
    if (UndergroundParking* u = undergroundParking.get()) {
        ParkingPlace place;
        place.underground = true;
        if (u->TryGetParkingPlace(place.line, place.place, place.exit)) return place;
    }
    return std::nullopt;
}

bool ParkingObject::ReleasePlace(const Engine::Transform* line, const Engine::Transform* point) {
    if (!line) return false;
    // The point is not compared here, since every underground car has the same one.
    if (UndergroundParking* u = undergroundParking.get(); u && u->enter == line) {
        // Returning false with nothing booked keeps the caller from lowering its own count.
        if (u->booked <= 0) return false;
        u->ReleasePlace();
        return true;
    }
    for (Line& l : lines)
        if (l.Enter == line) return l.ReleasePlace(point);
    return false;
}

void ParkingObject::RefreshPlaces(int places) {
    ReadLayout();
    for (Line& line : lines) {
        if (!line.Enter) continue;
        if (places <= 0) {
            line.Enter->gameObject()->SetActive(false);
            continue;
        }
        line.Enter->gameObject()->SetActive(true);
        // With two rows of 4 and a capacity of 6, the first row is full, the second shows 2 and
        // hides 2, and places ends at -2, which closes the underground. With 11, the rows take 8
        // and the remaining 3 go below ground.
        for (Engine::Transform* p : line.Points) {
            p->gameObject()->SetActive(places > 0);
            --places;
        }
    }
    if (UndergroundParking* u = undergroundParking.get()) u->SetCapacity(places);
}

void ParkingObject::SetFreePlaces(int value) {
    // Only the displayed number changes; bookings and capacity are not touched.
    if (Engine::TextMesh* t = placeCounter.get()) t->text = std::to_string(value);
}

void ParkingObject::Click(int tabIndex) {
    BuildingPopups::ShowParkingUpgradesPopup(tabIndex);
}

Engine::Transform* ParkingObject::UndergroundCustomerPlace() const {
    UndergroundParking* u = undergroundParking.get();
    return u ? u->customerResp : nullptr;
}

}  // namespace Game
