#pragma once
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Renderers.h"
#include "engine/render/Texture.h"
#include "engine/resources/FieldReader.h"
#include "engine/tween/Tween.h"
#include "game/customers/CustomerState.h"
#include "game/world/WorldContracts.h"

namespace Game {

// Per-copy state: a pool copy starts without the running animations, callbacks and materials of its
// template.
template <class T>
struct NotCopied {
    T value{};
    NotCopied() = default;
    NotCopied(const NotCopied&) {}
    NotCopied& operator=(const NotCopied&) { return *this; }
};

// A pooled sign floating above a customer or a worker: scales in, follows its target, hides itself when
// its timer runs out, when its target is gone or when tapped.
class Bubble : public Engine::Component, public IActiveObject, public IClickable {
public:
    float showTime = 0.5f;
    float hideTime = 0.2f;

    void Serialize(Engine::FieldReader& f) { f("showTime", showTime)("hideTime", hideTime); }

    bool IsActive() const override;
    void SetIsActive(bool value) override;
    int ClickPriority() const override { return 0; }

    virtual void Show(Engine::Transform* target, float timer, const Engine::SpritePtr& icon,
                      std::function<void()> onClick, std::function<void()> onTimerEnd);
    virtual void SetIcon(const Engine::SpritePtr& icon) = 0;
    // Scales out, then deactivates.
    virtual void Hide();
    // Only while shown (not while scaling out): the click action, then Hide.
    void Click() override;

    void Update() override;

    float Timer() const { return timer; }
    bool TimerActive() const { return timerActive; }
    // Scaling out after Hide.
    bool IsHiding() const { return hiding; }
    Engine::Transform* Target() const { return target.value ? &target.value->transform() : nullptr; }

protected:
    std::function<void()> onClick;
    std::function<void()> onTimerEnd;
    float timer = 0;
    NotCopied<Engine::Ref<Engine::GameObject>> target;
    NotCopied<Engine::Tween> showTween;
    bool timerActive = false;
    bool hiding = false;

public:
    Bubble() = default;
    Bubble(const Bubble& other);
};

// A bubble with a radial progress shadow behind its icon.
class BubbleWithProgress : public Bubble {
public:
    virtual float FillAmount() const = 0;
    virtual void SetFillAmount(float value) = 0;
    virtual void SetShadowActive(bool state) = 0;

    using Bubble::Show;
    void Show(Engine::Transform* target, float timer, const Engine::SpritePtr& icon,
              std::function<void()> onClick, std::function<void()> onTimerEnd) override;
    virtual void Show(Engine::Transform* target, float timer, const Engine::SpritePtr& icon,
                      std::function<void()> onClick, std::function<void()> onTimerEnd, bool showProgress);
};

// A bubble in the world showing one icon sprite.
class WorldBubble : public Bubble {
    ENGINE_COMPONENT(WorldBubble)
public:
    Engine::Ref<Engine::SpriteRenderer> iconSpriteRenderer;

    void Serialize(Engine::FieldReader& f) {
        Bubble::Serialize(f);
        f("iconSpriteRenderer", iconSpriteRenderer);
    }
    ENGINE_SERIALIZED_REFERENCES
public:
    void SetIcon(const Engine::SpritePtr& icon) override;

protected:
    // The icon renderer's private material, made on first use.
    NotCopied<Engine::Material*> material;
};

// The source of the emotion sprites; by default the "icons/<emotion>" sprites of the icon atlas.
using EmotionIconSource = std::function<Engine::SpritePtr(EmotionTypes)>;
void SetEmotionIconSource(EmotionIconSource source);
Engine::SpritePtr GetEmotionIcon(EmotionTypes emotion);

// A world bubble that can show an emotion beside (or instead of) its icon.
class WorldBubbleWithEmotion : public WorldBubble {
    ENGINE_COMPONENT(WorldBubbleWithEmotion)
public:
    Engine::Ref<Engine::SpriteRenderer> emotionSpriteRenderer;

    void Serialize(Engine::FieldReader& f) {
        WorldBubble::Serialize(f);
        f("emotionSpriteRenderer", emotionSpriteRenderer);
    }
    ENGINE_SERIALIZED_REFERENCES
public:
    using WorldBubble::Show;
    // Without an emotion.
    void Show(Engine::Transform* target, float timer, const Engine::SpritePtr& icon,
              std::function<void()> onClick, std::function<void()> onTimerEnd) override;
    void Show(Engine::Transform* target, float timer, const Engine::SpritePtr& icon, EmotionTypes emotion,
              std::function<void()> onClick, std::function<void()> onTimerEnd);
    void SetIcon(const Engine::SpritePtr& icon) override;
    EmotionTypes Emotion() const { return emotion; }

private:
    NotCopied<Engine::Material*> emotionMaterial;
    EmotionTypes emotion = EmotionTypes::None;
};

// A world bubble whose shadow fills clockwise as a service goes on.
class WorldBubbleWithProgress : public BubbleWithProgress, public IProgressBubble {
    ENGINE_COMPONENT(WorldBubbleWithProgress)
public:
    Engine::Ref<Engine::SpriteRenderer> iconSpriteRenderer;
    Engine::Ref<Engine::SpriteRenderer> shadowSpriteRenderer;

    void Serialize(Engine::FieldReader& f) {
        BubbleWithProgress::Serialize(f);
        f("iconSpriteRenderer", iconSpriteRenderer)("shadowSpriteRenderer", shadowSpriteRenderer);
    }
    ENGINE_SERIALIZED_REFERENCES
public:
    void SetIcon(const Engine::SpritePtr& icon) override;
    float FillAmount() const override { return fillAmount; }
    // Clamped to 0..1.
    void SetFillAmount(float value) override;
    void SetShadowActive(bool state) override;

    // As a worker's bubble: no click or timer-end actions, the shadow on.
    void ShowProgress(Engine::Transform* target, float seconds, const Engine::SpritePtr& icon) override {
        Show(target, seconds, icon, nullptr, nullptr, true);
    }
    void SetProgress(float fill) override { SetFillAmount(fill); }
    void HideBubble() override { Hide(); }

private:
    NotCopied<Engine::Material*> iconMaterial;
    NotCopied<Engine::Material*> shadowMaterial;
    float fillAmount = 0;
};

}  // namespace Game
