/*
 * Sells a world to the player: BuyWorld checks the profile and the catalogue, PayForWorld takes
 * the money and switches the current world, then the profile is saved and the new scene loads. The
 * refusals come before the first change to the wallet or the worlds.
 */
#include "game/startup/WorldPurchase.h"

#include "core/boot/LoadLevel.h"
#include "core/persistence/User.h"
#include "core/persistence/UserInfo.h"
#include "core/persistence/WalletInfo.h"
#include "core/persistence/WorldsInfo.h"
#include "data/catalog/World.h"
#include "engine/core/Log.h"

namespace Game {

bool PayForWorld(Data::UserInfo& info, const Data::World& world) {
    // A profile without a wallet or worlds section counts as unable to pay.
    if (!info.Wallet || !info.Worlds || !info.Wallet->Check(world.Cost)) return false;
    info.Wallet->Add(world.Cost.Type, -world.Cost.Value);
    info.Worlds->ChooseWorld(world);
    return true;
}

WorldPurchaseResult BuyWorld(const Data::World& world) {
    Data::User* user = Data::User::Current;
    if (!user || !user->UserInfo || !user->UserInfo->Wallet || !user->UserInfo->Worlds) {
        Engine::Debug::LogError("BuyWorld: no player profile; \"" + world.Name + "\" is not bought.");
        return WorldPurchaseResult::NotForSale;
    }
    Data::UserInfo& info = *user->UserInfo;
    // Looked up by name so that the cost and scene used below are the catalogue's, not those of
    // the caller's object.
    const std::shared_ptr<Data::World> known = Data::Worlds::Instance().Get(world.Name);
    if (!known || known->Scene.empty()) {
        Engine::Debug::LogError("BuyWorld: \"" + world.Name + "\" is not a world of the catalogue with a scene.");
        return WorldPurchaseResult::NotForSale;
    }
    // Compared by pointer, which relies on CurrentWorld returning the catalogue's own object.
    if (std::shared_ptr<Data::World> current = info.Worlds->CurrentWorld(); current && current == known) {
        Engine::Debug::LogWarning("BuyWorld: \"" + world.Name + "\" is already the current world.");
        return WorldPurchaseResult::NotForSale;
    }
    if (!PayForWorld(info, *known)) return WorldPurchaseResult::NotEnoughMoney;
    // Written before the scene goes: a crash during the load must not give the coins back or lose the world.
    Data::User::Save();
    Engine::Debug::Log("BuyWorld: bought \"" + known->Name + "\"; loading scene \"" + known->Scene + "\".");
    LoadLevel::Show(known->Scene, LoadingGameSceneNote);
    return WorldPurchaseResult::Bought;
}

}  // namespace Game
