/*
 * Checks that Game::ParseShownAmount turns amounts as the screen shows them back into numbers, and
 * gives no value for text that is not wholly an amount.
 */
#include <gtest/gtest.h>

#include "ui/autoplay/UiAutoplay.h"

TEST(ShownAmount, ReadsTheAmountsTheScreenWrites) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    for (Case c : {Case{"12.5", 12.5}, Case{"3900", 3900}, Case{"310 000", 310000}, Case{"310\xC2\xA0" "000", 310000},
                   Case{"1.5a", 1.5e6}, Case{"2.4b", 2.4e9}, Case{"500b", 5e11}, Case{"1ba", 1e84}, Case{"MAX", std::nullopt},
                   Case{"Max level", std::nullopt}, Case{"", std::nullopt}, Case{"X3", std::nullopt}, Case{"12abc", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        const std::optional<double> v = Game::ParseShownAmount(c.text);
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            // The tolerance is relative, since the values run from 12.5 to 1e84.
            EXPECT_NEAR(*v, *c.value, *c.value * 1e-9);
        }
    }
}
