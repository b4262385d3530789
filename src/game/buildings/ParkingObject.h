#pragma once
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderers.h"
#include "engine/resources/FieldReader.h"
#include "game/buildings/BuildingObject.h"

namespace Game {

// One row of parking places, built from its row object: "exit" children are the exit, the others places.
class Line {
public:
    explicit Line(Engine::Transform* row);
    Engine::Transform* Enter = nullptr;
    std::vector<Engine::Transform*> Points;
    std::vector<bool> Free;
    Engine::Transform* Exit = nullptr;

    Engine::Transform* TryGetPlace();
    bool ReleasePlace(const Engine::Transform* point);
};

// The underground level: all its cars stop at the same place.
class UndergroundParking : public Engine::Component {
    ENGINE_COMPONENT(UndergroundParking)
public:
    Engine::Transform* enter = nullptr;
    Engine::Transform* place = nullptr;
    Engine::Transform* exit = nullptr;
    Engine::Transform* customerResp = nullptr;
    Engine::Ref<Engine::GameObject> parking;
    Engine::Ref<Engine::GameObject> grass;
    int capacity = 0;
    int booked = 0;

    void Serialize(Engine::FieldReader& f) {
        f("enter", enter)("place", place)("exit", exit)("customerResp", customerResp)("parking", parking)(
            "grass", grass)("capacity", capacity);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    void SetCapacity(int value);
    bool HasPlace() const;
    bool TryGetParkingPlace(Engine::Transform*& enterOut, Engine::Transform*& placeOut,
                            Engine::Transform*& exitOut);
    void ReleasePlace();
};

// A place handed to a car.
struct ParkingPlace {
    Engine::Transform* line = nullptr;
    Engine::Transform* place = nullptr;
    Engine::Transform* exit = nullptr;
    bool underground = false;
};

// The parking's scene object; its layout is read from its children's names when it wakes.
class ParkingObject : public BuildingObject {
    ENGINE_COMPONENT(ParkingObject)
public:
    Engine::Ref<Engine::GameObject> availableParkingUpgrade;
    Engine::Ref<Engine::GameObject> availableBillboardUpgrade;
    Engine::Ref<Engine::TextMesh> placeCounter;

    void Serialize(Engine::FieldReader& f) {
        BuildingObject::Serialize(f);
        f("availableParkingUpgrade", availableParkingUpgrade)(
            "availableBillboardUpgrade", availableBillboardUpgrade)("placeCounter", placeCounter);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    ParkingObject() = default;
    // A copy reads its own layout: the rows of the original are not its rows.
    ParkingObject(const ParkingObject& other)
        : BuildingObject(other),
          availableParkingUpgrade(other.availableParkingUpgrade),
          availableBillboardUpgrade(other.availableBillboardUpgrade),
          placeCounter(other.placeCounter) {}

    void Awake() override;
    // Reads rows, exit, underground level, VIP place and the empty lane from the children.
    void ReadLayout();

    std::optional<ParkingPlace> TryGetPlace();
    bool ReleasePlace(const Engine::Transform* line, const Engine::Transform* point);
    void RefreshPlaces(int places);
    void SetFreePlaces(int value);
    void Click(int tabIndex);
    using BuildingObject::Click;

    Engine::Transform* Exit() const { return exit; }
    Engine::Transform* VipPlace() const { return vipPlace; }
    Engine::Transform* EmptyLineEnter() const { return emptyLineEnter; }
    Engine::Transform* EmptyLineExit() const { return emptyLineExit; }
    Engine::GameObject* ParkingLight() const { return availableParkingUpgrade.get(); }
    Engine::GameObject* BillboardLight() const { return availableBillboardUpgrade.get(); }
    Engine::Transform* UndergroundCustomerPlace() const;
    UndergroundParking* Underground() const { return undergroundParking.get(); }
    std::vector<Line>& Lines() { return lines; }

private:
    std::vector<Line> lines;
    Engine::Transform* exit = nullptr;
    Engine::Ref<UndergroundParking> undergroundParking;
    Engine::Transform* vipPlace = nullptr;
    Engine::Transform* emptyLineEnter = nullptr;
    Engine::Transform* emptyLineExit = nullptr;
    bool layoutRead = false;
};

}  // namespace Game
