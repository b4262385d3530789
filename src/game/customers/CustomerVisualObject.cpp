/*
 * Switches the effect objects listed for body parts on and off, starting with all of them off when
 * the look is shown on a parent.
 */
#include "game/customers/CustomerVisualObject.h"

namespace Game {

void CustomerVisualObject::Show(Engine::GameObject* parent) {
    ActiveVisualObject::Show(parent);
    HideAll();
}

void CustomerVisualObject::SwitchState(PartPlace place, bool state) {
    // Several entries may share a place, and all of them switch.
    for (const PartVisual& part : partsVisual)
        if (part.Place == place)
            if (Engine::GameObject* effect = part.Effect.get()) effect->SetActive(state);
}

void CustomerVisualObject::HideAll() {
    for (const PartVisual& part : partsVisual)
        if (Engine::GameObject* effect = part.Effect.get()) effect->SetActive(false);
}

}  // namespace Game
