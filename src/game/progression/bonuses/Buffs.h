#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/progression/bonuses/ParamTypes.h"

namespace Game {
class BonusManager;
}

namespace Data {

// A timed effect a booster grants. Name is the asset's name and the key it is stored under.
class BaseBuff {
public:
    virtual ~BaseBuff() = default;
    std::string Name;
    std::string Icon;  // sprite of the HUD timer
    float TimeSeconds = 0;

    virtual void Add(Game::BonusManager& manager);
    virtual void Remove(Game::BonusManager& manager);
    virtual void Read(const nlohmann::json& j, const std::string& context);
};

class ParamBuff : public BaseBuff {
public:
    std::vector<ParamValue> Values;

    void Add(Game::BonusManager& manager) override;
    void Remove(Game::BonusManager& manager) override;
    void Read(const nlohmann::json& j, const std::string& context) override;
};

// The buff catalogue: content/Data/Bonuses/Buffs.json, {"Items": [asset path or {"type": "ParamBuff", "Name": ...}]}.
class Buffs {
public:
    std::vector<std::shared_ptr<BaseBuff>> Items;

    static Buffs& Instance();
    // First item whose name equals `name`, ignoring case; nullptr when none.
    BaseBuff* Get(const std::string& name) const;

    void Load(const nlohmann::json& asset, const std::string& context = "Data/Bonuses/Buffs.json");
    static void Reset();  // tests: the next Instance() loads again
};

}  // namespace Data
