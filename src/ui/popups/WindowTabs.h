#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/resources/FieldReader.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace Default {

// One tab of a strip; its Data names what the tab stands for. A Button on the tab calls Click.
class WindowTab : public Engine::Component, public Engine::UI::IInteractableHandler {
    ENGINE_COMPONENT(WindowTab)
public:
    std::vector<std::string> Data;
    Engine::Ref<Engine::UI::Text> textField;
    Engine::Ref<Engine::UI::Image> image;  // found on the tab on first use
    std::function<void(WindowTab*)> onClick;

    void Serialize(Engine::FieldReader& f) { f("Data", Data)("textField", textField)("image", image); }
    ENGINE_SERIALIZED_REFERENCES

public:
    WindowTab() = default;
    WindowTab(const WindowTab& o) : Engine::Component(o), Data(o.Data), textField(o.textField), image(o.image) {}

    void Init(Engine::Color color, Engine::Vector3 scale, std::function<void(WindowTab*)> click);
    void Click();
    // Colour and scale over `time` (at once for 0); the text keeps its proportions on a stretched tab.
    void SetColor(Engine::Color color, Engine::Vector3 scale, float time);
    // A locked tab refuses presses (its strip says which are locked).
    bool IsInteractable() const override;

    void Awake() override;
    void OnDestroy() override { switchAnimation.Kill(); }

private:
    Engine::UI::Image* Image();
    Engine::Sequence switchAnimation;
    Engine::ListenerId buttonListener_ = 0;
};

// A strip of tabs (its children). A locked tab cannot be chosen; Init falls back to the first open one.
class WindowTabsController : public Engine::Component {
    ENGINE_COMPONENT(WindowTabsController)
public:
    std::vector<bool> LockedTabs;
    Engine::Color activeColor{1, 1, 1, 1};
    Engine::Color inactiveColor{0.7f, 0.7f, 0.7f, 1};
    Engine::Vector3 activeScale{1, 1, 1};
    Engine::Vector3 inactiveScale{0.9f, 0.9f, 1};
    float tabSwitchTime = 0.2f;

    void Serialize(Engine::FieldReader& f) {
        f("LockedTabs", LockedTabs)("activeColor", activeColor)("inactiveColor", inactiveColor);
        f("activeScale", activeScale)("inactiveScale", inactiveScale)("tabSwitchTime", tabSwitchTime);
        f("currentTab", currentTab);
    }

    WindowTabsController() = default;
    WindowTabsController(const WindowTabsController& o)
        : Engine::Component(o),
          LockedTabs(o.LockedTabs),
          activeColor(o.activeColor),
          inactiveColor(o.inactiveColor),
          activeScale(o.activeScale),
          inactiveScale(o.inactiveScale),
          tabSwitchTime(o.tabSwitchTime),
          currentTab(o.currentTab) {}

    // Returns the current tab's Data (empty without tabs).
    std::vector<std::string> Init(std::function<void(const std::vector<std::string>&)> onClick);
    std::vector<std::string> Init(int tabIndex, std::function<void(const std::vector<std::string>&)> onClick);

    int CurrentTab() const { return currentTab; }
    // Out of range or unchanged is ignored; the click action is not called.
    void SetCurrentTab(int index);
    std::vector<std::string> CurrentTabData() const;
    const std::vector<WindowTab*>& Tabs();
    bool IsLocked(int index) const { return index >= 0 && index < int(LockedTabs.size()) && LockedTabs[size_t(index)]; }

    void OnTabClick(WindowTab* tab);

private:
    std::vector<Engine::Ref<WindowTab>> tabs;
    std::vector<WindowTab*> tabViews_;
    bool tabsFound_ = false;
    int currentTab = 0;
    std::function<void(const std::vector<std::string>&)> onClick;
};

}  // namespace Default
