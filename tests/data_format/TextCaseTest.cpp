/*
 * Runs the same UTF-8 inputs through upper, lower, capital and title casing, covering Latin and
 * Cyrillic letters along with bytes that are not valid UTF-8, which must come out unchanged.
 */
#include <gtest/gtest.h>

#include "data/format/TextCase.h"

using namespace Default;

// ToTitleCase keeps a word written in capitals, such as WORLD, but turns mIxEd into Mixed.
// Capitalize looks at the first character alone, so a leading emoji leaves coins in lower case.
TEST(TextCase, MapsLatinAndCyrillicAndKeepsTheRest) {
    struct Case {
        std::string in, upper, lower, capital, title;
    } cases[] = {
        {"привет, World", "ПРИВЕТ, WORLD", "привет, world", "Привет, World", "Привет, World"},
        {"ёлка ЁЛКА", "ЁЛКА ЁЛКА", "ёлка ёлка", "Ёлка ЁЛКА", "Ёлка ЁЛКА"},
        {"hello WORLD и мир", "HELLO WORLD И МИР", "hello world и мир", "Hello WORLD и мир",
         "Hello WORLD И Мир"},
        {"a", "A", "a", "A", "A"},
        {"", "", "", "", ""},
        {"café déjà", "CAFÉ DÉJÀ", "café déjà", "Café déjà", "Café Déjà"},
        {"x2 lvl-5 mIxEd", "X2 LVL-5 MIXED", "x2 lvl-5 mixed", "X2 lvl-5 mIxEd", "X2 Lvl-5 Mixed"},
        {"💰 coins", "💰 COINS", "💰 coins", "💰 coins", "💰 Coins"},
        {std::string("\xff\xfe ok \xd0"), std::string("\xff\xfe OK \xd0"), std::string("\xff\xfe ok \xd0"),
         std::string("\xff\xfe ok \xd0"), std::string("\xff\xfe Ok \xd0")},
    };
    for (auto& c : cases) {
        EXPECT_EQ(ToUpperInvariant(c.in), c.upper) << c.in;
        EXPECT_EQ(ToLowerInvariant(c.in), c.lower) << c.in;
        EXPECT_EQ(Capitalize(c.in), c.capital) << c.in;
        EXPECT_EQ(ToTitleCase(c.in), c.title) << c.in;
    }
}
