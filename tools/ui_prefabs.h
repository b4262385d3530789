#pragma once
#include <map>
#include <string>

// The screens of the game as prefabs: the HUD, the popups and the note, and the Icons asset they show.
namespace UiPrefabs {

// Path below content/ ("Default/NotePopup.json") → file text.
std::map<std::string, std::string> BuildUiPrefabs();

}  // namespace UiPrefabs
