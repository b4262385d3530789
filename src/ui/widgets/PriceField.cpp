#include "ui/widgets/PriceField.h"

#include "engine/core/GameObject.h"
#include "data/format/Extensions.h"
#include "ui/widgets/Icons.h"

namespace Default {

void PriceField::Show(const Data::Price& price) {
    Show(Icons::Instance().Get(price.Type), Extensions::ToPostfixNotation(price.Value, false));
}

void PriceField::Show(const std::string& sprite, const std::string& text) {
    if (auto* i = icon.get()) {
        i->sprite = sprite;
        i->gameObject()->SetActive(true);
    }
    if (auto* t = value.get()) {
        t->text = text;
        t->gameObject()->SetActive(true);
    }
}

}  // namespace Default
