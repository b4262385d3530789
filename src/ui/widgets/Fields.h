#pragma once
// Setters for the fields a window's prefab may leave unset: an empty field is skipped, never a crash.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace Default {

inline void SetText(const Engine::Ref<Engine::UI::Text>& text, const std::string& value) {
    if (auto* t = text.get()) t->text = value;
}
inline void SetActive(Engine::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}
inline void SetActive(Engine::Component* c, bool active) {
    if (c) SetActive(c->gameObject(), active);
}

}  // namespace Default
