#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Rect.h"

namespace Engine::UI {

// One visible UI element as a player (or a test driving the game) sees it.
struct UiElement {
    std::string name;
    std::string type;           // its main UI component: a selectable, else a game component, a text, a graphic
    Rect rect;                  // window pixels, origin top-left, y down
    std::optional<std::string> text;  // the text as shown (markup removed), when it has one
    bool fits = true;           // a text stays inside its rect (Text::FitsRect)
    bool interactable = false;  // a press on it reaches a handler
    std::optional<std::string> parent;  // the parent object's name
};

// Every visible element of every active canvas, back to front as drawn (canvas order, a nested canvas's own
// order where it overrides, then hierarchy order).
// Visible: active, not faded out by canvas groups, and with some area on the screen inside its masks.
// Rects are in the window's points (Input::ToWindowPoint), as replays give their positions.
std::vector<UiElement> ReadUiTree();
// The centre of an element, in window points (where a tap on it goes).
inline Vector2 CentreOf(const UiElement& e) {
    return {e.rect.x + e.rect.width * 0.5f, e.rect.y + e.rect.height * 0.5f};
}

// A JSON array of {"name","type","rect":[x,y,w,h],"text","interactable","parent"}; a text that runs out of
// its rect also has "fits": false.
std::string UiTreeJson(const std::vector<UiElement>& elements);
// Writes the JSON of the current tree; false with `error` filled when the file cannot be written.
bool WriteUiTree(const std::string& path, std::string& error);

// The first visible element with this name (nullopt when none shows).
std::optional<UiElement> FindUiElement(const std::vector<UiElement>& elements, const std::string& name);

}  // namespace Engine::UI
