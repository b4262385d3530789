// The upgrade lines and the upgrade window in the shipped first world: what a line shows at its last level,
// locked, held, and the window's three modes with their counters and rows.
#include "WindowsFixture.h"
#include "game/buildings/Cash.h"
#include "game/buildings/Department.h"
#include "ui/windows/PurchaseWindows.h"
#include "ui/windows/UpgradeLine.h"
#include "ui/windows/UpgradeWindow.h"

using namespace WindowsTest;
using Game::UpgradeTexts::CapacityRate;
using Game::UpgradeTexts::Occupancy;
using Game::UpgradeTexts::Rate;

namespace {

// Reads the line from the upgrades window's shared field, so the window must have been shown in
// its parking mode first; callers check for null where they depend on it.
Game::UpgradeLine* ParkingLine(int index) {
    auto* window = Game::BuildingsUpgradesWindow::Instance();
    return window->othersScroll->upgradeField->Line(index);
}

std::string PriceText(Game::UpgradeLine* line) {
    return line->price->Text()->text;
}

}  // namespace

TEST(UpgradeTexts, RatesOccupancyAndLevels) {
    struct Case {
        double rate;
        const char* capacity;
    };
    // A rate just above a whole number loses its decimal (12.04 gives 12), while one just below
    // rounds up and keeps it (2.96 gives 3.0, 59.95 gives 60.0).
    for (Case c : {Case{12.04, "12/min"}, Case{12.5, "12.5/min"}, Case{2.96, "3.0/min"}, Case{12, "12/min"},
                   Case{0.5, "0.5/min"}, Case{59.95, "60.0/min"}}) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(CapacityRate(c.rate, "min"), c.capacity);
    }
    // Without a unit, 99.94 still keeps one decimal, but 150.4 is shown whole.
    EXPECT_EQ(Rate(12.5), "12.5");
    EXPECT_EQ(Rate(99.94), "99.9");
    EXPECT_EQ(Rate(150.4), "150");
    // The capacity comes first and the occupied places second: 1 of 4 is 25 %. A capacity of zero
    // or less gives a dash instead of a division.
    EXPECT_EQ(Occupancy(0, 0), "-");
    EXPECT_EQ(Occupancy(-3, 2), "-");
    EXPECT_EQ(Occupancy(4, 1), "25 %");
    EXPECT_EQ(Occupancy(3, 3), "100 %");
    // The argument is the seconds one item takes: 60 / 2 = 30 a minute, and 0 gives 0 rather than
    // a division by zero.
    EXPECT_EQ(Game::UpgradeTexts::PerMinute(0), 0);
    EXPECT_EQ(Game::UpgradeTexts::PerMinute(2), 30);
}

TEST_F(WindowsFixture, ALineAtItsLastLevelShowsMaxNoIconADisabledButtonAndIgnoresTicks) {
    // The level is written straight to the store's data before the window opens, so the line is at
    // its end from the first frame it shows.
    Levels("parking")[0] = MaxLevel("parking", 0);
    SetCoins(1e12);
    Game::BuildingsUpgradesWindow::Instance()->Show(Game::ScrollTypes::Parking, nullptr);
    Frames(2);
    Game::UpgradeLine* line = ParkingLine(0);
    // Fatal, because the checks below dereference the line.
    ASSERT_TRUE(line && line->gameObject()->activeInHierarchy());
    EXPECT_FALSE(line->UpgradePrice());
    EXPECT_EQ(PriceText(line), "MAX");
    EXPECT_FALSE(line->price->Image()->gameObject()->activeSelf());
    EXPECT_FALSE(line->buyButton->Interactable());
    // Invoking the tick and Buy directly goes past the disabled button, so this proves that the
    // line itself refuses to buy; level and coins must both stay unchanged.
    line->buyButton->onTick.Invoke();
    line->Buy();
    EXPECT_EQ(Levels("parking")[0], MaxLevel("parking", 0));
    EXPECT_DOUBLE_EQ(Coins(), 1e12);
    // The other line is still for sale.
    EXPECT_TRUE(ParkingLine(1)->UpgradePrice());
    EXPECT_TRUE(ParkingLine(1)->buyButton->Interactable());
}

