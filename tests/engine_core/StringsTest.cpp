/*
 * Runs the string helpers over tables of inputs to check length, case mapping, comparison without
 * case, and blank detection. The rows mix Latin, Cyrillic, Japanese, emoji and malformed UTF-8,
 * and bytes that are not valid text must come through case mapping unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Strings.h"

// The lengths equal the number of bytes that are not UTF-8 continuation bytes: 日本語 is nine bytes
// with three lead bytes, so 3, and two stray 0x80 bytes count as 0.
TEST(StringsTest, Utf8LengthCountsCharacters) {
    struct Case {
        const char* text;
        std::size_t length;
    };
    for (const Case c : {Case{"", 0}, Case{"Al", 2}, Case{"Юя", 2}, Case{"Player#123", 10}, Case{"日本語", 3},
                         Case{"🛒 cart", 6}, Case{"\xD0", 1} /* a lone lead byte */, Case{"\x80\x80", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Engine::Strings::Utf8Length(c.text), c.length);
    }
}

TEST(Strings, CaseMapsLatinAndCyrillicAndKeepsTheRest) {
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
        EXPECT_EQ(Engine::Strings::ToUpper(c.in), c.upper) << c.in;
        EXPECT_EQ(Engine::Strings::ToLower(c.in), c.lower) << c.in;
        // Only the very first character is considered: in "💰 coins" that is the emoji, so the word
        // after it stays in lower case.
        EXPECT_EQ(Engine::Strings::Capitalize(c.in), c.capital) << c.in;
        // Title case also lowers the rest of a word, unless the word is all capitals: mIxEd
        // becomes Mixed, but WORLD stays WORLD.
        EXPECT_EQ(Engine::Strings::ToTitleCase(c.in), c.title) << c.in;
    }
}

TEST(Strings, ComparesIgnoringCaseAndFindsBlanks) {
    using Engine::Strings::EqualsIgnoreCase;
    using Engine::Strings::IsBlank;
    struct Case {
        std::string a, b;
        bool equal;
    } cases[] = {
        {"Cashier_1", "cashier_1", true},  {"ОТДЕЛ", "отдел", true},       {"Ёлка", "ёлка", true},
        {"cashier_1", "cashier_2", false}, {"cashier", "cashier ", false}, {"", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    for (const char* blank : {"", " ", "\t\r\n", " \v\f "}) EXPECT_TRUE(IsBlank(blank)) << blank;
    // Blank means ASCII white space only, so the two bytes of a no-break space count as text.
    for (const char* text : {"x", " x ", "\t0", "\xc2\xa0"}) EXPECT_FALSE(IsBlank(text)) << text;
}
