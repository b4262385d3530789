/*
 * Recolours groups of graphics: the lookup by key finds a colour list and passes it to the
 * overload that paints.
 */
#include "ui/popups/ColorSetter.h"

#include <algorithm>
#include <cctype>

namespace Default {

namespace {
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast matters: tolower is undefined for negative char values.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

bool ColorSetter::Set(const std::string& key) {
    for (const ColorSet& s : sets)
        if (SameIgnoringCase(s.Key, key)) {
            Set(s.Colors);
            return true;
        }
    return false;
}

void ColorSetter::Set(const std::vector<Engine::Color>& colors) {
    // The shorter list decides: with three colours and two groups the third colour is unused, and
    // a group without a colour keeps its look.
    const size_t n = std::min(colors.size(), graphicsGroups.size());
    for (size_t i = 0; i < n; ++i)
        for (auto& g : graphicsGroups[i].Graphics)
            if (g) g->color = colors[i];
}

}  // namespace Default
