#pragma once
#include <string>

#include "engine/resources/Singleton.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace Default {

// Which corner or edge of the note sits on the point it is shown at.
enum class Allow { Center = 0, LeftTop = 1, RightTop = 2, LeftBottom = 3, RightBottom = 4, LeftCenter = 5, RightCenter = 6, CenterTop = 7, CenterBottom = 8 };
ENGINE_ENUM_NAMES(Allow, {"Center", Allow::Center}, {"LeftTop", Allow::LeftTop}, {"RightTop", Allow::RightTop},
                  {"LeftBottom", Allow::LeftBottom}, {"RightBottom", Allow::RightBottom},
                  {"LeftCenter", Allow::LeftCenter}, {"RightCenter", Allow::RightCenter},
                  {"CenterTop", Allow::CenterTop}, {"CenterBottom", Allow::CenterBottom})

Engine::Vector2 AllowPivot(Allow allow);

// The small note that says why an action failed ("Not enough money"), next to what was pressed. It lives
// for the whole run on its own canvas. The press that opened it must not close it: presses are ignored
// for its first tenth of a second, then the first key or touch anywhere hides it.
class NotePopup : public Engine::SingletonBehaviour<NotePopup> {
    ENGINE_COMPONENT(NotePopup)
public:
    static constexpr const char* FullName = "Default::NotePopup";
    static constexpr float ScaleTime = 0.15f;
    static constexpr float IgnorePressTime = 0.1f;

    Engine::Ref<Engine::UI::Canvas> canvas;
    Engine::Ref<Engine::UI::Text> message;
    Engine::Ref<Engine::UI::RectTransform> field;
    Engine::Vector3 testOffset{0, 0, 0};

    void Serialize(Engine::FieldReader& f) {
        f("canvas", canvas)("message", message)("field", field)("testOffset", testOffset);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    // `position` in screen pixels; `offset` in canvas units. The message is shown as given, "<br>" as a
    // line break (callers localize it).
    void Show(Engine::Vector3 position, Engine::Vector3 offset, Allow allow, const std::string& text);
    void Hide();
    bool isActive() const { return isActive_; }

    void Awake() override;
    void Update() override;

private:
    Engine::Tween showTween;
    bool isActive_ = false;
    float hideDelay = 0;
};

}  // namespace Default
