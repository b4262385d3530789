#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/resources/FieldReader.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/progression/bonuses/BonusManager.h"

namespace Game::UI {

// One row of the HUD's timers grid: an icon, an optional fill and "full" label, and a text, each fed by a
// function the owner gives (a buff's countdown). Refreshed every frame.
class Timer : public Engine::Component, public Game::IHudTimer {
    ENGINE_COMPONENT(Timer)
public:
    Engine::Ref<Engine::UI::Image> icon;
    Engine::Ref<Engine::UI::Image> fillImage;
    Engine::Ref<Engine::GameObject> fullLabel;
    Engine::Ref<Engine::UI::Text> textField;
    std::function<float()> progressFunc;
    std::function<bool()> isFullFunc;
    std::function<std::string()> textFunc;

    void Serialize(Engine::FieldReader& f) {
        f("icon", icon)("fillImage", fillImage)("fullLabel", fullLabel)("textField", textField);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    Timer() = default;
    Timer(const Timer& o)
        : Engine::Component(o), icon(o.icon), fillImage(o.fillImage), fullLabel(o.fullLabel), textField(o.textField) {}

    // `iconName` is a sprite name, an emoji of the icon atlas or a currency name.
    void Show(const std::string& iconName, std::function<float()> progress, std::function<bool()> isFull,
              std::function<std::string()> text) override;
    void SetVisible(bool visible) override;
    void Refresh();
    void Update() override { Refresh(); }
};

}  // namespace Game::UI
