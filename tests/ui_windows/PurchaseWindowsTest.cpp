// The building list and the new-world window in the shipped first world.
#include "WindowsFixture.h"
#include "core/persistence/WorldsInfo.h"
#include "data/catalog/World.h"
#include "ui/windows/PurchaseWindows.h"
#include "ui/windows/UpgradeLine.h"

using namespace WindowsTest;

TEST_F(WindowsFixture, TheBuildingListSortsByPriceGreysTheLockedAndMarksTheBought) {
    Buy("department_fruits");
    // Enough for any row, so a disabled button can only mean a locked department.
    SetCoins(1e15);
    Game::BuildingsBuyWindow& window = *Game::BuildingsBuyWindow::Instance();
    window.Show(buildings);
    const auto rows = Game::DepartmentsByPrice();
    // Fields and sorted departments share one index, which is how each row is matched with its
    // department below.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(window.title->text, "Departments 1/8");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Game::BuildingsBuyField* field = window.Field(static_cast<int>(i));
        SCOPED_TRACE(rows[i]->Name());
        ASSERT_EQ(field->Info(), rows[i]);
        if (i > 0) {
            EXPECT_LE(rows[i - 1]->Cost.Value, rows[i]->Cost.Value);
        }
        // With only fruits bought, the bakery is the one open row; the other six wait for the
        // department before them.
        const bool bought = rows[i]->Name() == "department_fruits";
        const bool open = rows[i]->Name() == "department_bakery";
        EXPECT_EQ(field->boughtFlag->activeSelf(), bought);
        EXPECT_EQ(field->button->gameObject()->activeSelf(), !bought);
        // A bought row hides its button, so the button checks do not apply to it.
        if (bought) continue;
        // The button settles its state during a frame, so one has to pass before it is read.
        Frames(1);
        EXPECT_EQ(field->button->button->interactable, open) << "locked stays disabled with any wallet";
        EXPECT_EQ(field->button->locked(), !open);
        // The locked colour set greys the row's name.
        EXPECT_EQ(field->nameText->color == Engine::Color(0x94 / 255.f, 0xA3 / 255.f, 0xB8 / 255.f, 1), !open);
    }
    // Buying from the list: the row turns bought and the next opens.
    window.Field(1)->button->Click();
    EXPECT_TRUE(buildings->Item(Info("department_bakery").get()));
    EXPECT_EQ(window.title->text, "Departments 2/8");
    EXPECT_TRUE(window.Field(1)->boughtFlag->activeSelf());
}

TEST_F(WindowsFixture, EqualPricesKeepTheCatalogueOrder) {
    // The catalogue entries are shared with other tests, so every cost is copied here before some
    // are overwritten.
    std::vector<std::pair<std::shared_ptr<Data::BuildingInfo>, Data::Price>> kept;
    for (const auto& info : Data::Buildings::Instance().AllBuildings()) kept.emplace_back(info, info->Cost);
    for (const char* name : {"department_sweets", "department_bakery", "department_meat"})
        Info(name)->Cost = Data::Price(Data::MoneyType::Coins, 7);
    std::vector<std::string> names;
    for (const auto& info : Game::DepartmentsByPrice()) names.push_back(info->Name());
    // Prices are put back before the first assertion, since a failed one leaves the test at once
    // and would keep the changed costs.
    for (auto& [info, cost] : kept) info->Cost = cost;
    ASSERT_GE(names.size(), 3u);
    // Takes the first three names, which works as long as 7 is lower than the price of the other
    // departments.
    std::vector<std::string> sevens(names.begin(), names.begin() + 3);
    // The expected order is read from the catalogue itself, not from the list of names above,
    // which need not follow it.
    std::vector<std::string> catalogue;
    for (const auto& info : Data::Buildings::Instance().AllBuildings())
        if (info->Name() == "department_sweets" || info->Name() == "department_bakery" || info->Name() == "department_meat")
            catalogue.push_back(info->Name());
    EXPECT_EQ(sevens, catalogue);
}

