#pragma once
#include <string>

namespace Data {
class UserInfo;
class World;
}  // namespace Data

namespace Game {

enum class WorldPurchaseResult {
    Bought,
    NotEnoughMoney,
    NotForSale,  // no profile, the world is unknown to the catalogue, already the current one or has no scene
};

// The wallet step of buying a world: its cost leaves the profile's wallet and it becomes the current world.
// False, with nothing changed, when the wallet cannot pay.
bool PayForWorld(Data::UserInfo& info, const Data::World& world);

// Buys a world for the player: its cost leaves the wallet, it becomes the current world, the profile is
// saved at once (the store left behind keeps its progress as it was) and its scene loads behind the loading
// screen. A purchase the wallet cannot pay changes nothing.
WorldPurchaseResult BuyWorld(const Data::World& world);

}  // namespace Game
