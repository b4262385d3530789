// The building popups in the shipped first world: the department popup's tabs, staff and product cards,
// the cash-desk popup's counter and warning, the parking popup's tabs.
#include "WindowsFixture.h"
#include "data/catalog/BuildingInfo.h"
#include "data/localization/Localizator.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "game/progression/quests/QuestsFlow.h"
#include "ui/progression/QuestsPanel.h"
#include "game/tutorial/FirstTutorial.h"
#include "ui/tutorial/TutorialScreen.h"
#include "ui/windows/BuildingPopupWindows.h"
#include "ui/windows/UpgradeLine.h"

using namespace WindowsTest;

namespace {

Game::DepartmentsUpgradesPopup& DepartmentPopup() { return *Game::DepartmentsUpgradesPopup::Instance(); }

}  // namespace

// Walks one popup through the states a department can be in: owned, for sale, and waiting for the
// one before it. Fruits is bought up front, the bakery is bought through the popup, and the last
// steps reach a department whose predecessor is still missing.
TEST_F(WindowsFixture, ADepartmentNotOwnedShowsTheServiceTabWithStaffLockedUntilItIsBought) {
    Buy("department_fruits");
    Game::DepartmentsUpgradesPopup& popup = DepartmentPopup();
    Game::BuildingPopups::ShowDepartmentsUpgradesPopup(*Info("department_fruits"));
    Default::WindowTabsController* tabs = popup.tabsController.get();
    // The staff tab is opened on the owned department first, so that the return to tab 0 after
    // NextBuilding() is a real change and not just the starting state.
    tabs->Tabs()[1]->Click();
    Frames(20);
    ASSERT_EQ(tabs->CurrentTab(), 1);
    EXPECT_EQ(popup.CurrentTabData(), "workers");

    // The next department is for sale but not owned: back to the products, staff locked.
    popup.NextBuilding();
    // The 2 is the department's place among the eight, not a count of owned ones: only fruits is
    // owned at this point.
    EXPECT_EQ(popup.bottomTitle->text, "Bakery 2/8");
    EXPECT_EQ(tabs->CurrentTab(), 0);
    EXPECT_EQ(popup.CurrentTabData(), "service");
    EXPECT_TRUE(tabs->IsLocked(1));
    EXPECT_FALSE(popup.upgradeLine->gameObject()->activeSelf());
    EXPECT_FALSE(popup.incomeBar->gameObject()->activeSelf());
    ASSERT_TRUE(popup.buildingBuyButton->gameObject()->activeSelf());
    EXPECT_EQ(popup.buildingBuyButton->price()->Value, Info("department_bakery")->Cost.Value);
    EXPECT_FALSE(popup.buildingBuyRequest->gameObject()->activeSelf());
    tabs->Tabs()[1]->Click();
    EXPECT_EQ(tabs->CurrentTab(), 0) << "a locked tab cannot be chosen";

    // Buying it through the popup's button opens the staff tab.
    PastTheTutorial();
    // The wallet gets exactly the price, so this also shows that a balance equal to the price is
    // enough.
    SetCoins(Info("department_bakery")->Cost.Value);
    popup.buildingBuyButton->Click();
    EXPECT_TRUE(buildings->Item(Info("department_bakery").get()));
    EXPECT_FALSE(tabs->IsLocked(1));
    EXPECT_TRUE(popup.upgradeLine->gameObject()->activeSelf());
    EXPECT_FALSE(popup.buildingBuyButton->gameObject()->activeSelf());

    // Two further is neither owned nor for sale: its requirement instead of a price.
    popup.NextBuilding();
    // The first step lands on the department that comes up for sale once the bakery is owned. This
    // second step reaches the one after it, whose predecessor has not been bought.
    popup.NextBuilding();
    EXPECT_TRUE(popup.buildingBuyRequest->gameObject()->activeSelf());
    EXPECT_EQ(popup.buildingBuyRequest->text, "BUY THE PREVIOUS DEPARTMENT FIRST");
    EXPECT_FALSE(popup.buildingBuyButton->gameObject()->activeSelf());
    EXPECT_FALSE(popup.productsList->gameObject()->activeSelf());
}

TEST_F(WindowsFixture, StaffShowsOneIconPerWorkerAndHiresTheNext) {
    Buy("department_fruits");
    Game::BuildingPopups::ShowDepartmentsUpgradesPopup(*Info("department_fruits"));
    Game::DepartmentWorkersList* list = DepartmentPopup().departmentWorkers->workersList.get();
    // Index 2 of the levels is the workers upgrade. The number of workers is that level plus one:
    // level 0 shows one icon, level 1 shows two.
    EXPECT_EQ(Levels("department_fruits")[2], 0);
    EXPECT_EQ(list->ShownWorkers(), 1) << "workers level 0 is one worker";
    int active = 0;
    // Passing true includes hidden children, so icons that exist but are switched off are visited
    // too and left out by their activeSelf flag.
    for (auto* icon : list->gameObject()->GetComponentsInChildren<Game::WorkerIcon>(true)) active += icon->gameObject()->activeSelf() ? 1 : 0;
    EXPECT_EQ(active, 1);
    ASSERT_TRUE(list->UpgradePrice());
    // The price shown is for the next level: upgrade 2, level 1, while the current level is 0.
    EXPECT_DOUBLE_EQ(list->UpgradePrice()->Value, TablePrice("department_fruits", 2, 1));

    PastTheTutorial();
    SetCoins(list->UpgradePrice()->Value);
    list->buyNextWorker->Click();
    EXPECT_EQ(Levels("department_fruits")[2], 1);
    EXPECT_EQ(list->ShownWorkers(), 2);
    active = 0;
    for (auto* icon : list->gameObject()->GetComponentsInChildren<Game::WorkerIcon>(true)) active += icon->gameObject()->activeSelf() ? 1 : 0;
    EXPECT_EQ(active, 2);
}

