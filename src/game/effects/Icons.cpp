#include "game/effects/Icons.h"

#include "data/catalog/MoneyTypeNames.h"
#include "engine/render/Sprites.h"
#include "engine/text/IconAtlas.h"

namespace Game {

namespace {

// The first code point of a UTF-8 text; 0 when it is empty or malformed.
char32_t FirstCodePoint(const std::string& s) {
    if (s.empty()) return 0;
    const auto c = static_cast<unsigned char>(s[0]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || s.size() < static_cast<size_t>(extra) + 1) return 0;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(s[static_cast<size_t>(i)]);
        if ((b >> 6) != 0x2) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    return cp;
}

}  // namespace

std::string IconSpriteName(const std::string& icon) {
    if (icon.empty()) return {};
    if (Engine::Sprites::Find(icon)) return icon;
    static const std::pair<Data::MoneyType, const char*> currencies[] = {
        {Data::MoneyType::Coins, "icons/coin"},
        {Data::MoneyType::Hearts, "icons/heart"},
        {Data::MoneyType::Energy, "icons/energy"},
        {Data::MoneyType::Hard, "icons/gem"}};
    for (const auto& [type, sprite] : currencies)
        if (icon == Data::MoneyTypeName(type)) return sprite;
    const char32_t cp = FirstCodePoint(icon);
    if (cp < 0x80) return icon.find('/') != std::string::npos ? icon : std::string();
    for (const auto& i : Engine::IconAtlas::DefaultIcons())
        if (i.codepoint == cp) return "icons/" + i.name;
    return {};
}

Engine::SpritePtr IconSprite(const std::string& icon) {
    const std::string name = IconSpriteName(icon);
    return name.empty() ? nullptr : Engine::Sprites::Find(name);
}

}  // namespace Game
