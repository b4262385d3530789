/*
 * Shows a price with its icon, or a single word, in the same text. ShowWord spreads the text over
 * the field and keeps the former layout in valuePlace; the next price puts that layout back and
 * empties valuePlace, so the two may follow each other in any order.
 */
#include "ui/widgets/PriceField.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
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
        // Filled only after a word; a price that follows a price leaves the layout alone.
        if (valuePlace) {
            if (auto* rt = t->rectTransform()) {
                rt->anchorMin = valuePlace->anchorMin;
                rt->anchorMax = valuePlace->anchorMax;
                rt->pivot = valuePlace->pivot;
                rt->anchoredPosition = valuePlace->anchoredPosition;
                rt->sizeDelta = valuePlace->sizeDelta;
            }
            t->alignment = valuePlace->alignment;
            valuePlace.reset();
        }
        t->text = text;
        t->gameObject()->SetActive(true);
    }
}

void PriceField::ShowWord(const std::string& word) {
    if (auto* i = icon.get()) i->gameObject()->SetActive(false);
    auto* t = value.get();
    if (!t) return;
    // A second word in a row must not save again: it would keep the spread layout, and the next
    // price would not get back beside its icon.
    if (auto* rt = t->rectTransform(); rt && !valuePlace) {
        valuePlace = Place{rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->sizeDelta, t->alignment};
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->pivot = {0.5f, 0.5f};
        rt->anchoredPosition = {0, 0};
        rt->sizeDelta = {0, 0};
        t->alignment = Engine::UI::TextAnchor::MiddleCenter;
    }
    t->text = word;
    t->gameObject()->SetActive(true);
}

}  // namespace Default