// Browses from the first of three worlds to both ends, tries a purchase one coin short, then moves
// the player to the last world and looks again.
TEST_F(WindowsFixture, TheNewWorldWindowOffersTheNextWorldShowsEarlierOnesBoughtAndTheLastAsHere) {
    Game::NewWorldWindow& window = *Game::NewWorldWindow::Instance();
    window.Show();
    const auto& worlds = Data::Worlds::Instance().AllWorlds();
    ASSERT_EQ(worlds.size(), 3u);
    EXPECT_EQ(window.PlayerWorldIndex(), 0);
    EXPECT_EQ(window.CurrentWorldIndex(), 1) << "the next world on show";
    // Indexes count from 0 and the label from 1, so index 1 reads "2/3".
    EXPECT_EQ(window.worldNumber->text, "2/3");
    EXPECT_EQ(window.worldName->text, "Mall");
    EXPECT_EQ(window.incomeMultiplier->priceField->Text()->text, "X3");
    EXPECT_TRUE(window.buyButton->gameObject()->activeSelf());
    EXPECT_DOUBLE_EQ(window.buyButton->price()->Value, worlds[1]->Cost.Value);
    EXPECT_FALSE(window.urhereField->activeSelf());
    window.Next();
    EXPECT_EQ(window.worldNumber->text, "3/3");
    EXPECT_DOUBLE_EQ(window.buyButton->price()->Value, worlds[2]->Cost.Value) << "each later world at its own price";
    EXPECT_FALSE(window.nextWorld->interactable);
    // Two steps back from index 2 reach index 0, the player's own world, where there is nothing to
    // buy and no way further back.
    window.Prev();
    window.Prev();
    EXPECT_TRUE(window.urhereField->activeSelf());
    EXPECT_FALSE(window.buyButton->gameObject()->activeSelf());
    EXPECT_FALSE(window.prevWorld->interactable);

    // Not enough money: a note, nothing spent.
    SetCoins(worlds[1]->Cost.Value - 1);
    window.Next();
    // Called directly, so the refusal comes from the window's own money check whatever the
    // button's state.
    window.OnBuy();
    EXPECT_EQ(Data::User::Current->UserInfo->Worlds->CurrentWorld(), worlds[0]);
    EXPECT_DOUBLE_EQ(Coins(), worlds[1]->Cost.Value - 1);

    // In the last world: it shows itself as here and there is no next.
    Data::User::Current->UserInfo->Worlds->ChooseWorld(*worlds[2]);
    // The window normally opens on the world after the player's. From index 2 of three worlds
    // there is none, so it stays on 2.
    window.Show();
    EXPECT_EQ(window.CurrentWorldIndex(), 2);
    EXPECT_TRUE(window.urhereField->activeSelf());
    EXPECT_FALSE(window.nextWorld->interactable);
    EXPECT_FALSE(window.buyButton->gameObject()->activeSelf());
    window.Prev();
    EXPECT_TRUE(window.boughtWorld->activeSelf()) << "earlier worlds are bought";
    EXPECT_FALSE(window.buyButton->gameObject()->activeSelf());
}

TEST_F(WindowsFixture, BuyingTheNextWorldInTheWindowLoadsItsScene) {
    Game::NewWorldWindow& window = *Game::NewWorldWindow::Instance();
    const auto world2 = Data::Worlds::Instance().Get("world_2");
    SetCoins(world2->Cost.Value);
    window.Show();
    window.buyButton->Click();
    // The scene arrives over a number of frames, so the test polls with a limit of 900. No world
    // may be on show meanwhile, hence the null check before its row is read.
    ASSERT_TRUE(RunUntil([] {
        Game::WorldController* shown = Game::ShownWorld();
        return shown && shown->WorldRow()->WorldName == "world_2";
    }, 900));
    // The wallet held exactly the price, so zero means it was charged once and in full.
    EXPECT_DOUBLE_EQ(Coins(), 0);
}