TEST_F(WindowsFixture, ProductCardsStopAFifthOfACardPastTheEdgesSnapBackAndAFastSwipeTurns) {
    Buy("department_fruits");
    Game::BuildingPopups::ShowDepartmentsUpgradesPopup(*Info("department_fruits"));
    Game::DepartmentProductsList* list = DepartmentPopup().productsList.get();
    Frames(2);
    ASSERT_EQ(list->CurrentProduct(), 0);
    const float width = list->CardWidth();
    ASSERT_GT(width, 0);
    // Looks up the current card on every call, because a turn to another product can change which
    // card that is.
    auto x = [&] { return list->current->gameObject()->GetComponent<Engine::UI::RectTransform>()->anchoredPosition.x; };
    Engine::UI::PointerEventData drag;
    list->OnBeginDrag(drag);
    // Each step asks for 0.2 of a card width in screen pixels, more than 0.1 in canvas units, so
    // ten steps would carry the card over a full width if nothing stopped it. The first product
    // has none before it, and the card is held at 0.2 of the width.
    for (int i = 0; i < 10; ++i) {
        drag.delta = {width * 0.1f * 2, 0};  // canvas units x the canvas scale below one: more than a tenth a step
        list->OnDrag(drag);
    }
    EXPECT_EQ(list->CurrentProduct(), 0);
    EXPECT_LE(x(), width * 0.2f + 1e-3f);
    EXPECT_GT(x(), width * 0.1f);
    list->OnEndDrag(drag);
    // The card glides back over several frames, so its position is read only after they have run.
    Frames(60);
    EXPECT_NEAR(x(), 0, 1e-3) << "snapped back";
    EXPECT_EQ(list->CurrentProduct(), 0);

    // A short fast swipe to the left turns to the next product.
    list->OnBeginDrag(drag);
    // Only a twentieth of the width, but no frame passes between the start and the end of the
    // drag, so speed decides the turn. The product index changes in OnEndDrag itself; the card
    // reaches its place during the frames after it.
    drag.delta = {-width * 0.05f, 0};
    list->OnDrag(drag);
    list->OnEndDrag(drag);
    EXPECT_EQ(list->CurrentProduct(), 1);
    Frames(60);
    EXPECT_NEAR(x(), 0, 1e-3);
    // A slow one does not.
    list->OnBeginDrag(drag);
    drag.delta = {-0.5f, 0};
    list->OnDrag(drag);
    // The frames between the move and the release are what make this drag slow.
    Frames(30);
    list->OnEndDrag(drag);
    EXPECT_EQ(list->CurrentProduct(), 1);
}

// Starts with no desk owned, so the warning shows and the title reads 0 of 6. Hiring through the
// first row must clear the warning, raise the count, turn that row into an upgrade and offer the
// second desk.
TEST_F(WindowsFixture, TheCashPopupCountsOwnedDesksOverAllAndWarnsWithoutOne) {
    Game::CashesUpgradesPopup& popup = *Game::CashesUpgradesPopup::Instance();
    Game::BuildingPopups::ShowCashesUpgradesPopup();
    EXPECT_TRUE(popup.noCashiersWarning->activeSelf());
    EXPECT_EQ(popup.title->text, "CASH DESKS 0/6");
    Game::CashierField* hire = popup.Field(0);
    ASSERT_TRUE(hire->gameObject()->activeSelf());
    EXPECT_TRUE(hire->ForHire());
    EXPECT_EQ(hire->buttonText->text, "HIRE");

    PastTheTutorial();
    SetCoins(Info("cashier_1")->Cost.Value);
    hire->button->Click();
    EXPECT_FALSE(popup.noCashiersWarning->activeSelf());
    EXPECT_EQ(popup.title->text, "CASH DESKS 1/6");
    EXPECT_FALSE(popup.Field(0)->ForHire());
    EXPECT_EQ(popup.Field(0)->buttonText->text, "UPGRADE");
    // The space before the level is a non-breaking one, U+00A0; a plain space would not compare
    // equal.
    EXPECT_EQ(popup.Field(0)->levelText->text, "Lvl\u00A01");
    EXPECT_TRUE(popup.Field(1)->ForHire());
    EXPECT_EQ(popup.Field(1)->Info()->Name(), "cashier_2");
}

