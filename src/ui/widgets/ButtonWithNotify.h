#pragma once
#include "engine/core/Component.h"
#include "engine/resources/FieldReader.h"
#include "engine/ui/Button.h"

namespace Default {

// A button with a badge (something new behind it).
class ButtonWithNotify : public Engine::Component {
    ENGINE_COMPONENT(ButtonWithNotify)
public:
    Engine::Ref<Engine::GameObject> notif;
    Engine::Ref<Engine::UI::Button> butt;  // looked up on this object on first use when not set

    void Serialize(Engine::FieldReader& f) { f("notif", notif)("butt", butt); }
    ENGINE_SERIALIZED_REFERENCES

public:
    Engine::UI::Button* button();
    bool interactable();
    void SetInteractable(bool value);
    Engine::GameObject* notify() const { return notif.get(); }

    void SetActive(bool state);
    void SetActive(bool state, bool notifyState);
};

}  // namespace Default
