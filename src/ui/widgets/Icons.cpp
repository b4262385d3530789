/*
 * Finds the sprite name for a currency or an emotion by walking the asset's list of pairs in
 * order.
 */
#include "ui/widgets/Icons.h"

namespace Default {

std::string Icons::Get(Data::MoneyType type) const {
    for (const CurrencyIcon& c : Currency)
        if (c.Type == type) return c.Icon;
    return {};
}

std::string Icons::GetEmotion(Game::EmotionTypes type) const {
    for (const EmotionIcon& e : Emotions)
        if (e.Type == type) return e.Icon;
    return {};
}

}  // namespace Default
