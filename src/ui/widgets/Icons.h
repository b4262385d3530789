#pragma once
#include <string>
#include <vector>

#include "data/catalog/Price.h"
#include "engine/resources/FieldReader.h"
#include "engine/resources/Singleton.h"
#include "game/customers/CustomerState.h"

namespace Default {

// The icons the screens show for currencies and emotions: sprite names of the icon atlas ("icons/coin").
struct Icons : Engine::SingletonAsset<Icons> {
    static std::string AssetPath() { return "Default/Icons"; }

    struct CurrencyIcon {
        Data::MoneyType Type = Data::MoneyType::Coins;
        std::string Icon;
        void Serialize(Engine::FieldReader& f) { f("Type", Type)("Icon", Icon); }
    };
    struct EmotionIcon {
        Game::EmotionTypes Type = Game::EmotionTypes::None;
        std::string Icon;
        void Serialize(Engine::FieldReader& f) { f("Type", Type)("Icon", Icon); }
    };

    std::vector<CurrencyIcon> Currency;
    std::string VideoAd, Time, AngryCustomer;
    std::vector<EmotionIcon> Emotions;

    void Serialize(Engine::FieldReader& f) {
        f("Currency", Currency)("VideoAd", VideoAd)("Time", Time)("AngryCustomer", AngryCustomer);
        f("Emotions", Emotions);
    }

    // The first matching pair's icon, or empty.
    std::string Get(Data::MoneyType type) const;
    std::string GetEmotion(Game::EmotionTypes type) const;
};

}  // namespace Default
