/*
 * Plays a pooled world label that rises, fades in, holds and fades out, then deactivates itself.
 * Show captures the authored colours, places the object and builds one sequence of moves and alpha
 * changes; the end of that sequence calls Hide. LateUpdate keeps the label turned to the camera
 * meanwhile.
 */
#include "game/effects/MoneyIncomeObject.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprites.h"
#include "engine/resources/ComponentRegistry.h"
#include "data/format/Extensions.h"

namespace Game {

namespace {
// Shortest total time that is animated. Show divides by the total, so it hides the label at once
// below this.
constexpr float MinTotal = 1.f / 4096.f;
}

// A value outside these cases gets no sprite, and Show then switches the icon object off.
Engine::SpritePtr CurrencySprite(Data::MoneyType type) {
    switch (type) {
        case Data::MoneyType::Coins:
            return Engine::Sprites::Find("icons/coin");
        case Data::MoneyType::Hearts:
            return Engine::Sprites::Find("icons/heart");
        case Data::MoneyType::Energy:
            return Engine::Sprites::Find("icons/energy");
        case Data::MoneyType::Hard:
            return Engine::Sprites::Find("icons/gem");
    }
    return nullptr;
}

MoneyIncomeObject::MoneyIncomeObject(const MoneyIncomeObject& other)
    : Engine::Component(other),
      IActiveObject(other),
      showTime(other.showTime),
      holdTime(other.holdTime),
      hideTime(other.hideTime),
      distance(other.distance),
      text(other.text),
      icon(other.icon) {}

// Runs once, before the first fade. Captured again after SetAlpha(0), the colours would have zero
// alpha and the label would stay invisible.
void MoneyIncomeObject::CaptureColors() {
    if (captured) return;
    captured = true;
    if (Engine::TextMesh* t = text.get()) textColor = t->color;
    if (Engine::SpriteRenderer* i = icon.get()) iconColor = i->color;
}

// Switching on starts no animation, so the label stays until Hide is called or a Show runs to its
// end.
void MoneyIncomeObject::SetIsActive(bool value) {
    if (value) {
        isActive = true;
        gameObject()->SetActive(true);
    } else {
        Hide();
    }
}

std::string MoneyIncomeObject::Label(double value) {
    const std::string figure = Default::Extensions::ToPostfixNotation(value, false);
    return value > 0 ? "+" + figure : figure;
}

// Scales the authored alpha: an icon authored at 0.8 stands at 0.4 when alpha is 0.5.
void MoneyIncomeObject::SetAlpha(float alpha) {
    if (Engine::TextMesh* t = text.get())
        t->color = {textColor.r, textColor.g, textColor.b, textColor.a * alpha};
    if (Engine::SpriteRenderer* i = icon.get())
        i->color = {iconColor.r, iconColor.g, iconColor.b, iconColor.a * alpha};
}

void MoneyIncomeObject::Show(const Data::Price& price, const Engine::Vector3& position) {
    Show(price.Value, CurrencySprite(price.Type), position);
}

void MoneyIncomeObject::Show(double value, const Engine::SpritePtr& sprite, const Engine::Vector3& position) {
    CaptureColors();
    gameObject()->SetActive(true);
    isActive = true;
    transform().SetPosition(position);
    if (Engine::TextMesh* t = text.get()) t->text = Label(value);
    if (Engine::SpriteRenderer* i = icon.get()) {
        i->sprite = sprite;
        if (i->gameObject()) i->gameObject()->SetActive(sprite != nullptr);
    }

    // Killed first, or an earlier show's tweens would keep moving the label and its completion
    // would hide the new one midway.
    animation.Kill(false);
    // Transparent from the start, so the label does not flash at full strength before the fade-in
    // begins.
    SetAlpha(0);
    const float total = showTime + holdTime + hideTime;
    if (total < MinTotal) {
        Hide();
        return;
    }
    // One constant rising speed through the three phases; it fades in during the first, out during the last.
    const Engine::Vector3 up{0, 1, 0};
    Engine::Transform& tr = transform();
    animation = Engine::Sequence::Create();
    // Each Join runs beside the move appended before it. With the default times the total is 1.1,
    // so a rise of 1.5 reaches about 0.34 after 0.25 seconds, 1.02 after 0.75 and 1.5 at the end.
    animation.Append(Engine::Tween::Move(tr, position + up * (distance * showTime / total), showTime))
        .Join(Engine::Tween::Value(0.f, 1.f, showTime, [this](float a) { SetAlpha(a); }))
        .Append(Engine::Tween::Move(tr, position + up * (distance * (showTime + holdTime) / total), holdTime))
        .Append(Engine::Tween::Move(tr, position + up * distance, hideTime))
        .Join(Engine::Tween::Value(1.f, 0.f, hideTime, [this](float a) { SetAlpha(a); }));
    animation.SetTarget(gameObject()).OnComplete([this] { Hide(); });
}

void MoneyIncomeObject::Hide() {
    animation.Kill(false);
    isActive = false;
    if (gameObject()) gameObject()->SetActive(false);
}

void MoneyIncomeObject::LateUpdate() {
    // Reads the right way round from the camera.
    if (Engine::Camera* camera = Engine::Camera::main()) {
        const Engine::Vector3 forward = transform().position() - camera->transform().position();
        // With the camera exactly at the label there is no direction to look along, so the old
        // rotation stays.
        if (forward.x != 0 || forward.y != 0 || forward.z != 0)
            transform().SetRotation(Engine::LookRotation(forward));
    }
}

void MoneyIncomeObject::OnDestroy() {
    // The tween callbacks hold this component's pointer, so they must not outlive it.
    animation.Kill(false);
}

// Defined in UIEffects.cpp; declared here for the call below.
void RegisterUIEffectsComponents();

void RegisterEffectsComponents() {
    Engine::ComponentRegistry::Register<MoneyIncomeObject>();
    RegisterUIEffectsComponents();
}

}  // namespace Game
