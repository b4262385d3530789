/*
 * Checks how a parking turns its income value into places, shows them row by row, and hands them
 * out to cars. Most tests go through Make, which installs a one-building catalogue, builds a scene
 * object and binds a new Game::Parking to it with Init. The fixture keeps the scene object, the
 * saved levels and the parking together, so a test can compare what the logic answers with what
 * the scene shows.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "game/buildings/Parking.h"

using BuildingsTest::StoreScene;
using Data::ValueTargetEnum;

namespace {

// A parking of rows of 4 and 6 places with an underground level, on its own.
class ParkingTest : public BuildingsTest::BuildingsFixture {
protected:
    void SetUp() override {
        BuildingsFixture::SetUp();
        // The first list holds the price of each step and the second the value it gives, so at
        // size level 1 the next price is 20.
        AddTable("size", "size", {10, 20}, {8, 12});
        AddTable("ads", "ads", {15, 30}, {5, 4});
    }
    // places becomes the building's base income, which sets the capacity while the size level is
    // 0. levels lists size first, then ads. The returned reference lasts until the next Make,
    // which replaces the parking.
    Game::Parking& Make(double places, std::vector<int> levels = {0, 0}) {
        SetCatalogue({{"parking",
                       0,
                       places,
                       6,
                       {Upgrade("size", "size", ValueTargetEnum::Income),
                        Upgrade("ads", "ads", ValueTargetEnum::Time)},
                       false}});
        object = StoreScene::MakeParking(nullptr, {4, 6}, true);
        state = std::make_unique<Data::BuildingState>("parking", std::move(levels));
        parking = std::make_unique<Game::Parking>();
        parking->Init(state.get(), nullptr, object);
        return *parking;
    }
    // Counts by activeInHierarchy, so a place under a hidden parent counts as not shown.
    std::vector<int> ActivePlaces() const {
        std::vector<int> out;
        for (auto& line : object->Lines()) {
            int n = 0;
            for (auto* p : line.Points) n += p->gameObject()->activeInHierarchy() ? 1 : 0;
            out.push_back(n);
        }
        return out;
    }
    Game::ParkingObject* object = nullptr;
    std::unique_ptr<Data::BuildingState> state;
    // Declared after state and therefore destroyed before it, so the state whose raw pointer went
    // to Init is still alive at teardown.
    std::unique_ptr<Game::Parking> parking;
};

}  // namespace

TEST_F(ParkingTest, CapacityRoundsToTheNearestHalvesToEven) {
    // Rounding halves up would pass 7.5 and 3.5 but turn 6.5 into 7 and 2.5 into 3, so the even
    // results are what tell the two rules apart.
    for (auto [income, capacity] :
         std::vector<std::pair<double, int>>{{7.5, 8}, {6.5, 6}, {2.5, 2}, {3.5, 4}, {7.4, 7}}) {
        EXPECT_EQ(Make(income).Capacity(), capacity) << income;
        Engine::GameObject::DestroyImmediate(object->gameObject());
    }
}

TEST_F(ParkingTest, RowsAreRevealedInOrderAndTheUndergroundTakesTheSurplus) {
    struct Case {
        double places;
        std::vector<int> shown;
        bool lineTwoVisible;
        int underground;
    };
    // The underground figure is what remains after the rows are subtracted in turn: 7 - 4 - 6 = -3
    // and 12 - 4 - 6 = 2. For 3 places it is 3 - 4 = -1, because the second row is not reached.
    // Only a positive remainder opens the ramp.
    for (const Case& c : {Case{7, {4, 3}, true, -3}, Case{12, {4, 6}, true, 2}, Case{3, {3, 0}, false, -1}}) {
        SCOPED_TRACE(c.places);
        Make(c.places);
        EXPECT_EQ(ActivePlaces(), c.shown);
        EXPECT_EQ(object->Lines()[1].Enter->gameObject()->activeSelf(), c.lineTwoVisible);
        auto* u = object->Underground();
        EXPECT_EQ(u->capacity, c.underground);
        EXPECT_EQ(u->parking->activeSelf(), c.underground > 0) << "the ramp";
        EXPECT_EQ(u->grass->activeSelf(), c.underground <= 0) << "the lawn";
        Engine::GameObject::DestroyImmediate(object->gameObject());
    }
}

TEST_F(ParkingTest, PlacesAreHandedOutCountedAndReleased) {
    Game::Parking& p = Make(8);
    std::vector<Game::ParkingPlace> cars;
    for (int i = 0; i < 3; ++i) {
        auto place = p.TryGetPlace();
        ASSERT_TRUE(place);
        cars.push_back(*place);
    }
    EXPECT_EQ(p.FreePlaces(), 5);
    EXPECT_EQ(object->placeCounter->text, "5");
    EXPECT_EQ(cars[0].line, object->Lines()[0].Enter);
    EXPECT_EQ(cars[0].exit, object->Lines()[0].Exit);
    EXPECT_NE(cars[0].place, cars[1].place);

    p.ReleasePlace(object->Exit(), cars[0].place);  // no such row
    EXPECT_EQ(p.Occupied(), 3);
    p.ReleasePlace(cars[0].line, cars[0].place);
    EXPECT_EQ(p.Occupied(), 2);
    EXPECT_EQ(object->placeCounter->text, "6");
    auto again = p.TryGetPlace();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->place, cars[0].place) << "the first free place of the first row";
}

TEST_F(ParkingTest, TheUndergroundSharesOneStoppingPointUpToItsCapacity) {
    Game::Parking& p = Make(12);
    // The rows take 4 + 6 = 10 cars, which leaves 12 - 10 = 2 for the underground.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(p.TryGetPlace()) << i;
    auto first = p.TryGetPlace();
    auto second = p.TryGetPlace();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->underground && second->underground);
    EXPECT_EQ(first->place, second->place);
    EXPECT_EQ(first->place, object->Underground()->place);
    EXPECT_FALSE(p.TryGetPlace()) << "a third underground car waits for a release";
    // Both underground cars hold the same stopping point, so this release frees room for one car
    // rather than a particular spot.
    p.ReleasePlace(first->line, first->place);
    auto third = p.TryGetPlace();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->place, first->place);
    EXPECT_EQ(p.Occupied(), 12);
}

TEST_F(ParkingTest, AnInactiveRowGivesNoPlaces) {
    Game::Parking& p = Make(4);
    // Four places fill the first row exactly, so with its Enter switched off neither the second
    // row nor the underground has a place to offer.
    object->Lines()[0].Enter->gameObject()->SetActive(false);
    EXPECT_FALSE(p.TryGetPlace());
    EXPECT_EQ(p.Occupied(), 0);
}

TEST_F(ParkingTest, UpgradeIndicatorsFollowTheWalletAndTheLastLevel) {
    SetCoins(100);
    // Size is at level 1 of 2 and can still grow, while ads is at its last level, 2.
    Game::Parking& p = Make(8, {1, 2});
    ASSERT_TRUE(p.NextParkingUpgrade());
    EXPECT_EQ(p.NextParkingUpgrade()->Value, 20);
    EXPECT_FALSE(p.NextBillboardUpgrade()) << "the billboard table has two levels";
    EXPECT_TRUE(object->ParkingLight()->activeSelf());
    EXPECT_FALSE(object->BillboardLight()->activeSelf()) << "none at the last level, whatever the wallet";
    // One coin below the price of 20 puts the light out and exactly 20 lights it again. The
    // parking gets no call in between, so it has to follow the wallet itself.
    SetCoins(19);
    EXPECT_FALSE(object->ParkingLight()->activeSelf());
    SetCoins(20);
    EXPECT_TRUE(object->ParkingLight()->activeSelf());
}

TEST_F(ParkingTest, TheAnimationStartsWithoutItsAppearanceAndFollowsTheLevels) {
    // Make is not used here because the animator must be attached to the object before Init runs.
    SetCatalogue(
        {{"parking",
          0,
          8,
          6,
          {Upgrade("size", "size", ValueTargetEnum::Income), Upgrade("ads", "ads", ValueTargetEnum::Time)},
          false}});
    object = StoreScene::MakeParking(nullptr, {4, 6}, true);
    auto* animator = object->gameObject()->AddComponent<Engine::Animator>();
    ASSERT_TRUE(animator->LoadController("Animators/Parking"));
    object->Animator = animator;
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Appear"));
    state = std::make_unique<Data::BuildingState>("parking", std::vector<int>{2, 1});
    parking = std::make_unique<Game::Parking>();
    parking->Init(state.get(), nullptr, object);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Instant"));
    EXPECT_EQ(animator->GetInteger("ParkingSize"), 2);
    EXPECT_EQ(animator->GetInteger("BillboardState"), 1);
}
