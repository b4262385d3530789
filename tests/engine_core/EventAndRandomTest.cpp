/*
 * Checks event listeners that change the list while it is being called, the random helpers, and
 * log capture. The random generator is shared by the whole process, so tests that depend on
 * particular draws seed it first. Where results are random, the checks use frequencies, bounds or
 * repeatability; one test pins exact figures for a seed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Const.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

using namespace Engine;

TEST(EventTest, ListenersRunInOrderAndMayRemoveThemselvesOrOthersDuringACall) {
    Event<int> ev;
    std::vector<std::string> seen;
    // Declared ahead and captured by reference, because a listener needs ids that are known only
    // once Add has returned.
    ListenerId second = 0, third = 0;
    ListenerId first = ev.Add([&](int v) {
        seen.push_back("1:" + std::to_string(v));
        ev.Remove(third);  // a later one, removed before its turn
    });
    // This listener goes on using its captures after removing itself, so the event must keep a
    // running callback alive until it returns.
    second = ev.Add([&](int v) {
        seen.push_back("2:" + std::to_string(v));
        ev.Remove(second);  // itself
        ev.Add([&](int w) { seen.push_back("late:" + std::to_string(w)); });
    });
    third = ev.Add([&](int v) { seen.push_back("3:" + std::to_string(v)); });
    ev.Invoke(7);
    // The third was removed before its turn, and the listener added during the call waits for the
    // next one.
    EXPECT_EQ(seen, (std::vector<std::string>{"1:7", "2:7"}));
    seen.clear();
    ev.Invoke(8);
    EXPECT_EQ(seen, (std::vector<std::string>{"1:8", "late:8"}));
    // The first listener and the late one are left.
    EXPECT_EQ(ev.Count(), 2u);
    EXPECT_TRUE(ev.Remove(first));
    EXPECT_FALSE(ev.Remove(first));
    {
        // The subscription removes its listener at the end of the scope: the count goes from 1 to
        // 2 and back.
        Subscription s(ev, [&](int) { seen.push_back("scoped"); });
        EXPECT_EQ(ev.Count(), 2u);
    }
    EXPECT_EQ(ev.Count(), 1u);
}

namespace {
// A type local to this test, so Roll must find the weight through the Weight member.
struct Item {
    double Weight;
    std::string name;
};
}  // namespace

TEST(RandomTest, WeightRollFollowsTheWeights) {
    Random::Seed(42);
    std::vector<Item> items{{1, "a"}, {3, "b"}, {0, "never"}};
    std::map<std::string, int> counts;
    for (int i = 0; i < 40000; ++i) counts[WeightRoll::Roll(items)->name]++;
    // The weights add up to 4, so shares of 1/4 and 3/4 are expected. Over 40000 rolls the
    // standard deviation is about 0.002, which makes 0.02 a wide margin.
    EXPECT_NEAR(counts["a"] / 40000.0, 0.25, 0.02);
    EXPECT_NEAR(counts["b"] / 40000.0, 0.75, 0.02);
    EXPECT_EQ(counts["never"], 0);

    std::vector<Item> empty;
    // An empty list has nothing to point to and gives null, so callers with such lists must check
    // before using the result.
    EXPECT_EQ(WeightRoll::Roll(empty), nullptr);
    std::vector<Item> zeros{{0, "x"}, {0, "y"}};
    EXPECT_EQ(WeightRoll::Roll(zeros)->name, "x");  // r = 0 and the first weight is at least 0
}

TEST(RandomTest, SeededRunsRepeatAndRangesHoldTheirBounds) {
    auto draw = [] {
        std::vector<int> v;
        for (int i = 0; i < 20; ++i) v.push_back(IntRange{1, 6}.Random());
        return v;
    };
    Random::Seed(7);
    auto a = draw();
    // Seeding again must restart the sequence, so the same 20 draws come back.
    Random::Seed(7);
    EXPECT_EQ(a, draw());
    for (int i = 0; i < 2000; ++i) {
        int v = IntRange{-2, 2}.Random();
        EXPECT_GE(v, -2);
        EXPECT_LE(v, 2);
        float f = FloatRange{0.5f, 0.75f}.Random();
        EXPECT_GE(f, 0.5f);
        EXPECT_LE(f, 0.75f);
    }
    // Both ends belong to the range, so equal ends leave a single possible value.
    EXPECT_EQ((IntRange{3, 3}.Random()), 3);
    std::vector<int> none;
    EXPECT_EQ(GetRandom(none), nullptr);
    std::vector<int> list{1, 2, 3, 4, 5};
    Shuffle(list);
    // Sorting undoes the shuffle and shows that no element was lost or doubled. It does not check
    // that the order changed.
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 4, 5}));
    // The figure is 2 to the power of -12, exact in binary, so plain equality is right.
    EXPECT_EQ(Const::Tiny, 0.000244140625);
}

TEST(LogTest, CaptureSeesLinesByLevel) {
    LogCapture cap;
    Debug::Log("plain line");
    Debug::LogWarning("careful");
    Debug::LogError("broken");
    // The level is a lower limit: asking for warnings returns the error as well, in the order
    // logged.
    EXPECT_EQ(cap.Texts(LogLevel::Warning), (std::vector<std::string>{"careful", "broken"}));
    EXPECT_TRUE(cap.Contains("plain"));
    EXPECT_FALSE(cap.Contains("plain", LogLevel::Error));
}

// A seed gives the same draws with every standard library: the engine draws on its own from the 64-bit
// Mersenne Twister (whose output the language fixes), so these figures hold on every build.
TEST(RandomTest, ASeedGivesTheSameDrawsEverywhere) {
    // The draws below share one generator, so their order and number are part of the expected
    // figures. One more die roll would change the values after it.
    Random::Seed(7);
    std::vector<int> dice;
    for (int i = 0; i < 10; ++i) dice.push_back(Random::RangeInclusive(1, 6));
    std::vector<double> values;
    for (int i = 0; i < 3; ++i) values.push_back(Random::Range(0.0, 1.0));
    // The full int range holds 2^32 values, a count that no longer fits in 32 bits.
    int wide = Random::RangeInclusive(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_EQ(dice, (std::vector<int>{4, 1, 1, 1, 2, 1, 4, 5, 4, 3}));
    EXPECT_EQ(values, (std::vector<double>{0.76583114771805183, 0.99462303423110188, 0.96829064342296811}));
    EXPECT_EQ(wide, 1253495294);
}
