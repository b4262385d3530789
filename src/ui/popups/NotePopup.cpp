/*
 * Places, fills and scales in a note, then hides it on a later press. Show sets isActive_ and
 * starts the delay that Update counts down before it listens for input and calls Hide. The flag
 * holds the wanted state, while the object itself stays active until the shrinking ends.
 */
#include "ui/popups/NotePopup.h"

#include "engine/core/Time.h"
#include "engine/ui/Input.h"

namespace Default {

// Pivots run from 0 to 1, left to right and bottom to top. LeftTop gives (0, 1), so the note
// extends right and down from its point. A value outside the enum centres it.
Engine::Vector2 AllowPivot(Allow allow) {
    switch (allow) {
        case Allow::Center: return {0.5f, 0.5f};
        case Allow::LeftTop: return {0, 1};
        case Allow::RightTop: return {1, 1};
        case Allow::LeftBottom: return {0, 0};
        case Allow::RightBottom: return {1, 0};
        case Allow::LeftCenter: return {0, 0.5f};
        case Allow::RightCenter: return {1, 0.5f};
        case Allow::CenterTop: return {0.5f, 1};
        case Allow::CenterBottom: return {0.5f, 0};
    }
    return {0.5f, 0.5f};
}

void NotePopup::Awake() {
    SingletonBehaviour::Awake();
    if (isDuplicate()) return;
    if (field) field->transform().SetLocalScale(Engine::Vector3(0));
    if (gameObject()) gameObject()->SetActive(false);
}

void NotePopup::Show(Engine::Vector3 position, Engine::Vector3 offset, Allow allow, const std::string& text) {
    if (!gameObject()) return;
    gameObject()->SetActive(true);
    Engine::UI::Canvas* c = canvas ? canvas.get() : gameObject()->GetComponentInParent<Engine::UI::Canvas>();
    if (c) c->UpdateCanvas();
    // Converts the canvas-unit offset to pixels: at a factor of 2, an offset of 10 moves the note
    // 20 pixels.
    const float scale = c ? c->rootCanvas()->scaleFactor() : 1.0f;
    if (auto* rt = field.get()) {
        // The pivot comes before the position, because the position places the pivot point.
        rt->pivot = AllowPivot(allow);
        rt->ApplyPlacement();
        rt->transform().SetPosition(position + (offset + testOffset) * scale);
    }
    if (auto* m = message.get()) {
        std::string shown = text;
        // The search resumes after the inserted newline: "a<br>b" matches at 1, becomes three
        // characters and goes on from 2.
        for (size_t at = shown.find("<br>"); at != std::string::npos; at = shown.find("<br>", at + 1))
            shown.replace(at, 4, "\n");
        m->text = shown;
    }
    showTween.Kill();
    if (auto* rt = field.get()) {
        rt->transform().SetLocalScale(Engine::Vector3(0));
        showTween = Engine::Tween::Scale(rt->transform(), Engine::Vector3(1), ScaleTime).SetUpdate(true);
    }
    hideDelay = IgnorePressTime;
    isActive_ = true;
}

void NotePopup::Hide() {
    isActive_ = false;
    showTween.Kill();
    Engine::Ref<NotePopup> self(this);
    if (auto* rt = field.get()) {
        showTween = Engine::Tween::Scale(rt->transform(), Engine::Vector3(0), ScaleTime)
                        .SetUpdate(true)
                        .OnComplete([self] {
                            // The flag is checked again so that a note shown anew in the meantime
                            // is not switched off.
                            if (self && self->gameObject() && !self->isActive_) self->gameObject()->SetActive(false);
                        });
    } else if (gameObject()) {
        gameObject()->SetActive(false);
    }
}

void NotePopup::Update() {
    if (!isActive_) return;
    hideDelay -= static_cast<float>(Engine::Time::unscaledDeltaTime());
    if (hideDelay > 0) return;
    bool pressed = Engine::Input::anyKeyDown();
    // Only touches that begin in this frame count, so a finger still resting from the opening
    // press does not close the note.
    for (const Engine::Touch& t : Engine::Input::touches()) pressed = pressed || t.phase == Engine::TouchPhase::Began;
    if (pressed) Hide();
}

}  // namespace Default
