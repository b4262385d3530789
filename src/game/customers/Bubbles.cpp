/*
 * Drives signs that follow a target, count down and scale away. Show starts the timer and the
 * scale-in, Update follows the target and watches for the end, and both a click and the timer
 * finish through Hide, which deactivates the object when its tween completes. Show calls the
 * derived class's SetIcon, so whatever SetIcon reads, such as the emotion, has to be set before
 * the base Show. While `hiding` is set, clicks and updates are ignored.
 */
#include "game/customers/Bubbles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Sprites.h"

namespace Game {

namespace {

// A function-local static is built on first use, so a source can be set even during static
// initialisation. It stays empty until then.
EmotionIconSource& EmotionSource() {
    static EmotionIconSource source;
    return source;
}

}  // namespace

// Only the two durations are taken over; callbacks, timer and flags start at their defaults, so a
// pool copy can't run its template's actions.
Bubble::Bubble(const Bubble& other)
    : Engine::Component(other),
      IActiveObject(other),
      IClickable(other),
      showTime(other.showTime),
      hideTime(other.hideTime) {}

bool Bubble::IsActive() const {
    return gameObject() && gameObject()->activeSelf();
}

void Bubble::SetIsActive(bool value) {
    if (!value) {
        // Stops a pending scale-out, whose completion would otherwise deactivate the object after
        // it had been taken into use again.
        showTween.value.Kill(false);
        timerActive = false;
        hiding = false;
    }
    if (gameObject()) gameObject()->SetActive(value);
}

void Bubble::Show(Engine::Transform* targetPoint, float time, const Engine::SpritePtr& icon,
                  std::function<void()> click, std::function<void()> timerEnd) {
    target.value = targetPoint ? targetPoint->gameObject() : nullptr;
    timer = time;
    onClick = std::move(click);
    onTimerEnd = std::move(timerEnd);
    SetIcon(icon);
    // The bubble may still be scaling out from its last use. Without the kill that tween would
    // switch it off in mid-show, and with `hiding` left set Update would neither move nor end it.
    showTween.value.Kill(false);
    hiding = false;
    // Placed at once, so that the bubble doesn't first appear where it was last used.
    if (targetPoint) transform().SetPosition(targetPoint->position());
    transform().SetLocalScale(Engine::Vector3(0));
    showTween.value = Engine::Tween::Scale(transform(), 1.f, showTime);
    timerActive = true;
    gameObject()->SetActive(true);
}

void Bubble::Hide() {
    showTween.value.Kill(false);
    timerActive = false;
    // An inactive bubble has nothing to scale out, so hiding ends here without a tween.
    if (!gameObject()->activeSelf()) {
        hiding = false;
        return;
    }
    hiding = true;
    showTween.value = Engine::Tween::Scale(transform(), 0.f, hideTime).OnComplete([this] {
        hiding = false;
        gameObject()->SetActive(false);
    });
}

void Bubble::Click() {
    if (!IsActive() || hiding) return;
    // The action may reuse this bubble; keep its own copy alive while it runs.
    if (auto action = onClick) action();
    Hide();
}

void Bubble::Update() {
    // Scaling out: the bubble has already said goodbye.
    if (hiding) return;
    Engine::GameObject* followed = target.value.get();
    if (!followed || followed->IsDestroying()) {
        // A lost target counts as the end of the timer, whatever time is left. A null target given
        // to Show also ends here, on the first Update.
        if (auto action = onTimerEnd) action();
        Hide();
        return;
    }
    transform().SetPosition(followed->transform().position());
    timer -= static_cast<float>(Engine::Time::deltaTime());
    // SetIsActive(false) clears timerActive, so a bubble merely switched on again follows its
    // target without ending on the old timer.
    if (timer <= 0 && timerActive) {
        if (auto action = onTimerEnd) action();
        Hide();
    }
}

void BubbleWithProgress::Show(Engine::Transform* targetPoint, float time, const Engine::SpritePtr& icon,
                              std::function<void()> click, std::function<void()> timerEnd) {
    Show(targetPoint, time, icon, std::move(click), std::move(timerEnd), true);
}

void BubbleWithProgress::Show(Engine::Transform* targetPoint, float time, const Engine::SpritePtr& icon,
                              std::function<void()> click, std::function<void()> timerEnd,
                              bool showProgress) {
    // Shadow and fill are reset before the base Show activates the object, so a reused copy
    // doesn't appear with the fill of its last work.
    SetShadowActive(showProgress);
    SetFillAmount(0);
    Bubble::Show(targetPoint, time, icon, std::move(click), std::move(timerEnd));
}

void WorldBubble::SetIcon(const Engine::SpritePtr& icon) {
    Engine::SpriteRenderer* renderer = iconSpriteRenderer.get();
    if (!renderer) return;
    material.value = &renderer->material();  // made on first use, then the same
    if (icon) material.value->SetTexture("_BaseMap", *icon);
    // A null icon hides the sprite's object; the old texture stays on the material, unseen until
    // the next icon is set.
    if (renderer->gameObject()) renderer->gameObject()->SetActive(icon != nullptr);
}

void SetEmotionIconSource(EmotionIconSource source) {
    EmotionSource() = std::move(source);
}

Engine::SpritePtr GetEmotionIcon(EmotionTypes emotion) {
    // A custom source replaces the defaults entirely: when it returns null, there is no fallback
    // to the atlas.
    if (EmotionSource()) return EmotionSource()(emotion);
    switch (emotion) {
        case EmotionTypes::Sad:
            return Engine::Sprites::Find("icons/sad");
        case EmotionTypes::None:
            break;
    }
    return nullptr;
}

void WorldBubbleWithEmotion::Show(Engine::Transform* targetPoint, float time, const Engine::SpritePtr& icon,
                                  std::function<void()> click, std::function<void()> timerEnd) {
    // Set before the base Show, which reaches SetIcon below through the virtual call. Otherwise a
    // reused copy would show the emotion of its last use.
    emotion = EmotionTypes::None;
    WorldBubble::Show(targetPoint, time, icon, std::move(click), std::move(timerEnd));
}

void WorldBubbleWithEmotion::Show(Engine::Transform* targetPoint, float time, const Engine::SpritePtr& icon,
                                  EmotionTypes newEmotion, std::function<void()> click,
                                  std::function<void()> timerEnd) {
    emotion = newEmotion;
    // The qualified call goes past this class's own override without an emotion, which would reset
    // the value just stored to None.
    WorldBubble::Show(targetPoint, time, icon, std::move(click), std::move(timerEnd));
}

void WorldBubbleWithEmotion::SetIcon(const Engine::SpritePtr& icon) {
    WorldBubble::SetIcon(icon);
    Engine::SpriteRenderer* renderer = emotionSpriteRenderer.get();
    if (!renderer) return;
    if (emotion != EmotionTypes::None) {
        emotionMaterial.value = &renderer->material();
        if (Engine::SpritePtr sprite = GetEmotionIcon(emotion)) {
            emotionMaterial.value->SetTexture("_BaseMap", *sprite);
        } else if (static bool warned = false; !warned && !Engine::Application::isHeadless()) {
            // Headless runs load no icon atlas; in a window a missing icon is a content fault.
            warned = true;
            // The number stands in as the name in case the enum's name list has no entry for this
            // value.
            std::string name = std::to_string(static_cast<int>(emotion));
            for (const auto& n : EnumNames(emotion))
                if (n.value == emotion) name = n.name;
            Engine::Debug::LogWarning("WorldBubbleWithEmotion: no icon for emotion " + name);
        }
    }
    // Depends on the emotion alone, so an emotion can show while the icon is null and its sprite
    // hidden.
    if (renderer->gameObject()) renderer->gameObject()->SetActive(emotion != EmotionTypes::None);
}

// Unlike WorldBubble, a null icon leaves the renderer's active state and texture as they are.
void WorldBubbleWithProgress::SetIcon(const Engine::SpritePtr& icon) {
    Engine::SpriteRenderer* renderer = iconSpriteRenderer.get();
    if (!renderer) return;
    if (!icon) {
        // Headless runs load no icon atlas; in a window a bubble without its icon is a content fault.
        if (static bool warned = false; !warned && !Engine::Application::isHeadless()) {
            warned = true;
            Engine::Debug::LogWarning("WorldBubbleWithProgress " + gameObject()->name +
                                      ": shown without an icon");
        }
        return;
    }
    iconMaterial.value = &renderer->material();
    iconMaterial.value->SetTexture("_BaseMap", *icon);
}

void WorldBubbleWithProgress::SetFillAmount(float value) {
    // NaN is caught first because std::clamp would pass it through. So 1.3 becomes 1, -0.2 becomes
    // 0 and NaN becomes 0. The value is stored before the renderer check, so FillAmount reports it
    // even without a shadow sprite.
    fillAmount = std::isnan(value) ? 0.f : std::clamp(value, 0.f, 1.f);
    Engine::SpriteRenderer* renderer = shadowSpriteRenderer.get();
    if (!renderer) return;
    shadowMaterial.value = &renderer->material();
    shadowMaterial.value->SetFloat("FillAmount", fillAmount);
}

void WorldBubbleWithProgress::SetShadowActive(bool state) {
    // Only the object's visibility changes; the stored fill is kept.
    if (Engine::SpriteRenderer* renderer = shadowSpriteRenderer.get(); renderer && renderer->gameObject())
        renderer->gameObject()->SetActive(state);
}

}  // namespace Game
