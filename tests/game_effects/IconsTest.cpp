#include <gtest/gtest.h>

#include "engine/render/Sprites.h"
#include "game/effects/Icons.h"

TEST(IconSprite, SpriteNamesEmojiAndCurrencies) {
    Engine::Sprites::Clear();
    auto apple = std::make_shared<Engine::Sprite>();
    auto coin = std::make_shared<Engine::Sprite>();
    Engine::Sprites::Register("icons/apple", apple);
    Engine::Sprites::Register("icons/coin", coin);
    struct Case {
        const char* icon;
        Engine::SpritePtr sprite;
    };
    for (const Case& c : {Case{"icons/apple", apple}, Case{"\xF0\x9F\x8D\x8E", apple}, Case{"Coins", coin},
                          Case{"\xF0\x9F\x8D\x8C", nullptr},  // a banana the atlas has, not registered here
                          Case{"\xF0\x9F", nullptr},          // cut short
                          Case{"plain", nullptr}, Case{"", nullptr}})
        EXPECT_EQ(Game::IconSprite(c.icon), c.sprite) << c.icon;
    Engine::Sprites::Clear();
}

// A joined emoji names its own sprite when the atlas draws it, else the sprite of the code point it starts with.
TEST(IconSprite, AJoinedEmojiByItsWholeSequenceElseByItsFirstCodePoint) {
    Engine::Sprites::Clear();
    for (const char* name : {"icons/cook", "icons/worker", "icons/clock"})
        Engine::Sprites::Register(name, std::make_shared<Engine::Sprite>());
    struct Case {
        const char* icon;
        const char* sprite;
    };
    for (const Case& c : {Case{"\U0001F9D1\u200D\U0001F373", "icons/cook"},  // a cook
                          Case{"\U0001F9D1", "icons/worker"},
                          Case{"\U0001F9D1\u200D\U0001F3A8", "icons/worker"},  // an artist: not drawn, a person
                          Case{"\u23F1\uFE0F", "icons/clock"},                  // with its presentation selector
                          Case{"\U0001F9A9\u200D\U0001F373", ""}})             // a flamingo cook: nothing drawn
        EXPECT_EQ(Game::IconSpriteName(c.icon), c.sprite) << c.icon;
    Engine::Sprites::Clear();
}
