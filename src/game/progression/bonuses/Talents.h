#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "data/catalog/Price.h"
#include "data/remote/SimpleTSVRemoteData.h"
#include "game/progression/bonuses/ParamTypes.h"

namespace Game {
class BonusManager;
}

namespace Data {

// A permanent levelled upgrade of the talent shop. Level L costs prices[L-1].
class BaseTalent {
public:
    virtual ~BaseTalent() = default;
    std::string Name;
    std::string Icon;
    std::vector<Price> prices;

    int MaxLevel() const { return static_cast<int>(prices.size()); }
    // Below 1: the first price; 1..MaxLevel: that level's; above: none.
    std::optional<Price> GetPrice(int level) const;

    virtual std::string GetInfo(Game::BonusManager& manager, int level) const;
    virtual void Add(Game::BonusManager& manager, int level);
    virtual void Remove(Game::BonusManager& manager, int level);
    virtual void FillBalance(const std::vector<std::string>& values, const std::vector<Price>& levelPrices) {}
    virtual void Read(const nlohmann::json& j, const std::string& context);
};

struct LevelValues {
    std::vector<ParamValue> Values;
    void Serialize(Engine::FieldReader& f) { f("Values", Values); }
};

// A talent whose level L contributes exactly Values[L-1] (levels are not cumulative).
class ParamTalent : public BaseTalent {
public:
    std::vector<LevelValues> Values;

    std::string GetInfo(Game::BonusManager& manager, int level) const override;
    void Add(Game::BonusManager& manager, int level) override;
    void Remove(Game::BonusManager& manager, int level) override;
    void FillBalance(const std::vector<std::string>& values, const std::vector<Price>& levelPrices) override;
    void Read(const nlohmann::json& j, const std::string& context) override;
};

// The talent table: the talents in shop order, and the import of their balance from a fetched table.
class TalentsList : public SimpleTSVRemoteData {
public:
    std::vector<std::shared_ptr<BaseTalent>> Talents;

    using SimpleTSVRemoteData::OnData;
    void OnData(const TSVTable& table) override;
    // "<number>[ <currency>]": Hard for "кр", "кр.", "hard", "crystal", "cr", else Coins.
    static std::optional<Price> TryGetPrice(const std::string& text);

protected:
    void ReadAsset(const nlohmann::json& asset) override;
};

// The talent catalogue: content/Data/Bonuses/Talents.json names its TalentsList asset ({"list": "Data/Bonuses/TalentsList"}).
class Talents {
public:
    std::shared_ptr<TalentsList> List;

    static Talents& Instance();
    const std::vector<std::shared_ptr<BaseTalent>>& AllTalents() const;
    BaseTalent* Get(const std::string& name) const;

    static void Reset();  // tests
    // Tests and tools: a catalogue of these talents.
    static void SetForTests(std::shared_ptr<TalentsList> list);
};

}  // namespace Data