TEST_F(WindowsFixture, ALockedLineStaysDisabledAndIsEnabledTheFrameAfterItIsUnlocked) {
    SetCoins(1e12);
    Game::BuildingsUpgradesWindow::Instance()->Show(Game::ScrollTypes::Parking, nullptr);
    Game::UpgradeLine* line = ParkingLine(0);
    line->Locked = true;
    // The button takes over the lock state on a frame, so one has to run after each change of
    // Locked before the button is read.
    Frames(1);
    EXPECT_FALSE(line->buyButton->Interactable());
    // The tick is raised by hand despite the disabled button: the line has to check the lock too.
    line->buyButton->onTick.Invoke();
    EXPECT_EQ(Levels("parking")[0], 0) << "a locked line buys nothing";
    line->Locked = false;
    Frames(1);
    EXPECT_TRUE(line->buyButton->Interactable());
}

TEST_F(WindowsFixture, HoldingBuysAtEachTickUntilTheWalletNoLongerCoversTheNextPrice) {
    const int from = Levels("parking")[0];
    // Level n's price is looked up under n, so from + 1 is the next purchase. With prices 100, 110
    // and 120 the wallet gets 210 + 60 = 270: two levels are bought and the 60 left cannot pay the
    // third.
    const double two = TablePrice("parking", 0, from + 1) + TablePrice("parking", 0, from + 2);
    const double third = TablePrice("parking", 0, from + 3);
    SetCoins(two + third / 2);
    Game::BuildingsUpgradesWindow::Instance()->Show(Game::ScrollTypes::Parking, nullptr);
    Frames(1);
    Game::UpgradeLine* line = ParkingLine(0);
    // Five ticks against money for two, so the last three must change nothing.
    for (int tick = 0; tick < 5; ++tick) line->buyButton->onTick.Invoke();
    EXPECT_EQ(Levels("parking")[0], from + 2);
    // Compared with a tolerance because the balance comes from floating point subtractions.
    EXPECT_NEAR(Coins(), third / 2, 1e-6);
    ASSERT_TRUE(line->UpgradePrice());
    EXPECT_DOUBLE_EQ(line->UpgradePrice()->Value, third) << "the line shows the next level's price";
    // The price is already new after the purchase, but the button is only read after another frame
    // has refreshed it.
    Frames(1);
    EXPECT_FALSE(line->buyButton->Interactable());
}

TEST_F(WindowsFixture, OneDepartmentReadsOneOfOneWithBothStepsDisabled) {
    Buy("department_fruits");
    // No building is named here, so the window picks the one to show; with a single department
    // that is number 1 of 1.
    Game::BuildingsUpgradesWindow::Instance()->Show(Game::ScrollTypes::Department, nullptr);
    Game::DepartamentsScroll* scroll = Game::BuildingsUpgradesWindow::Instance()->departamentsScroll.get();
    EXPECT_EQ(scroll->bottomTitle->text, "Fruit & Veg 1/1");
    EXPECT_EQ(Game::BuildingsUpgradesWindow::Instance()->title->text, "FRUIT & VEG");
    EXPECT_FALSE(scroll->prevBuildingButton->interactable);
    EXPECT_FALSE(scroll->nextBuildingButton->interactable);
    EXPECT_FALSE(Game::BuildingsUpgradesWindow::Instance()->cashesScroll->gameObject()->activeSelf());

    // A second one: the steps follow the index, the building shown opens where it is.
    Buy("department_bakery");
    // This overload takes the building itself. Index 1 is the second department, and the counter
    // adds one to the index: 2/2.
    Game::BuildingsUpgradesWindow::Instance()->Show(*buildings->Departments()[1]);
    EXPECT_EQ(scroll->CurrentIndex(), 1);
    EXPECT_EQ(scroll->bottomTitle->text, "Bakery 2/2");
    EXPECT_TRUE(scroll->prevBuildingButton->interactable);
    EXPECT_FALSE(scroll->nextBuildingButton->interactable);
    // One step back from 2/2 gives 1/2; the total stays at the two departments owned.
    scroll->PrevBuilding();
    EXPECT_EQ(scroll->bottomTitle->text, "Fruit & Veg 1/2");
}

