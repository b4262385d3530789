/*
 * Plays named sounds through the sound manager if one exists, and ties one to a button's click.
 * The name is read at each click, so a changed sound needs no new Awake.
 */
#include "ui/popups/ClickSound.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "services/sound/SoundManager.h"

namespace Default {

void PlaySound(const Kelvara::SoundName& name) {
    if (name.Name.empty()) return;
    if (auto* sound = Kelvara::SoundManager::ExistingInstance()) sound->Play(name);
}

void ClickSound::Awake() {
    auto* button = gameObject() ? gameObject()->GetComponent<Engine::UI::Button>() : nullptr;
    if (!button) return;
    if (listener_) button->onClick.Remove(listener_);
    Engine::Ref<ClickSound> self(this);
    listener_ = button->onClick.Add([self] {
        if (self) PlaySound(self->sound);
    });
}

}  // namespace Default
