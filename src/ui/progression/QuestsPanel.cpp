/*
 * Shows the current quest and hands out the rewards of finished ones. QuestsController owns the
 * quest flow and acts as its panel: the flow reports progress, completion and queued rewards to
 * it, and a timed routine then asks the flow for the next quest. A click on the reward button
 * opens QuestRewardPopup with the first queued quest and a callback into the flow. The reward is
 * requested only when that popup's Collect runs. Both classes listen for language changes and drop
 * the listener when destroyed.
 */
#include "ui/progression/QuestsPanel.h"

#include <algorithm>

#include "data/localization/Localizator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "game/effects/Icons.h"
#include "game/effects/UIEffects.h"
#include "ui/progression/FlyTargets.h"
#include "ui/widgets/Icons.h"

namespace Game {

namespace {
std::string CurrencyIcon(Data::MoneyType type) { return Default::Icons::Instance().Get(type); }

// "level 1" keeps together: the space before a closing number is a no-break space, so a wrap never leaves the
// number alone on the last line.
std::string KeepClosingNumber(std::string text) {
    // In "level 12" the last space is at 5 and only digits follow, so it becomes the two-byte
    // UTF-8 no-break space. "12 coins" stays as it is, and so does text with no space or with one
    // at its very end.
    const std::size_t last = text.find_last_of(' ');
    if (last == std::string::npos || last + 1 >= text.size()) return text;
    if (text.find_first_not_of("0123456789", last + 1) != std::string::npos) return text;
    return text.replace(last, 1, "\xC2\xA0");
}
}  // namespace

// Copies the serialized references only. The flow, the routine handle, the tween and the listener
// id belong to one instance, so a copy starts without them and gets its own in Awake and Init.
QuestsController::QuestsController(const QuestsController& o)
    : Engine::Component(o), IQuestsPanel(o), progressBar(o.progressBar), description(o.description),
      progressText(o.progressText), rewardCurrency(o.rewardCurrency), rewardButton(o.rewardButton),
      rewardButtonCurrency(o.rewardButtonCurrency), rewardsWait(o.rewardsWait), panel(o.panel) {}

void QuestsController::Awake() {
    if (Engine::UI::Button* b = rewardButton.get()) b->onClick.Add([this] { Click(); });
    Engine::Ref<QuestsController> self(this);
    languageListener = Data::Localization::Localizator::OnLanguageChanged().Add([self] {
        // Before the first Init there is no flow, and so no quest to write again.
        if (!self || !self->flow) return;
        if (std::shared_ptr<Data::QuestInfo> quest = self->flow->CurrentQuest())
            self->ShowQuest(*quest, self->flow->CurrentProgress());
    });
}

void QuestsController::OnDestroy() {
    punch.Kill();
    // An id of 0 means no listener was added.
    if (languageListener) Data::Localization::Localizator::OnLanguageChanged().Remove(languageListener);
    languageListener = 0;
}

void QuestsController::Init(WorldController* world) {
    // The flow is made once and kept for later worlds. It gets its panel before its Init, so
    // whatever it reports from there has somewhere to go.
    if (!flow) {
        flow = std::make_unique<QuestsFlow>();
        flow->SetPanel(this);
    }
    if (Engine::GameObject* p = panel.get()) p->SetActive(true);
    flow->Init(world);
}

void QuestsController::ShowQuest(const Data::QuestInfo& quest, int progress) {
    // Clamped because progress can pass the goal, while the bar fills from 0 to 1.
    if (Engine::UI::Image* bar = progressBar.get()) bar->fillAmount = std::clamp(quest.GetProgress(progress), 0.f, 1.f);
    if (Engine::UI::Text* t = description.get()) t->text = KeepClosingNumber(quest.Description());
    if (Engine::UI::Text* t = progressText.get()) t->text = quest.GetProgressString(progress);
    if (Engine::UI::Image* icon = rewardCurrency.get()) icon->sprite = CurrencyIcon(quest.Reward.Type);
}

// With nothing queued the button is hidden. Without a first quest the icon keeps its last sprite.
void QuestsController::RewardsChanged(int queued, const Data::QuestInfo* first) {
    if (Engine::UI::Button* b = rewardButton.get()) b->gameObject()->SetActive(queued > 0);
    if (Engine::UI::Text* t = rewardsWait.get()) t->text = std::to_string(queued);
    if (Engine::UI::Image* icon = rewardButtonCurrency.get(); icon && first)
        icon->sprite = CurrencyIcon(first->Reward.Type);
}

void QuestsController::QuestCompleted(int rewardsBefore, const Data::QuestInfo* first) {
    // The count passed in leaves out the reward just earned: with 2 waiting before, the button
    // shows 3.
    RewardsChanged(rewardsBefore + 1, first);
    if (Engine::GameObject* p = panel.get()) {
        // A pulse cut short would leave the panel partly enlarged, so the scale goes back to 1
        // before the new one of 0.35 seconds starts.
        punch.Kill();
        Engine::Transform& tr = p->transform();
        tr.SetLocalScale(Engine::Vector3(1));
        punch = Engine::Sequence::Create();
        punch.Append(Engine::Tween::Scale(tr, 1.08f, 0.15f)).Append(Engine::Tween::Scale(tr, 1.f, 0.2f));
    }
    // A second completion restarts the wait, so one routine at a time moves on to the next quest.
    StopRoutine(completing);
    completing = StartRoutine(CompleteThenNext());
}

// The next quest is fetched after 1.2 seconds and checked 0.45 seconds later, which leaves time
// for the completion to be seen and the new quest to appear. The flow is tested again after each
// wait.
Engine::Routine QuestsController::CompleteThenNext() {
    co_await Engine::WaitForSecondsRealtime{CompleteSeconds};
    if (!flow) co_return;
    flow->GetNewQuest();
    co_await Engine::WaitForSecondsRealtime{ArriveSeconds};
    if (flow) flow->CheckOnArrive();
}

// Grants nothing itself: the popup calls back into the flow when the player collects. With no
// reward queued the click is ignored.
void QuestsController::Click() {
    if (!flow) return;
    std::shared_ptr<Data::QuestInfo> first = flow->FirstRewardQuest();
    if (!first) return;
    QuestsFlow* f = flow.get();
    if (QuestRewardPopup* popup = QuestRewardPopup::Instance())
        popup->Show(first, [f](const Data::QuestInfo& q) { f->GetReward(q); });
}

void QuestRewardPopup::Awake() {
    SingletonPopup::Awake();
    if (isDuplicate()) return;
    if (Engine::UI::Button* b = collectButton.get()) b->onClick.Add([this] { Collect(); });
    Engine::Ref<QuestRewardPopup> self(this);
    languageListener = Data::Localization::Localizator::OnLanguageChanged().Add([self] {
        if (self) self->ShowTexts();
    });
}

void QuestRewardPopup::OnDestroy() {
    if (languageListener) Data::Localization::Localizator::OnLanguageChanged().Remove(languageListener);
    languageListener = 0;
    SingletonPopup::OnDestroy();
}

void QuestRewardPopup::ShowTexts() {
    if (!quest) return;
    if (Engine::UI::Text* t = description.get()) t->text = quest->Description();
    if (Default::PriceField* p = priceField.get()) p->Show(quest->Reward);
}

void QuestRewardPopup::Show(std::shared_ptr<Data::QuestInfo> q, std::function<void(const Data::QuestInfo&)> collect) {
    quest = std::move(q);
    onCollect = std::move(collect);
    // A null quest is stored but does not open the popup; ShowTexts and Collect then return early.
    if (!quest) return;
    ShowTexts();
    if (Engine::UI::Image* icon = topIcon.get())
        icon->sprite = quest->Reward.Type == Data::MoneyType::Hard ? CurrencyIcon(Data::MoneyType::Hard) : "icons/moneybag";
    SingletonPopup::Show();
}

void QuestRewardPopup::Collect() {
    // The quest is taken out of the popup before anything else, so a second tap during hiding
    // finds none and cannot collect twice. The local pointer keeps it alive for the callback.
    std::shared_ptr<Data::QuestInfo> q = quest;
    if (!q) return;
    quest = nullptr;
    const bool hard = q->Reward.Type == Data::MoneyType::Hard;
    // The burst starts at the price field, or at (0, 0) without one.
    Engine::Vector3 from(0);
    if (Default::PriceField* p = priceField.get()) from = p->transform().position();
    // The number of flying icons is random, 10 to 14 for Hard and 20 to 29 otherwise, and does not
    // depend on the reward's amount.
    const int count = hard ? Engine::Random::RangeInclusive(10, 14) : Engine::Random::RangeInclusive(20, 29);
    ShowMoneyBurstFromScreen({from.x, from.y}, FlyTargets::To(hard ? Data::MoneyType::Hard : Data::MoneyType::Coins),
                             CurrencyIcon(q->Reward.Type), count, 1.3f);
    if (onCollect) onCollect(*q);
    Hide();
}

}  // namespace Game
