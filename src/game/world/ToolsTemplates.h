#pragma once
#include "engine/resources/FieldReader.h"
#include "engine/resources/Singleton.h"

namespace Game {

// The template prefabs the pool copies for the game's transient objects (content/Game/ToolsTemplates.json).
// An empty path means the game has no such template; callers then skip the visual.
struct ToolsTemplates : Engine::SingletonAsset<ToolsTemplates> {
    static constexpr const char* FullName = "Game::ToolsTemplates";

    Engine::AssetPath MoneyIncomeObject;
    Engine::AssetPath MoneyIncomeObjectUI;
    Engine::AssetPath MoneyExplosion;
    Engine::AssetPath MoneyFountain;
    Engine::AssetPath IconMover;
    Engine::AssetPath IconFloat;
    Engine::AssetPath CreaturesBubble;
    Engine::AssetPath WorkerBubble;
    Engine::AssetPath NextBuildingWorld;

    void Serialize(Engine::FieldReader& f) {
        f("MoneyIncomeObject", MoneyIncomeObject)("MoneyIncomeObjectUI", MoneyIncomeObjectUI);
        f("MoneyExplosion", MoneyExplosion)("MoneyFountain", MoneyFountain)("IconMover", IconMover);
        f("IconFloat", IconFloat)("CreaturesBubble", CreaturesBubble)("WorkerBubble", WorkerBubble);
        f("NextBuildingWorld", NextBuildingWorld);
    }
};

}  // namespace Game
