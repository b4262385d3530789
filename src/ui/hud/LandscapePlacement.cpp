/*
 * Switches a box between its prefab layout and a landscape one. Awake places it before the first
 * Update, and Update repeats the check each frame to catch a resized window.
 */
#include "ui/hud/LandscapePlacement.h"

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

namespace Game::UI {

void LandscapePlacement::Awake() { Place(Engine::Screen::width(), Engine::Screen::height()); }

void LandscapePlacement::Update() { Place(Engine::Screen::width(), Engine::Screen::height()); }

void LandscapePlacement::Place(int width, int height) {
    Engine::UI::RectTransform* rt = gameObject() ? gameObject()->GetComponent<Engine::UI::RectTransform>() : nullptr;
    if (!rt) return;
    // The prefab layout has to be saved before the first landscape write, and once only, or
    // landscape values would overwrite it.
    if (!saved) {
        portrait = {rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->sizeDelta};
        saved = true;
    }
    // A square window counts as portrait. The initial -1 matches neither state, so the first call
    // gets past the check below.
    const int wide = width > height ? 1 : 0;
    if (wide == landscape) return;
    landscape = wide;
    if (wide) {
        rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
        rt->anchoredPosition = position;
        if (size.x != 0 || size.y != 0) rt->sizeDelta = size;
    } else {
        rt->anchorMin = portrait.anchorMin;
        rt->anchorMax = portrait.anchorMax;
        rt->pivot = portrait.pivot;
        rt->anchoredPosition = portrait.anchoredPosition;
        rt->sizeDelta = portrait.sizeDelta;
    }
}

}  // namespace Game::UI
