#pragma once
#include <optional>
#include <string>

#include "data/catalog/Price.h"
#include "engine/core/Component.h"
#include "engine/resources/FieldReader.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace Default {

// A price as the player reads it: the currency's icon and the amount.
class PriceField : public Engine::Component {
    ENGINE_COMPONENT(PriceField)
public:
    Engine::Ref<Engine::UI::Image> icon;
    Engine::Ref<Engine::UI::Text> value;

    void Serialize(Engine::FieldReader& f) { f("icon", icon)("value", value); }
    ENGINE_SERIALIZED_REFERENCES

public:
    Engine::UI::Image* Image() const { return icon.get(); }
    Engine::UI::Text* Text() const { return value.get(); }

    void Show(const Data::Price& price);
    // `sprite` is a sprite name ("icons/gem").
    void Show(const std::string& sprite, const std::string& text);
    // A word instead of a price ("MAX"): no icon, the word centred on the whole field.
    void ShowWord(const std::string& word);

private:
    // The value's own place beside the icon, kept while a word takes the whole field.
    struct Place {
        Engine::Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Engine::UI::TextAnchor alignment;
    };
    std::optional<Place> valuePlace;
};

}  // namespace Default
