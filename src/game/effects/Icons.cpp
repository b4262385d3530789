/*
 * Resolves an icon written in content to a sprite name, and that name to a sprite. IconSpriteName
 * tries a loaded sprite first, then a currency name, then an emoji matched by its code points; an
 * empty result means no icon. IconSprite looks up whatever name comes out.
 */
#include "game/effects/Icons.h"

#include "data/catalog/MoneyTypeNames.h"
#include "engine/render/Sprites.h"
#include "engine/text/IconAtlas.h"

namespace Game {

namespace {

// The code points of a UTF-8 text, without emoji presentation selectors; they stop at a malformed byte.
std::u32string CodePoints(const std::string& s) {
    std::u32string out;
    for (std::size_t at = 0; at < s.size();) {
        const auto c = static_cast<unsigned char>(s[at]);
        // The lead byte's high bits give the number of continuation bytes, or -1 for a byte that
        // cannot start a character. "🍎" is F0 9F 8D 8E: three follow, and their low six bits build
        // up 0x1F34E.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // A character cut off at the end of the text is dropped.
        if (extra < 0 || s.size() < at + static_cast<size_t>(extra) + 1) break;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int i = 1; i <= extra; ++i) {
            const auto b = static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
            if ((b >> 6) != 0x2) return out;
            cp = (cp << 6) | (b & 0x3F);
        }
        at += static_cast<size_t>(extra) + 1;
        // Dropping the selector makes an emoji written with or without it match the same atlas
        // entry.
        if (cp != 0xFE0F) out.push_back(cp);
    }
    return out;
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
    const std::u32string cps = CodePoints(icon);
    // Plain ASCII or undecodable text is no emoji: a path passes through unchanged, any other word
    // gives no icon.
    if (cps.empty() || cps[0] < 0x80) return icon.find('/') != std::string::npos ? icon : std::string();
    // A joined emoji (a cook) by its whole sequence; else, or when the atlas lacks it, by its first code point.
    const std::u32string joined = cps.substr(1);
    for (const auto& i : Engine::IconAtlas::DefaultIcons())
        if (i.codepoint == cps[0] && !joined.empty() && i.joined == joined) return "icons/" + i.name;
    for (const auto& i : Engine::IconAtlas::DefaultIcons())
        if (i.codepoint == cps[0] && i.joined.empty()) return "icons/" + i.name;
    return {};
}

Engine::SpritePtr IconSprite(const std::string& icon) {
    const std::string name = IconSpriteName(icon);
    return name.empty() ? nullptr : Engine::Sprites::Find(name);
}

}  // namespace Game
