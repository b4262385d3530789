#pragma once
#include <string>

#include "data/catalog/Price.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Renderers.h"
#include "engine/resources/FieldReader.h"
#include "engine/tween/Tween.h"
#include "game/world/WorldContracts.h"

namespace Game {

// The sprite of a currency's icon ("icons/coin" for coins); none without an icon atlas (headless).
Engine::SpritePtr CurrencySprite(Data::MoneyType type);

// An amount that rises from where it was earned and fades: "+1.2K" with the currency's icon, in the world.
// Pooled; it puts itself back (inactive) when its animation ends.
class MoneyIncomeObject : public Engine::Component, public IActiveObject {
    ENGINE_COMPONENT(MoneyIncomeObject)
public:
    float showTime = 0.25f, holdTime = 0.5f, hideTime = 0.35f;
    float distance = 1.5f;
    Engine::Ref<Engine::TextMesh> text;
    Engine::Ref<Engine::SpriteRenderer> icon;

    void Serialize(Engine::FieldReader& f) {
        f("showTime", showTime)("holdTime", holdTime)("hideTime", hideTime)("distance", distance)(
            "text", text)("icon", icon);
    }
    ENGINE_SERIALIZED_REFERENCES
public:
    MoneyIncomeObject() = default;
    // A copy keeps the authored look and starts hidden.
    MoneyIncomeObject(const MoneyIncomeObject& other);

    bool IsActive() const override { return isActive; }
    void SetIsActive(bool value) override;

    void Show(double value, const Engine::SpritePtr& sprite, const Engine::Vector3& position);
    void Show(const Data::Price& price, const Engine::Vector3& position);
    void Hide();
    // "+1.2K" for an income, the bare figure otherwise.
    static std::string Label(double value);

    void LateUpdate() override;
    void OnDestroy() override;

private:
    // The authored colours, taken at the first show (a pool copy is shown before anything fades it).
    void CaptureColors();
    void SetAlpha(float alpha);

    bool isActive = false;
    bool captured = false;
    Engine::Color textColor{1, 1, 1, 1}, iconColor{1, 1, 1, 1};
    Engine::Sequence animation;
};

void RegisterEffectsComponents();

}  // namespace Game
