#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "data/catalog/Price.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/tutorial/TutorialController.h"

namespace Data {
class QuestsInfo;
class StoredInfo;
}

namespace Game {

class WorldController;

// The first game: follows the first five quests, flying the camera to what each one is about and lighting it
// up, with the parking popup kept on the tab the quest is about (and closed to purchases while the first
// department and cash desk are still to buy), so the first coins cannot all go to the parking. Nothing
// blocks the game.
class FirstTutorial : public TutorialController {
    ENGINE_COMPONENT(FirstTutorial)
public:
    static constexpr int LastStep = 6;
    static constexpr int AllTabs = -1;
    static constexpr int NoTab = -2;

    Engine::Ref<Engine::GameObject> parkingLight;
    Engine::Ref<Engine::GameObject> billboardLight;
    Engine::Transform* firstDepartmentPlatform = nullptr;
    Engine::Transform* cashesPlatform = nullptr;

    void Serialize(Engine::FieldReader& f) {
        TutorialController::Serialize(f);
        f("parkingLight", parkingLight)("billboardLight", billboardLight)(
            "firstDepartmentPlatform", firstDepartmentPlatform)("cashesPlatform", cashesPlatform);
    }
    ENGINE_SERIALIZED_REFERENCES
public:
    // What the interface does for the tutorial (each may be unset: headless runs, tests).
    struct Screen {
        std::function<void(bool)> tutorialLock;
        // Hides the building upgrade window and the parking, department and cash desk popups.
        std::function<void()> hidePopups;
        // The parking popup opens on `tab` with the others locked and their purchases held; AllTabs unlocks
        // every tab, NoTab locks them all and holds every purchase in the popup.
        std::function<void(int tab)> parkingTab;
        // The game camera flies over two seconds to (x, 0, z) keeping its angle.
        std::function<void(const Engine::Vector3&)> flyTo;
        // The waving hand points at this world point; none hides it.
        std::function<void(const Engine::Transform*)> pointAt;
        std::function<void()> unlockUpgrades;
    };
    static inline Screen screen;
    static inline Engine::Event<FirstTutorial&, int> OnStep;

    FirstTutorial() = default;
    FirstTutorial(const FirstTutorial& other)
        : TutorialController(other),
          parkingLight(other.parkingLight),
          billboardLight(other.billboardLight),
          firstDepartmentPlatform(other.firstDepartmentPlatform),
          cashesPlatform(other.cashesPlatform) {}

    // The world whose refreshes and quests it follows; found in the scene when not given.
    void Bind(WorldController* world);

    void StartTutorial() override;
    void Complete() override;
    int GetStep() const { return step; }
    void SetStep(int value);
    // The world's refresh: at step 0 with a ready world, on to the step after the completed quests.
    void Refresh(WorldController& world);
    // The quests section changed: at most one step on.
    void RefreshQuests(int completedQuests);
    int FirstStep() const;
    // The place step `value` is about (the hand points at it); none for the steps without one.
    const Engine::Transform* StepTarget(int value) const;
    // Until the first department and cash desk stand nothing earns: while the running tutorial is at one of
    // those steps and the store has no income, a purchase other than the one the step's quest asks for is
    // held when it would leave the coins below that one's price, which nothing could then make up.
    // `upgradeType` -1 is the building itself. Nothing is held from the fifth step on.
    static bool Holds(const std::string& building, int upgradeType, const Data::Price& price);
    // The step asks for a purchase the wallet cannot pay while a finished quest's reward waits to be
    // collected: the hint shows the reward first.
    bool RewardFirst() const;

    void OnDestroy() override;

private:
    void Act();
    // The price of what the step's quest asks for; none when there is nothing to buy for it.
    std::optional<Data::Price> StepPrice() const;
    void Unsubscribe();
    static int CompletedQuests();
    static void SetLight(Engine::GameObject* light, bool on);

    int step = 0;
    // What the step's quest asks for (building, upgrade or -1); none: nothing held.
    std::optional<std::pair<std::string, int>> onlyPurchase;
    Engine::Ref<WorldController> worldController;
    Engine::ListenerId refreshId = 0, questsId = 0;
    Data::StoredInfo* quests = nullptr;
};

}  // namespace Game
