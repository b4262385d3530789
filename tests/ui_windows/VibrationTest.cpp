// The short buzz of a phone in the shipped first world: a purchase in the windows, a quest reward and the
// money box's payment each vibrate the device once, and only while the player's vibration setting is on.
#include <functional>
#include <memory>

#include "WindowsFixture.h"
#include "core/persistence/Clock.h"
#include "engine/audio/Device.h"
#include "engine/ui/EventSystem.h"
#include "game/progression/quests/QuestsFlow.h"
#include "services/sound/SoundManager.h"
#include "ui/popups/HoldableButton.h"
#include "ui/windows/PurchaseWindows.h"
#include "ui/windows/UpgradeLine.h"
#include "ui/windows/UpgradeWindow.h"

using namespace WindowsTest;

namespace {

class VibrationTest : public WindowsFixture {
public:
    // How many times the device vibrated while `action` ran.
    std::uint64_t Buzzes(const std::function<void()>& action) {
        const std::uint64_t before = Engine::Device::VibrationCount();
        action();
        return Engine::Device::VibrationCount() - before;
    }

    void HireFirstCashier() {
        auto* window = Game::BuildingsUpgradesWindow::Instance();
        window->Show(Game::ScrollTypes::Cashes, nullptr);
        PastTheTutorial();
        SetCoins(Info("cashier_1")->Cost.Value);
        window->cashesScroll->buyField->button->Click();
        ASSERT_EQ(buildings->Cashes().size(), 1u);
    }

    void UpgradeParking() {
        SetCoins(1e12);
        auto* window = Game::BuildingsUpgradesWindow::Instance();
        window->Show(Game::ScrollTypes::Parking, nullptr);
        Frames(2);
        const int level = Levels("parking")[1];
        window->othersScroll->upgradeField->Line(1)->Buy();
        ASSERT_EQ(Levels("parking")[1], level + 1);
    }

    // Buys until a quest waits with its reward, then collects it.
    void CollectQuestReward() {
        // The flow of the shown world, as the quest panel and the scripted players run it.
        auto own = std::make_unique<Game::QuestsFlow>();
        own->Init(world);
        Game::QuestsFlow* flow = own.get();
        SetCoins(1e12);
        for (int i = 0; i < 20 && !flow->FirstRewardQuest(); ++i) {
            Game::BuyEverything(*buildings);
            Frames(1);
        }
        ASSERT_TRUE(flow->FirstRewardQuest()) << "no quest completed";
        const std::uint64_t got = Buzzes([&] { EXPECT_TRUE(flow->CollectFirstReward()); });
        collected += got;
    }

    void OpenMoneyBox() {
        Buy("cashier_1");  // a store that earns: a desk and a department
        Buy("department_fruits");
        Frames(2);
        ASSERT_GT(world->IncomeCoinsPerSecond(), 0);
        world->WorldRow()->LastMoneyGain = Data::Clock::SyncedTime() - 3600;
        const std::uint64_t got = Buzzes([&] { world->ShowMoneyBox(); });
        collected += got;
    }

    std::uint64_t collected = 0;  // the buzzes of the collection alone (the purchases before it left out)
};

}  // namespace

TEST_F(VibrationTest, EachPurchaseRewardAndMoneyBoxBuzzesOnceWithTheSettingOnAndNeverWithItOff) {
    Kelvara::SoundManager* sound = Kelvara::SoundManager::Instance();
    ASSERT_TRUE(sound);
    struct Case {
        const char* what;
        void (VibrationTest::*action)();
        bool collection;  // counts only the collection, not the purchases that lead to it
    };
    const Case cases[] = {{"hiring a cashier in the window", &VibrationTest::HireFirstCashier, false},
                          {"an upgrade line's purchase", &VibrationTest::UpgradeParking, false},
                          {"a quest reward", &VibrationTest::CollectQuestReward, true},
                          {"the money box's payment", &VibrationTest::OpenMoneyBox, true}};
    for (bool on : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (on ? ", vibration on" : ", vibration off"));
            ShowNewWorld();
            sound = Kelvara::SoundManager::Instance();
            sound->SetVibration(on);
            collected = 0;
            const std::uint64_t all = Buzzes([&] { (this->*c.action)(); });
            EXPECT_EQ(c.collection ? collected : all, on ? 1u : 0u);
            if (!on) {
                EXPECT_EQ(all, 0u) << "nothing buzzes with the setting off";
            }
        }
    }
}

// A held upgrade button buys a level at every tick, ten a second once it runs fast: the phone buzzes at the
// first level and then at most every half second, not at every level; a tap a second later buzzes again.
TEST_F(VibrationTest, HoldingAnUpgradeButtonBuzzesAtMostEveryHalfSecond) {
    ShowNewWorld();
    Kelvara::SoundManager::Instance()->SetVibration(true);
    SetCoins(1e12);
    auto* window = Game::BuildingsUpgradesWindow::Instance();
    window->Show(Game::ScrollTypes::Parking, nullptr);
    Frames(2);
    Default::HoldableButton* button = window->othersScroll->upgradeField->Line(1)->buyButton.get();
    ASSERT_TRUE(button && button->Interactable());
    auto press = [&](int frames) {
        Engine::UI::PointerEventData finger;
        finger.pressed = true;
        button->OnPointerDown(finger);
        Frames(frames);
        finger.pressed = false;
        button->OnPointerUp(finger);
        Frames(1);
    };
    const int from = Levels("parking")[1];
    const std::uint64_t held = Buzzes([&] { press(90); });  // three seconds at 30 frames a second
    const int bought = Levels("parking")[1] - from;
    EXPECT_GE(bought, 12) << "the hold repeats";
    EXPECT_GE(held, 1u);
    EXPECT_LE(held, 7u) << "three seconds buzz at most every half second, not at each of " << bought << " levels";

    Frames(30);
    const int before = Levels("parking")[1];
    EXPECT_EQ(Buzzes([&] { press(2); }), 1u) << "a tap a second later buzzes";
    EXPECT_EQ(Levels("parking")[1], before + 1);
}
