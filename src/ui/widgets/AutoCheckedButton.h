#pragma once
#include <functional>
#include <optional>

#include "data/catalog/Price.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "ui/widgets/PriceField.h"

namespace Default {

// A buy button with its price: enabled while the wallet can pay (checked every frame), unless locked or
// at the last level ("Max Level"). A click it cannot afford explains itself with a note.
class AutoCheckedButton : public Engine::Component {
    ENGINE_COMPONENT(AutoCheckedButton)
public:
    static constexpr const char* MaxLevelKey = "Max Level";
    static constexpr const char* NoMoneyKey = "Not enough money";

    Engine::Ref<PriceField> priceField;
    Engine::Ref<Engine::UI::Button> button;
    // The game holds this purchase for now (the tutorial): the button takes no tap. Show clears it.
    std::function<bool()> Held;

    void Serialize(Engine::FieldReader& f) { f("priceField", priceField)("button", button); }
    ENGINE_SERIALIZED_REFERENCES

public:
    AutoCheckedButton() = default;
    // A copy keeps the original's listener id: its copied button carries that listener, which Awake drops.
    AutoCheckedButton(const AutoCheckedButton& o)
        : Engine::Component(o), priceField(o.priceField), button(o.button), clickListener_(o.clickListener_) {}

    void Show(const Data::Price& price, std::function<void()> onClick, bool isMaxLevel, bool locked);
    void Click();
    void Hide();

    bool isMaxLevel() const { return isMaxLevel_; }
    bool locked() const { return locked_; }
    const std::optional<Data::Price>& price() const { return price_; }

    void Awake() override;
    void Update() override;

private:
    bool CanPay() const;
    void Refresh();
    std::optional<Data::Price> price_;
    std::function<void()> onClick;
    bool isMaxLevel_ = false;
    bool locked_ = false;
    Engine::ListenerId clickListener_ = 0;
};

}  // namespace Default
