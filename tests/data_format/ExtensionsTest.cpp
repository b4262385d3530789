/*
 * Checks how numbers become short display text: amounts with letter suffixes, decimals without
 * useless zeros, and amounts per time span in the player's language. It also checks the folding of
 * angles. The number culture and the language are shared by the whole process, so a test that
 * changes them has to put them back, or later tests would see commas or Russian words.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/localization/Localizator.h"
#include "data_tables/TablesFixture.h"
#include "data/format/Extensions.h"
#include "data/format/NumberFormat.h"

using Default::Extensions;
using Default::NumberCulture;

TEST(PostfixNotation, TheExampleTable) {
    // The suffix is picked after rounding to three digits: 999500 becomes 1a while 999499 stays
    // ungrouped by letters. Each letter is a factor of 1000 starting with a for 1e6, so z is 1e81.
    // Then two letters count in base 26 with a as zero: 1e84 is step 26, ba, and 1e308 is 100
    // times step 100 = 3 * 26 + 22, dw. Blanks between digits start at an unrounded 10000, which
    // is why 9999.7 gives 10000 without one.
    struct Case {
        double amount;
        const char* plain;
        const char* trailing;
    } cases[] = {
        {999500, "1a", "1.00a"},
        {1500000, "1.5a", "1.50a"},
        {12345678, "12.3a", "12.3a"},
        {123456789, "123a", "123a"},
        {999600000, "1b", "1.00b"},
        {2000000000000, "2c", "2.00c"},
        {999499, "999 499", "999 499"},
        {0, "0", "0"},
        {5, "5", "5"},
        {12.34, "12.3", "12.3"},
        {0.5, "0.5", "0.5"},
        {99.99, "100", "100"},
        {1234, "1234", "1234"},
        {9999.7, "10000", "10000"},
        {10000, "10 000", "10 000"},
        {12345, "12 345", "12 345"},
        {1e81, "1z", "1.00z"},
        {1e84, "1ba", "1.00ba"},
        {1e159, "1bz", "1.00bz"},
        {1e162, "1ca", "1.00ca"},
        {25e80, "2.5z", "2.50z"},
        {999499999, "999a", "999a"},
        {1e6, "1a", "1.00a"},
        {1.2345e7, "12.3a", "12.3a"},
        {-1500000, "-1.5a", "-1.50a"},
        {-12.34, "-12.3", "-12.3"},
        {-1234, "-1234", "-1234"},
        {-12345, "-12 345", "-12 345"},
        {1e308, "100dw", "100dw"},
    };
    for (auto& c : cases) {
        // Without trailing zeros 1.50a shrinks to 1.5a; amounts without a suffix read the same
        // both ways.
        EXPECT_EQ(Extensions::ToPostfixNotation(c.amount, false), c.plain) << c.amount;
        EXPECT_EQ(Extensions::ToPostfixNotation(c.amount, true), c.trailing) << c.amount;
    }
    EXPECT_EQ(Extensions::ToPostfixNotation(std::numeric_limits<double>::quiet_NaN(), false), "NaN");
    EXPECT_EQ(Extensions::ToPostfixNotation(std::numeric_limits<double>::infinity(), true), "Infinity");
}

TEST(PostfixNotation, TheDecimalSeparatorFollowsTheCultureButGroupsStayBlank) {
    // The second string is a dot, yet 10000 must still be written with a blank.
    const NumberCulture comma{",", "."};
    NumberCulture::SetCurrent(comma);
    EXPECT_EQ(Extensions::ToPostfixNotation(1500000, false), "1,5a");
    EXPECT_EQ(Extensions::ToPostfixNotation(1500000, true), "1,50a");
    EXPECT_EQ(Extensions::ToPostfixNotation(12.34, false), "12,3");
    EXPECT_EQ(Extensions::ToPostfixNotation(10000, false), "10 000");
    // Expectations do not leave the test on failure, so this line is reached either way.
    NumberCulture::ResetCurrent();
}

TEST(SignificantDigits, DropsDecimalsThatAreZero) {
    // The digits are an upper limit applied by rounding, and zeros left at the end vanish: 2.04
    // and 2.96 with one digit give 2 and 3. Halves round up here, 2.5 to 3, and a negative limit
    // acts like 0.
    struct Case {
        float value;
        int digits;
        const char* text;
    } cases[] = {
        {2.5f, 1, "2.5"},   {2.0f, 1, "2"},    {2.04f, 1, "2"},    {2.96f, 1, "3"},    {3.0f, 1, "3"},
        {0.25f, 2, "0.25"}, {2.7f, 0, "3"},    {2.5f, 0, "3"},     {1.25f, 2, "1.25"}, {1.2f, 2, "1.2"},
        {0.0f, 2, "0"},     {12.5f, -1, "13"}, {7.05f, 2, "7.05"}, {7.5f, 3, "7.5"},
    };
    for (auto& c : cases)
        EXPECT_EQ(Extensions::ToSignificantDigits(c.value, c.digits), c.text) << c.value << "/" << c.digits;
}

TEST(NormolizedAngle, FoldsEachComponentOnce) {
    // A component beyond 180 or below -180 is moved by 360 a single time, so 720 ends at 360,
    // still outside the range. Both limits themselves stay as they are.
    struct Case {
        Engine::Vector3 in, out;
    } cases[] = {
        {{-540, 540, 90}, {-180, 180, 90}},
        {{-181, 181, 180}, {179, -179, 180}},
        {{-180, 720, 0}, {-180, 360, 0}},
        {{359, -359, 45.5f}, {-1, 1, 45.5f}},
    };
    for (auto& c : cases) {
        Engine::Vector3 got = Default::Utils::NormolizedAngle(c.in);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(got[i], c.out[i]) << c.in[0] << "," << c.in[1] << "," << c.in[2];
    }
}

class PerNSecondTest : public TablesTest {
protected:
    // Pins the language to English, so the expected words do not depend on the machine.
    void SetUp() override {
        TablesTest::SetUp();
        Data::Localization::Localizator::Reset();
        setenv("CARTS_LANGUAGE", "en", 1);
    }
    // Runs after a failed test too. The culture is reset here because the test ends with the comma
    // still set.
    void TearDown() override {
        Data::Localization::Localizator::Reset();
        unsetenv("CARTS_LANGUAGE");
        NumberCulture::ResetCurrent();
        TablesTest::TearDown();
    }
};

TEST_F(PerNSecondTest, WritesTheAmountPerTimeInTheCurrentLanguage) {
    // Has to be written before the first call that needs the words per and sec.
    WriteContent("Localization/general.json",
                 R"({"type": "LocalizationTable", "rows": "key\ten\tru\nper\tper\tза\nsec\tsec\tсек"})");
    EXPECT_EQ(Extensions::ToPostfixNotationPerNSecond(1500000, 30), "1.5a per 30 sec");
    EXPECT_EQ(Extensions::ToPostfixNotationPerNSecond(45, 2.5f), "45 per 2.5 sec");
    Data::Localization::Localizator::LocalizatorSetRussian();
    const NumberCulture comma{",", ","};
    NumberCulture::SetCurrent(comma);
    // The comma must reach both numbers, the amount and the seconds.
    EXPECT_EQ(Extensions::ToPostfixNotationPerNSecond(1500000, 0.5f), "1,5a за 0,5 сек");
}
