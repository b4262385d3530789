#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/catalog/Price.h"
#include "core/persistence/ProgressSections.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/progression/bonuses/Buffs.h"
#include "game/progression/bonuses/ParamTypes.h"
#include "game/progression/bonuses/Talents.h"

namespace Game {

class WorldController;
class BonusManager;

// A countdown slot of the HUD. The HUD owns the slots and hands them out.
class IHudTimer {
public:
    virtual ~IHudTimer() = default;
    virtual void SetVisible(bool visible) = 0;
    // The HUD calls the functions every frame; any may be empty.
    virtual void Show(const std::string& icon, std::function<float()> progress, std::function<bool()> full,
                      std::function<std::string()> text) = 0;
};

class IHudTimers {
public:
    virtual ~IHudTimers() = default;
    virtual IHudTimer* GetTimer() = 0;
    virtual void ReturnTimer(IHudTimer* timer) = 0;
};

// Where buff behaviours find the HUD's timers; none before the HUD exists (then no countdown shows).
class HudTimers {
public:
    static IHudTimers* Current();
    static void SetCurrent(IHudTimers* timers);
};

class BuffBehaviour : public Engine::Component {
public:
    virtual void Init(BonusManager& bonusManager, Data::BaseBuff& buff, double expires) = 0;
    virtual void Remove() = 0;
    virtual void Kill() = 0;
};

class TalentBehaviour : public Engine::Component {
public:
    virtual void Init(BonusManager& bonusManager, Data::BaseTalent& talent, int level) = 0;
    virtual void Remove() = 0;
    virtual void Kill() = 0;
};

// Keeps a param buff's HUD countdown and drops the buff from the profile once it expired.
class ParamBuffBehaviour : public BuffBehaviour {
    ENGINE_COMPONENT(ParamBuffBehaviour)
public:
    IHudTimer* timer = nullptr;
    double expires = 0;
    BonusManager* bonusManager = nullptr;
    float maxTime = 0;

    double ExpiresSeconds() const;
    float Progress() const;
    // "m:ss", minutes not capped at 60.
    std::string ExpiresTimeString() const;
    static std::string TimeString(double secondsLeft);

    void Init(BonusManager& manager, Data::BaseBuff& buff, double expires) override;
    void Remove() override;
    void Kill() override;
    void Update() override;
    void OnDestroy() override;

private:
    void TakeTimer();
    void ReturnTimer();
    std::string icon, name;
    bool running = false;  // granted and not yet run out (logged at both ends)
};

// A world's table of bonus parameters: defaults plus every talent and buff, all additive.
class BonusManager {
public:
    BonusManager() = default;
    ~BonusManager();
    BonusManager(const BonusManager&) = delete;
    BonusManager& operator=(const BonusManager&) = delete;

    // Raised after every single parameter change outside a recalculation, and once at the end of every
    // ReCalc (so also when the last contribution went and nothing was added).
    Engine::Event<BonusManager&> OnChange;
    std::map<Data::ParamTypes, float> params;
    static const std::map<Data::ParamTypes, float>& defaultParams();

    Data::BonusesInfo* bonusesInfo() const { return bonusesInfo_; }
    WorldController* worldController() const { return worldController_; }

    void Init(WorldController* worldController, Data::BonusesInfo* bonusesInfo);
    // Rebuilds the table from the defaults, the world's term, talents and buffs.
    void ReCalc();
    // The income multiplier of the world being played: above 1 it adds itself to IncomeCoins in every
    // recalculation (set before Init).
    void SetWorldMultiplier(float multiplier) { worldMultiplier_ = multiplier; }
    float WorldMultiplier() const { return worldMultiplier_; }

    float Item(Data::ParamTypes type) const;
    float operator[](Data::ParamTypes type) const { return Item(type); }

    void AddParams(Data::ParamTypes type, float value);
    void AddParams(const Data::ParamValue& value) { AddParams(value.Type, value.Value); }
    void AddParams(const std::vector<Data::ParamValue>* values);

    // Coins by IncomeCoins, hearts by IncomeHearts, other currencies unchanged.
    void CalcIncomeBonuses(Data::Price& price) const;
    void CalcIncomeBonuses(std::optional<Data::Price>& price) const;
    void CalcIncomeBonuses(std::vector<Data::Price>* prices) const;

    void AddBuff(Data::BaseBuff& buff, float duration);
    void AddTalent(Data::BaseTalent& talent);

    // Keeps one live behaviour per buff (or talent): a second one is killed, the first re-initialised.
    void AddBehaviour(BuffBehaviour* buffBehaviour, Data::BaseBuff& buff);
    void AddBehaviour(TalentBehaviour* talentBehaviour, Data::BaseTalent& talent);

    // The stored talents and buffs the catalogues know, in the section's order.
    std::vector<std::pair<Data::BaseTalent*, int>> AllTalents() const;
    std::vector<std::pair<Data::BaseBuff*, double>> AllBuffs() const;

    const std::map<Data::BaseBuff*, Engine::Ref<BuffBehaviour>>& buffsBehaviours() const { return buffsBehaviours_; }

private:
    // A stored buff never has more left than its full time: a clock set back (or a profile from a run
    // that played faster than real time) would otherwise stretch it.
    void CapBuffsAtTheirFullTime();

    WorldController* worldController_ = nullptr;
    Data::BonusesInfo* bonusesInfo_ = nullptr;
    Engine::ListenerId sectionListener_ = 0;
    float worldMultiplier_ = 1.0f;
    bool recalculating_ = false;
    std::map<Data::BaseTalent*, Engine::Ref<TalentBehaviour>> talentsBehaviours_;
    std::map<Data::BaseBuff*, Engine::Ref<BuffBehaviour>> buffsBehaviours_;
};

}  // namespace Game
