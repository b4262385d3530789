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
