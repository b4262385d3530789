#pragma once
#include <functional>
#include <string>
#include <vector>

#include "data/catalog/Price.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/resources/FieldReader.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/world/WorldContracts.h"

namespace Game {

// The rise shared by the pop-ups: one constant speed over showTime + holdTime + hideTime, fading in during
// the first phase and out during the last; `setAlpha` gets 0..1. An empty sequence when the times add up to
// nothing (the caller hides at once).
Engine::Sequence RisingAnimation(Engine::Transform& transform, const Engine::Vector3& from, float distance,
                                 float showTime, float holdTime, float hideTime, std::function<void(float)> setAlpha);

// What the rising pop-ups share: switched on and off by their pool, shown at a point with the rise above,
// hidden when it ends.
class RisingPopup {
public:
    bool Active() const { return active; }
    void SetActive(Engine::GameObject* go, bool value);
    void Rise(Engine::GameObject* go, const Engine::Vector3& position, float distance, float showTime, float holdTime,
              float hideTime, std::function<void(float)> setAlpha);
    void Hide(Engine::GameObject* go);
    void Kill() { animation.Kill(false); }

private:
    bool active = false;
    Engine::Sequence animation;
};

// An amount that rises on the interface and fades ("+1.2K", or any text). Pooled.
class MoneyIncomeObjectUI : public Engine::Component, public IActiveObject {
    ENGINE_COMPONENT(MoneyIncomeObjectUI)
public:
    float showTime = 0.25f, holdTime = 0.5f, hideTime = 0.35f;
    float distance = 80;  // screen pixels
    Engine::Ref<Engine::UI::Text> text;

    void Serialize(Engine::FieldReader& f) {
        f("showTime", showTime)("holdTime", holdTime)("hideTime", hideTime)("distance", distance)("text", text);
    }
    ENGINE_SERIALIZED_REFERENCES
public:
    MoneyIncomeObjectUI() = default;
    MoneyIncomeObjectUI(const MoneyIncomeObjectUI& other);

    bool IsActive() const override { return rise.Active(); }
    void SetIsActive(bool value) override;
    // At a screen position.
    void Show(const std::string& value, const Engine::Vector3& position);
    void Show(double value, const Engine::Vector3& position);
    void Hide();
    void OnDestroy() override;

private:
    void SetAlpha(float alpha);
    bool captured = false;
    Engine::Color textColor{1, 1, 1, 1};
    RisingPopup rise;
};

// An icon that rises on the interface and fades. Pooled.
class IconFloat : public Engine::Component, public IActiveObject {
    ENGINE_COMPONENT(IconFloat)
public:
    float showTime = 0.25f, holdTime = 0.5f, hideTime = 0.35f;
    float distance = 80;
    Engine::Ref<Engine::UI::Image> icon;

    void Serialize(Engine::FieldReader& f) {
        f("showTime", showTime)("holdTime", holdTime)("hideTime", hideTime)("distance", distance)("icon", icon);
    }
    ENGINE_SERIALIZED_REFERENCES
public:
    IconFloat() = default;
    IconFloat(const IconFloat& other);

    bool IsActive() const override { return rise.Active(); }
    void SetIsActive(bool value) override;
    void Show(const std::string& sprite, const Engine::Vector3& position);
    void Hide();
    void OnDestroy() override;

private:
    void SetAlpha(float alpha);
    Engine::Color iconColor{1, 1, 1, 1};
    RisingPopup rise;
};

// A burst of icons that scatter from a point and then home in on a target on the screen (the currency's
// counter). The icons are children of the burst and are reused from burst to burst; Init prepares them.
class MoneyExplosion : public Engine::Component, public IActiveObject {
    ENGINE_COMPONENT(MoneyExplosion)
public:
    struct ItemData {
        Engine::Ref<Engine::UI::Image> Image;
        Engine::Vector2 Velocity;  // screen pixels per second
    };

    float speed = 1;         // homing speed, screen heights per second
    float acceleration = 1;  // how fast the homing takes over
    Engine::Vector2 iconSize{56, 56};

    void Serialize(Engine::FieldReader& f) { f("speed", speed)("acceleration", acceleration)("iconSize", iconSize); }

    bool IsActive() const override;
    void SetIsActive(bool value) override;

    // `position` in the world, seen by the main camera (or already a screen point with `screenPoint`).
    void Show(const Engine::Vector3& position, std::function<Engine::Vector3()> target, const std::string& icon,
              int count, float force);
    void ShowFromScreen(const Engine::Vector2& screen, std::function<Engine::Vector3()> target,
                        const std::string& icon, int count, float force);
    void Init(int count);
    const std::vector<ItemData>& ActiveItems() const { return activeItems; }
    float FlyTimer() const { return flyTimer; }

    void Update() override;

private:
    Engine::UI::Image* Item(int index);
    void HideItems();

    std::vector<Engine::Ref<Engine::UI::Image>> items;
    std::vector<ItemData> activeItems;
    std::function<Engine::Vector3()> target;
    float flyTimer = 0;
    bool itemsCollected = false;
};

// A burst from the pool (template ToolsTemplates.MoneyExplosion) started at a world position; none without
// a template. The coins have been booked already: it is decoration.
MoneyExplosion* ShowMoneyBurst(const Engine::Vector3& position, std::function<Engine::Vector3()> target,
                               const std::string& icon, int count, float force);
// The same from a screen point (a popup's price field).
MoneyExplosion* ShowMoneyBurstFromScreen(const Engine::Vector2& screen, std::function<Engine::Vector3()> target,
                                         const std::string& icon, int count, float force);
// Prepares the pooled burst's icons ahead of the first reward.
void PrepareMoneyBurst(int count);
// A floating amount ("+1.2K") from the pool (template ToolsTemplates.MoneyIncomeObjectUI) rising from a
// screen point; none without a template.
MoneyIncomeObjectUI* ShowIncomeTextOnScreen(double value, const Engine::Vector3& screen);

// An icon that travels along a path of screen points, growing and shrinking.
class IconMover : public Engine::Component, public IActiveObject {
    ENGINE_COMPONENT(IconMover)
public:
    Engine::Ref<Engine::UI::Image> icon;
    void Serialize(Engine::FieldReader& f) { f("icon", icon); }
    ENGINE_SERIALIZED_REFERENCES
public:
    IconMover() = default;
    IconMover(const IconMover& other) : Engine::Component(other), IActiveObject(other), icon(other.icon) {}

    bool IsActive() const override { return isActive; }
    void SetIsActive(bool value) override;
    // With one position `speed` is the duration of the whole grow, stay and shrink; else units per second.
    void Show(const std::string& sprite, float size, const std::vector<Engine::Vector3>& positions, float speed);
    void Hide();
    void OnDestroy() override;

private:
    bool isActive = false;
    Engine::Sequence animation;
};

// What an effect's particles report; a component below the effect.
class IParticles {
public:
    virtual ~IParticles() = default;
    virtual bool IsAlive() const = 0;
};

// A pooled particle effect: lives until its particles end or its timer runs out (checked every 0.33 s).
class Effect : public Engine::Component, public IEffect {
    ENGINE_COMPONENT(Effect)
public:
    static constexpr float CheckPeriod = 0.33f;
    float timer = 0;

    bool IsActive() const override { return isActive; }
    void SetIsActive(bool value) override;
    void Show(float hideTimer) override;
    void Hide();
    void Awake() override;

private:
    Engine::Routine AliveCheck();
    bool isActive = false;
    Engine::RoutineHandle check;
};

}  // namespace Game