TEST_F(WindowsFixture, TheCashListEndsWithAHireRowUntilEveryCashierIsOwned) {
    auto* window = Game::BuildingsUpgradesWindow::Instance();
    window->Show(Game::ScrollTypes::Cashes, nullptr);
    Game::CashesScroll* scroll = window->cashesScroll.get();
    EXPECT_EQ(window->title->text, "CASH DESKS");
    EXPECT_EQ(scroll->topName->text, "CASH DESKS 0/6");
    ASSERT_TRUE(scroll->buyField->gameObject()->activeSelf()) << "the first desk is for hire";
    EXPECT_EQ(scroll->buyField->button->price()->Value, Info("cashier_1")->Cost.Value);

    // Hiring through the row: one line, the row moves to the next desk and stays last.
    PastTheTutorial();
    // Exactly the price and nothing more, so the tutorial must be completed first or it could hold
    // the purchase.
    SetCoins(Info("cashier_1")->Cost.Value);
    scroll->buyField->button->Click();
    EXPECT_EQ(buildings->Cashes().size(), 1u);
    EXPECT_EQ(scroll->topName->text, "CASH DESKS 1/6");
    Engine::GameObject* lines = scroll->linesContainer.get();
    // The position among the container's children is the order in the list, so the hire row has to
    // be the last child even after a line is added.
    EXPECT_EQ(lines->children().back(), scroll->buyField->gameObject());
    auto* first = dynamic_cast<Game::CashUpgradeLine*>(scroll->Line(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->circleText->text, "1");

    // These purchases go through the buildings and not through the row, so the window is shown
    // again before its counter and lines are read.
    for (const char* cashier : {"cashier_2", "cashier_3", "cashier_4", "cashier_5", "cashier_6"}) Buy(cashier);
    window->Show(Game::ScrollTypes::Cashes, nullptr);
    EXPECT_EQ(scroll->topName->text, "CASH DESKS 6/6");
    EXPECT_FALSE(scroll->buyField->gameObject()->activeSelf());
    int shown = 0;
    for (auto* line : lines->GetComponentsInChildren<Game::CashUpgradeLine>(false)) shown += line ? 1 : 0;
    EXPECT_EQ(shown, 6);
}

TEST_F(WindowsFixture, TheParkingFieldShowsADashWithoutPlacesAndTheOccupiedShareOtherwise) {
    auto* window = Game::BuildingsUpgradesWindow::Instance();
    window->Show(Game::ScrollTypes::Parking, nullptr);
    EXPECT_EQ(window->title->text, "PARKING");
    // The field is held by its base type; the cast also proves that the parking mode uses the
    // table field with the occupancy bar.
    auto* field = dynamic_cast<Game::TablesUpgradeField*>(window->othersScroll->upgradeField.get());
    ASSERT_TRUE(field);
    // Reads the label anew at each call, so the same lambda serves before and after the occupancy
    // changes.
    auto occupancy = [&] { return field->occupiedPlacesBar->priceField->Text()->text; };
    Game::Parking* parking = buildings->Parking();
    // With no places the bar would show a dash and the percentages below could not hold.
    ASSERT_GT(parking->Capacity(), 0);
    parking->SetOccupied(0);
    Frames(1);
    EXPECT_EQ(occupancy(), "0 %");
    parking->SetOccupied(parking->Capacity());
    Frames(1);
    EXPECT_EQ(occupancy(), "100 %") << "refreshed every frame";
    // The parking has places here, so the dash is checked on the formatter directly.
    EXPECT_EQ(Occupancy(0, 0), "-");
    EXPECT_NE(field->capacityBar->priceField->Text()->text.find("+"), std::string::npos);
}
