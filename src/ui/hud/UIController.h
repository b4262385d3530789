#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "engine/resources/Singleton.h"
#include "engine/ui/Button.h"
#include "game/progression/bonuses/BonusManager.h"
#include "game/startup/StartupInterfaces.h"
#include "services/sound/SoundList.h"
#include "ui/hud/Timer.h"

namespace Game {
class WorldController;
class IconMover;
}

namespace Game::UI {

// The root of the world screen's HUD. It survives scene loads and is handed each world as it is shown;
// it passes the world on to the top bar, hands out the rows of the timers grid (row 0 stays as the
// template clones are made from), plays the world's music and rings the register on every payment.
class UIController : public Engine::SingletonBehaviour<UIController>,
                     public Game::IUIController,
                     public Game::IHudTimers {
    ENGINE_COMPONENT(UIController)
public:
    static constexpr const char* FullName = "Game::UI::UIController";
    static constexpr const char* UpgradesOpenedKey = "UpgradesOpened";

    Engine::Ref<Engine::GameObject> timersGrid;
    Engine::Ref<Engine::UI::Button> pauseButton, talentsButton, buildingsButton;
    Kelvara::SoundName music{"Music"};
    Kelvara::SoundName paymentSound{"CashRegister"};

    void Serialize(Engine::FieldReader& f) {
        f("timersGrid", timersGrid)("pauseButton", pauseButton)("talentsButton", talentsButton)("buildingsButton", buildingsButton);
        f("music", music)("paymentSound", paymentSound);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    UIController() = default;
    UIController(const UIController& o)
        : SingletonBehaviour(o), timersGrid(o.timersGrid), pauseButton(o.pauseButton), talentsButton(o.talentsButton),
          buildingsButton(o.buildingsButton),
          music(o.music), paymentSound(o.paymentSound) {}

    // Windows of other screens open through these, set by their owners.
    static inline std::function<void()> OpenTalentsShop;
    static inline std::function<void()> OpenBuildingsList;
    // The quests panel below the HUD is handed each world too.
    static inline std::function<void(Engine::GameObject* hud, WorldController*)> InitQuests;

    void Show(WorldController* worldController) override;
    Timer* GetTimerRow();
    IHudTimer* GetTimer() override { return GetTimerRow(); }
    void ReturnTimer(IHudTimer* timer) override;
    // Set while a tutorial runs; nothing on the HUD changes with it.
    void TutorialLock(bool locked) { tutorialLocked_ = locked; }
    bool TutorialLocked() const { return tutorialLocked_; }
    void ShowTalentsShop();
    void ShowBuildingsList();
    void ShowPause();

    WorldController* worldController() const { return worldController_.get(); }
    const std::vector<Timer*>& timers() const { return timers_; }
    const std::vector<Game::IconMover*>& iconMovers() const { return iconMovers_; }

    void Awake() override;
    void OnDestroy() override;

private:
    void CollectTimers();
    Engine::Ref<WorldController> worldController_;
    Engine::ListenerId refreshId_ = 0, paymentId_ = 0;
    Engine::Ref<Engine::Component> paymentSource_;
    std::optional<std::vector<Timer*>> rows_;  // every row below the grid, for cloning
    std::vector<Timer*> timers_;               // free rows
    std::vector<Game::IconMover*> iconMovers_;
    bool collected_ = false;
    bool tutorialLocked_ = false;
};

}  // namespace Game::UI
