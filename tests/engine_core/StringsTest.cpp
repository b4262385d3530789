#include <gtest/gtest.h>

#include "engine/core/Strings.h"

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
