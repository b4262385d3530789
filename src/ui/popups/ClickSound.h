#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "services/sound/SoundList.h"

namespace Default {

// Plays the click of the sound list when the Button on its object is clicked.
class ClickSound : public Engine::Component {
    ENGINE_COMPONENT(ClickSound)
public:
    Kelvara::SoundName sound{"ButtonClick"};
    void Serialize(Engine::FieldReader& f) { f("sound", sound); }

    ClickSound() = default;
    // The copied button carries the original's listener under this id; Awake drops it (one sound a click).
    ClickSound(const ClickSound& o) : Engine::Component(o), sound(o.sound), listener_(o.listener_) {}
    void Awake() override;

private:
    Engine::ListenerId listener_ = 0;
};

// The sound manager's sound, when there is one (a test or a tool may run without).
void PlaySound(const Kelvara::SoundName& name);

}  // namespace Default
