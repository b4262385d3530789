#pragma once
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "data/catalog/Price.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/resources/FieldReader.h"
#include "game/world/WorldContracts.h"

namespace Data {
class BonusesInfo;
class World;
class WorldRow;
}  // namespace Data

namespace Game {

class BonusManager;
class WorldObjectInfo;

// The root of a world scene: binds the world's bonus table, hands the scene to the buildings, customers
// and cars controllers, keeps the income per second current and saves the profile.
class WorldController : public Engine::Component {
    ENGINE_COMPONENT(WorldController)
public:
    WorldController();
    WorldController(const WorldController& other);
    ~WorldController() override;

    // The set or the levels of the buildings, or the bonus table, changed.
    Engine::Event<WorldController&> OnRefresh;
    // The end of every income recalculation.
    Engine::Event<WorldController&> OnIncomeRecalc;

    void Serialize(Engine::FieldReader& f) { f("saveInterval", saveInterval); }

    // Builds and starts the world of `worldRow`; called once per scene by the boot sequence.
    void Show(std::shared_ptr<Data::WorldRow> worldRow, Data::BonusesInfo* bonusesInfo);
    // The income flow model; the argument lets it listen to OnRefresh and is not used.
    void RefreshIncome(WorldController& worldController);
    // baseIPS of coins (the departments' incomes already carry the bonuses); 0 without a coin entry.
    double IncomeCoinsPerSecond() const;
    // The store's real income per second, one price per currency of baseIPS (the coin one is
    // IncomeCoinsPerSecond); none when baseIPS is empty.
    std::optional<std::vector<Data::Price>> IPS() const;
    // Pays and shows what was earned while the player was away (nothing while the box waits for the
    // time service's first answer: that answer pays it).
    void ShowMoneyBox();
    // The box waits for the time service's first answer or failure before it pays.
    bool MoneyBoxWaitsForTime() const { return boxWaitsForTime; }
    void OnBuildingsRefresh(IBuildingsController& buildingsController);

    const std::shared_ptr<Data::World>& World() const { return world; }
    Data::WorldRow* WorldRow() const { return worldRow.get(); }
    const std::shared_ptr<Data::WorldRow>& WorldRowPtr() const { return worldRow; }
    Game::BonusManager* BonusManager() const { return bonusManager.get(); }
    IBuildingsController* BuildingsController() const { return buildings.get(); }
    ICustomersController* CustomersController() const { return customers.get(); }
    ICarsController* CarsController() const { return cars.get(); }
    Game::WorldObjectInfo* WorldObjectInfo() const { return worldObjectInfo.get(); }
    const std::map<Data::MoneyType, double>& BaseIPS() const { return baseIPS; }
    float SaveInterval() const { return saveInterval; }
    void SetSaveInterval(float seconds) { saveInterval = seconds; }
    float SaveTimer() const { return saveTimer; }

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    // A scene component known through one of its contracts; empty once the component is gone.
    template <class I>
    struct Found {
        Engine::Ref<Engine::Component> component;
        I* contract = nullptr;
        I* get() const { return component ? contract : nullptr; }
        void Set(I* found);
    };
    void Save();
    // The money box on opening: at once, or at the time service's first answer or failure.
    void ShowMoneyBoxWhenTimeKnown();
    IMoneyBox* MoneyBox() const;
    void TimeKnown();

    float saveInterval = 10;
    float saveTimer = 0;
    std::map<Data::MoneyType, double> baseIPS;
    std::shared_ptr<Data::World> world;
    std::shared_ptr<Data::WorldRow> worldRow;
    std::unique_ptr<Game::BonusManager> bonusManager;
    Found<IBuildingsController> buildings;
    Found<ICustomersController> customers;
    Found<ICarsController> cars;
    Engine::Ref<Game::WorldObjectInfo> worldObjectInfo;
    Engine::ListenerId buildingsListener = 0;
    Engine::ListenerId selfListener = 0;
    bool boxWaitsForTime = false;
    Engine::Subscription syncAnswer;
    Engine::Subscription syncFailure;
};

}  // namespace Game
