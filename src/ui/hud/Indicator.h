#pragma once
#include "data/catalog/Price.h"
#include "engine/core/Component.h"
#include "engine/resources/FieldReader.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/buildings/WalletLink.h"

namespace Game::UI {

// An animated number: a new value is counted to from the figure shown, in real time. A change of more
// than 10 takes maxAnimationTime; smaller ones take their share of it (4 takes 0.4 of it), none takes none.
class Indicator : public Engine::Component {
    ENGINE_COMPONENT(Indicator)
public:
    Engine::Ref<Engine::UI::Text> text;
    Engine::Ref<Engine::UI::RectTransform> field;  // the frame of the text
    float offset = 0;                              // extra width of the frame
    bool refreshSize = false;
    float maxAnimationTime = 1;

    void Serialize(Engine::FieldReader& f) {
        f("text", text)("field", field)("offset", offset)("refreshSize", refreshSize);
        f("maxAnimationTime", maxAnimationTime);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    Indicator() = default;
    Indicator(const Indicator& o);
    ~Indicator() override { counterTween.Kill(); }

    double CurrentValue() const { return currentValue; }
    void SetCurrentValue(double value) {
        currentValue = value;
        Set(value);
    }
    void Refresh(double value);
    virtual void Set(double value);
    void Stop();
    void Stop(float value);
    bool animating() const { return counterTween.IsActive() && !counterTween.IsComplete(); }
    void OnDestroy() override { counterTween.Kill(); }

protected:
    Engine::Tween counterTween;
    double currentValue = 0;
};

// The player's balance of one currency, counting to every change of the wallet.
class MoneyIndicator : public Indicator {
    ENGINE_COMPONENT(MoneyIndicator)
public:
    Engine::Ref<Engine::UI::Image> icon;

    void Serialize(Engine::FieldReader& f) {
        Indicator::Serialize(f);
        f("moneyType", moneyType)("icon", icon);
    }
    void RemapReferences(const Engine::CloneMap& map) override { Engine::RemapFields(*this, map); }

    MoneyIndicator() = default;
    MoneyIndicator(const MoneyIndicator& o) : Indicator(o), icon(o.icon), moneyType(o.moneyType) {}

    Data::MoneyType MoneyType() const { return moneyType; }
    void SetMoneyType(Data::MoneyType type);
    virtual void CheckMoney(const Data::WalletInfo& wallet);

    void Start() override;
    void OnDestroy() override;

private:
    void RefreshIcon();
    Data::MoneyType moneyType = Data::MoneyType::Coins;
    Game::WalletLink wallet_;
};

}  // namespace Game::UI
