/*
 * Passes the enabled and active states on to a button that it finds by itself, and to the badge.
 */
#include "ui/widgets/ButtonWithNotify.h"

#include "engine/core/GameObject.h"

namespace Default {

Engine::UI::Button* ButtonWithNotify::button() {
    // The result is kept; a search that found nothing is repeated on the next call.
    if (!butt && gameObject()) butt = Engine::Ref<Engine::UI::Button>(gameObject()->GetComponentInChildren<Engine::UI::Button>(true));
    return butt.get();
}

bool ButtonWithNotify::interactable() {
    Engine::UI::Button* b = button();
    return b && b->interactable;
}

void ButtonWithNotify::SetInteractable(bool value) {
    if (Engine::UI::Button* b = button()) b->interactable = value;
}

void ButtonWithNotify::SetActive(bool state) {
    if (gameObject()) gameObject()->SetActive(state);
}

void ButtonWithNotify::SetActive(bool state, bool notifyState) {
    SetActive(state);
    // The badge has its own state, independent of the button's.
    if (auto* n = notif.get()) n->SetActive(notifyState);
}

}  // namespace Default