TEST_F(WindowsFixture, TheParkingPopupKeepsItsTabWhenTheAskedOneIsLocked) {
    Game::ParkingUpgradesPopup& popup = *Game::ParkingUpgradesPopup::Instance();
    // The locks are written straight into the controller before the popup is shown, so asking for
    // tab 1 meets a locked tab and the popup stays on 0. An emptied list means no tab is locked.
    popup.tabsController->LockedTabs = {false, true};
    Game::BuildingPopups::ShowParkingUpgradesPopup(1);
    EXPECT_EQ(popup.tabsController->CurrentTab(), 0);
    EXPECT_EQ(popup.CurrentTabData(), "parking");
    popup.tabsController->LockedTabs.clear();
    Game::BuildingPopups::ShowParkingUpgradesPopup(1);
    EXPECT_EQ(popup.tabsController->CurrentTab(), 1);
    EXPECT_EQ(popup.CurrentTabData(), "advert");
    // The pages are checked after some frames, unlike the tab index, which is right as soon as the
    // popup is shown.
    Frames(20);
    EXPECT_TRUE(popup.advertField->isShown());
    EXPECT_FALSE(popup.parkingField->isShown());
}

// What the tutorial holds in the parking popup: a locked tab cannot be chosen and its purchase is held too,
// so with every tab locked the page on show sells nothing either, however rich the player.
TEST_F(WindowsFixture, TheTutorialsParkingHoldsLockTabsAndTheirPurchases) {
    using T = Game::FirstTutorial;
    // Has to run before the loop, which calls the parkingTab hook held in T::screen.
    Game::RegisterTutorialUi();
    Game::ParkingUpgradesPopup& popup = *Game::ParkingUpgradesPopup::Instance();
    // With this much money, a line that cannot buy is held by the tutorial and not by its price.
    SetCoins(1e9);
    struct Case {
        int tab;
        bool sizeHeld, signHeld;
    };
    // The number names the tab left open, so each hold falls on the other one: tab 1 holds the
    // size purchase, tab 0 the sign. NoTab holds both and AllTabs neither.
    for (const Case& c : {Case{1, true, false}, Case{0, false, true}, Case{T::NoTab, true, true},
                          Case{T::AllTabs, false, false}}) {
        SCOPED_TRACE(c.tab);
        T::screen.parkingTab(c.tab);
        Game::BuildingPopups::ShowParkingUpgradesPopup(0);
        Frames(2);
        EXPECT_EQ(popup.tabsController->IsLocked(0), c.sizeHeld);
        EXPECT_EQ(popup.tabsController->IsLocked(1), c.signHeld);
        EXPECT_EQ(popup.parkingUpgradeLine->CanBuy(), !c.sizeHeld);
        EXPECT_EQ(popup.advertUpgradeLine->CanBuy(), !c.signHeld);
        // NoTab and AllTabs are not tab indexes, so there is nothing to compare for them. The
        // popup is asked for tab 0 each time; in the first case that one is locked and the popup
        // must end on tab 1.
        if (c.tab >= 0) EXPECT_EQ(popup.tabsController->CurrentTab(), c.tab);
    }
    // The hooks are static and would outlast this test, so they are cleared for the tests that
    // follow.
    T::screen = {};
}

// A change of language while the quest reward is open writes its description in the new language at once.
TEST_F(WindowsFixture, TheQuestRewardFollowsAChangeOfLanguageWhileOpen) {
    using Data::Localization::Localizator;
    using Data::Localization::SystemLanguage;
    Game::QuestsFlow flow;
    flow.Init(world);
    SetCoins(1e12);
    // Buys whatever can be bought and runs a frame for the quests to notice, up to 20 rounds,
    // stopping at the first quest with a reward. If none turns up, the assertion below ends the
    // test.
    for (int i = 0; i < 20 && !flow.FirstRewardQuest(); ++i) {
        Game::BuyEverything(*buildings);
        Frames(1);
    }
    const std::shared_ptr<Data::QuestInfo> quest = flow.FirstRewardQuest();
    ASSERT_TRUE(quest) << "no quest completed";
    Localizator::SetLanguage(SystemLanguage::English);
    const std::string english = quest->Description();
    Game::QuestRewardPopup* popup = Game::QuestRewardPopup::Instance();
    ASSERT_TRUE(popup && popup->description.get());
    popup->Show(quest, {});
    EXPECT_EQ(popup->description->text, english);

    Localizator::SetLanguage(SystemLanguage::Russian);
    const std::string russian = quest->Description();
    // Without two different texts, the next check would pass even if the popup never changed.
    EXPECT_NE(russian, english);
    // Neither Show nor a frame comes between the switch and this check, so the popup has to react
    // to the language change itself.
    EXPECT_EQ(popup->description->text, russian);
    // Going back proves the popup still follows after the first change, and leaves English set for
    // later tests.
    Localizator::SetLanguage(SystemLanguage::English);
    EXPECT_EQ(popup->description->text, english);
}
