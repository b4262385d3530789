/*
 * Drives a timer widget from callbacks given to Show, which stores them and draws once. Later
 * Refresh calls ask the callbacks again for the fill, the full state and the text.
 */
#include "ui/hud/Timer.h"

#include "engine/core/GameObject.h"
#include "engine/render/Sprites.h"
#include "game/effects/Icons.h"

namespace Game::UI {

void Timer::Show(const std::string& iconName, std::function<float()> progress, std::function<bool()> isFull,
                 std::function<std::string()> text) {
    if (auto* i = icon.get()) {
        Engine::SpritePtr sprite = Game::IconSprite(iconName);
        // The image takes a sprite name: that of the sprite found, or the requested name when
        // there is none.
        i->sprite = sprite ? sprite->name : iconName;
    }
    progressFunc = std::move(progress);
    isFullFunc = std::move(isFull);
    textFunc = std::move(text);
    // Parts without a callback are hidden here because Refresh leaves them untouched.
    if (!progressFunc)
        if (auto* f = fillImage.get()) f->gameObject()->SetActive(false);
    if (!isFullFunc)
        if (auto* l = fullLabel.get()) l->SetActive(false);
    if (!textFunc)
        if (auto* t = textField.get()) t->gameObject()->SetActive(false);
    Refresh();
}

void Timer::SetVisible(bool visible) {
    if (gameObject()) gameObject()->SetActive(visible);
}

void Timer::Refresh() {
    if (progressFunc)
        if (auto* f = fillImage.get()) {
            f->gameObject()->SetActive(true);
            f->fillAmount = progressFunc();
        }
    // Without isFullFunc the timer never counts as full. When full, the label replaces the text
    // and textFunc is not called.
    const bool full = isFullFunc && isFullFunc();
    if (isFullFunc)
        if (auto* l = fullLabel.get()) l->SetActive(full);
    if (textFunc)
        if (auto* t = textField.get()) {
            t->gameObject()->SetActive(!full);
            if (!full) t->text = textFunc();
        }
}

}  // namespace Game::UI
