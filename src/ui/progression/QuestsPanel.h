#pragma once
#include <functional>
#include <memory>

#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/progression/quests/QuestsFlow.h"
#include "ui/popups/SingletonPopup.h"
#include "ui/widgets/PriceField.h"

namespace Game {

// The quest panel of the HUD: the current quest's description and bar, the currency of its reward and the
// reward button with the number of rewards waiting. A finished quest plays its completion, then the next
// quest arrives and is measured.
class QuestsController : public Engine::Component, public IQuestsPanel {
    ENGINE_COMPONENT(QuestsController)
public:
    static constexpr float CompleteSeconds = 1.2f;
    static constexpr float ArriveSeconds = 0.45f;

    Engine::Ref<Engine::UI::Image> progressBar;
    Engine::Ref<Engine::UI::Text> description;
    Engine::Ref<Engine::UI::Text> progressText;
    Engine::Ref<Engine::UI::Image> rewardCurrency;
    Engine::Ref<Engine::UI::Button> rewardButton;
    Engine::Ref<Engine::UI::Image> rewardButtonCurrency;
    Engine::Ref<Engine::UI::Text> rewardsWait;
    Engine::Ref<Engine::GameObject> panel;

    void Serialize(Engine::FieldReader& f) {
        f("progressBar", progressBar)("description", description)("progressText", progressText);
        f("rewardCurrency", rewardCurrency)("rewardButton", rewardButton)("rewardButtonCurrency", rewardButtonCurrency);
        f("rewardsWait", rewardsWait)("panel", panel);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    QuestsController() = default;
    QuestsController(const QuestsController& o);

    // Each time a world is shown (the HUD's Show).
    void Init(WorldController* worldController);
    void Click();
    QuestsFlow* Flow() const { return flow.get(); }

    void ShowQuest(const Data::QuestInfo& quest, int progress) override;
    void QuestCompleted(int rewardsBefore, const Data::QuestInfo* firstReward) override;
    void RewardsChanged(int queued, const Data::QuestInfo* firstReward) override;

    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Routine CompleteThenNext();
    std::unique_ptr<QuestsFlow> flow;
    Engine::RoutineHandle completing;
    Engine::Sequence punch;
    Engine::ListenerId languageListener = 0;
};

// The reward of a finished quest: its description, the reward and a collect button that sends the coins
// (or crystals) flying to their counter.
class QuestRewardPopup : public Default::SingletonPopup<QuestRewardPopup> {
    ENGINE_COMPONENT(QuestRewardPopup)
public:
    static constexpr const char* FullName = "Game::QuestRewardPopup";

    Engine::Ref<Engine::UI::Text> description;
    Engine::Ref<Default::PriceField> priceField;
    Engine::Ref<Engine::UI::Image> topIcon;
    Engine::Ref<Engine::UI::Button> collectButton;

    void Serialize(Engine::FieldReader& f) {
        f("description", description)("priceField", priceField)("topIcon", topIcon)("collectButton", collectButton);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    bool Destroyable() const override { return true; }
    using Default::SingletonPopup<QuestRewardPopup>::Show;
    void Show(std::shared_ptr<Data::QuestInfo> quest, std::function<void(const Data::QuestInfo&)> onCollect);
    void Collect();
    const Data::QuestInfo* Quest() const { return quest.get(); }
    void Awake() override;
    void OnDestroy() override;

private:
    // The description and the reward's amount, written again when the language changes while it is open.
    void ShowTexts();
    std::shared_ptr<Data::QuestInfo> quest;
    std::function<void(const Data::QuestInfo&)> onCollect;
    Engine::ListenerId languageListener = 0;
};

}  // namespace Game
