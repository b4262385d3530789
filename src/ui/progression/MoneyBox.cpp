/*
 * Shows what the time away has paid and offers the same amounts again for an advert. Show(world)
 * collects first and decides about the window afterwards. ShowWaiting may open the window earlier
 * with a placeholder; waiting_ then tells the next Show(world) to fill it in or close it.
 * isActive_ follows whether the window is open, and each way of opening or closing has to keep it
 * right.
 */
#include "ui/progression/MoneyBox.h"

#include "core/persistence/Clock.h"
#include "core/persistence/WorldRow.h"
#include "data/localization/Localizator.h"
#include "engine/core/Const.h"
#include "game/effects/UIEffects.h"
#include "game/world/WorldController.h"
#include "services/analytics/Kelvara.h"
#include "services/sound/SoundManager.h"
#include "ui/popups/NotePopup.h"
#include "ui/progression/FlyTargets.h"
#include "ui/widgets/Icons.h"

namespace Game {

void MoneyBox::Awake() {
    SingletonPopup::Awake();
    if (isDuplicate()) return;
    if (Engine::GameObject* ad = adButton.get())
        if (auto* b = ad->GetComponent<Engine::UI::Button>()) b->onClick.Add([this] { ShowAd(); });
    if (Engine::UI::Button* b = closeButton.get()) b->onClick.Add([this] { Hide(); });
}

void MoneyBox::Show(WorldController& world) {
    worldController = &world;
    // Runs ahead of every early return, so the income is collected even if the window stays closed
    // or is already open.
    const MoneyBoxCollection c = MoneyBoxCollector::Collect(world, minSecondsToReward);
    // The old value tells a placeholder, which must be filled in, from a finished box, which keeps
    // its contents.
    const bool waited = waiting_;
    waiting_ = false;
    if (isActive_ && !waited) return;  // open already: collected, but the popup keeps what it shows
    // A waiting window is closed through SingletonPopup::Hide because waiting_ is already false
    // here, and the box's own Hide would send coins flying for nothing.
    if (!c.worthShowing) {
        // The device's clock promised more time away than the service's answer gave.
        if (waited && isActive_) SingletonPopup::Hide();
        else InstantHide();
        isActive_ = false;
        return;
    }
    SetAdOffered(true);
    rewardGained_ = c.incomes;
    // The box was paid out: the popup shows what came in.
    if (auto* sound = Kelvara::SoundManager::ExistingInstance()) sound->Vibrate();
    // Points at the first coin income above Tiny, inside rewardGained_. With no such income the
    // field is hidden; other currencies are not shown but stay in the list that the advert pays
    // again.
    const Data::Price* coins = nullptr;
    for (const Data::Price& p : rewardGained_)
        if (p.Type == Data::MoneyType::Coins && p.Value > Engine::Const::Tiny) {
            coins = &p;
            break;
        }
    if (Default::PriceField* field = coinsField.get()) {
        field->gameObject()->SetActive(coins != nullptr);
        if (coins) field->Show(*coins);
    }
    if (Engine::UI::Text* t = timeRemain.get()) t->text = MoneyBoxCollector::MinutesText(c.seconds);
    if (Engine::UI::Text* t = maxTimeBar.get()) t->text = MoneyBoxCollector::CapacityText(c.capacity);
    // 1800 seconds of a 7200 second capacity fill the bar to 0.25; a capacity of zero leaves it
    // empty.
    if (Engine::UI::Image* bar = timeFillBar.get())
        bar->fillAmount = c.capacity > 0 ? static_cast<float>(c.seconds / c.capacity) : 0.f;
    // A box that was waiting is already open, so only its contents change.
    if (!isActive_) Show();
}

void MoneyBox::ShowWaiting(WorldController& world) {
    worldController = &world;
    const Data::WorldRow* row = world.WorldRow();
    if (isActive_ || !row || row == MoneyBoxCollector::NeverAway) return;
    // Only an estimate, and nothing is collected here. With a minimum of 300, a last gain at 1000
    // and a time of 1200, 200 seconds have passed and the box stays closed.
    if (Data::Clock::SyncedTime() - row->LastMoneyGain < minSecondsToReward) return;
    waiting_ = true;
    // Drops the previous payout, so rewardGained() does not report it while the box waits.
    rewardGained_.clear();
    if (Default::PriceField* field = coinsField.get()) field->gameObject()->SetActive(false);
    if (Engine::UI::Text* t = timeRemain.get())
        t->text = Data::Localization::Localizator::localized("money_box_waiting");
    if (Engine::UI::Image* bar = timeFillBar.get()) bar->fillAmount = 0.f;
    SetAdOffered(false);
    Show();
}

void MoneyBox::SetAdOffered(bool offered) {
    if (Engine::GameObject* ad = adButton.get())
        if (auto* b = ad->GetComponent<Engine::UI::Button>()) b->interactable = offered;
}

void MoneyBox::Show() {
    isActive_ = true;
    SingletonPopup::Show();
}

void MoneyBox::ShowAd() {
    if (waiting_) return;  // nothing paid yet to pay again
    Kelvara::IKelvara& ads = Kelvara::KelvaraLocator::getPlugin();
    if (ads.IsRewardedVideoLoaded() && !ads.IsRewardedVideoShowing()) {
        Engine::Ref<MoneyBox> self(this);
        // A copy, because rewardGained_ may change or the popup may go while the advert plays; the
        // reward still pays the amounts offered at the press.
        const std::vector<Data::Price> gained = rewardGained_;
        ads.ShowRewardedVideoAd(
            [gained] {
                MoneyBoxCollector::PayAgain(gained);
                if (auto* sound = Kelvara::SoundManager::Instance()) {
                    sound->Play(std::string("ShopBuy"));
                    sound->Vibrate();
                }
            },
            [self] {
                if (MoneyBox* box = self.get()) box->Hide();
            });
        return;
    }
    if (Default::NotePopup* note = Default::NotePopup::Instance()) {
        Engine::Vector3 at = adButton ? adButton->transform().position() : Engine::Vector3(0);
        note->Show(at, Engine::Vector3(0), Default::Allow::RightTop,
                   Data::Localization::Localizator::localized("ad_not_ready"));
    }
}

void MoneyBox::Hide() {
    if (!isActive_) return;
    // waiting_ stays set on this path, so the next Show(world) still knows that a placeholder came
    // before it.
    if (waiting_) {
        // Nothing came in yet: the box opens again with the amount once the time is known.
        SingletonPopup::Hide();
        isActive_ = false;
        return;
    }
    // The start of the burst is read while the window is still open; without a coins field it is
    // the zero position.
    Engine::Vector3 from(0);
    if (Default::PriceField* field = coinsField.get()) from = field->transform().position();
    ShowMoneyBurstFromScreen({from.x, from.y}, FlyTargets::To(Data::MoneyType::Coins),
                             Default::Icons::Instance().Get(Data::MoneyType::Coins),
                             50, 1.25f);
    SingletonPopup::Hide();
    isActive_ = false;
}

// Closes without the coin burst and leaves waiting_ as it is.
void MoneyBox::InstantHide() {
    SingletonPopup::InstantHide();
    isActive_ = false;
}

}  // namespace Game
