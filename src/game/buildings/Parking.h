#pragma once
#include <optional>

#include "data/catalog/Price.h"
#include "game/buildings/Building.h"
#include "game/buildings/ParkingObject.h"
#include "game/buildings/WalletLink.h"

namespace Game {

// The parking: its income is its number of places and its interval the time between two cars.
class Parking : public Building {
public:
    Data::Price Income() const override { return income; }
    void Init(Data::BuildingState* buildingState, Game::BonusManager* bonusManager,
              BuildingObject* buildingObject) override;
    void Refresh() override;
    std::optional<UpgradeDescription> GetUpgradeDescription(int upgradeIndex) const override;
    void ShowUpgradeShop() override;

    int Capacity() const { return capacity; }
    int Occupied() const { return occupied; }
    void SetOccupied(int value);
    int FreePlaces() const { return capacity - occupied; }
    void RefreshUpgradeLight(const Data::WalletInfo* wallet);
    std::optional<ParkingPlace> TryGetPlace();
    void ReleasePlace(const Engine::Transform* line, const Engine::Transform* point);

    Game::ParkingObject* ParkingObject() const { return parkingObject.get(); }
    const std::optional<Data::Price>& NextParkingUpgrade() const { return nextParkingUpgrade; }
    const std::optional<Data::Price>& NextBillboardUpgrade() const { return nextBillboardUpgrade; }

    // The income value as places: to the nearest integer, an exact half to the even neighbour.
    static int RoundPlaces(double value);

private:
    std::optional<Data::Price> NextPrice(std::size_t upgrade) const;
    int occupied = 0;
    int capacity = 0;
    Engine::Ref<Game::ParkingObject> parkingObject;
    std::optional<Data::Price> nextParkingUpgrade;
    std::optional<Data::Price> nextBillboardUpgrade;
    WalletLink walletLink;
};

}  // namespace Game
