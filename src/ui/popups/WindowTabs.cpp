/*
 * Runs a strip of tabs in which one is highlighted as current. The controller's Init gives its
 * tabs their starting look and a callback. A button click then goes through WindowTab::Click to
 * OnTabClick, which moves the highlight and passes the tab's Data to the owner's callback. Colours
 * and scales change through WindowTab::SetColor, at once or animated.
 */
#include "ui/popups/WindowTabs.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace Default {

Engine::UI::Image* WindowTab::Image() {
    if (!image && gameObject()) image = Engine::Ref<Engine::UI::Image>(gameObject()->GetComponent<Engine::UI::Image>());
    return image.get();
}

void WindowTab::Awake() {
    if (auto* b = gameObject() ? gameObject()->GetComponent<Engine::UI::Button>() : nullptr) {
        // The listener may outlive the tab, so it holds a reference it can test instead of a bare
        // this.
        Engine::Ref<WindowTab> self(this);
        buttonListener_ = b->onClick.Add([self] {
            if (self) self->Click();
        });
    }
}

void WindowTab::Init(Engine::Color color, Engine::Vector3 scale, std::function<void(WindowTab*)> click) {
    onClick = std::move(click);
    SetColor(color, scale, 0);
}

void WindowTab::Click() {
    // Before Init has supplied a callback, a click does nothing.
    if (onClick) onClick(this);
}

// The controller is looked for on the direct parent. Without one, or when its list lacks this tab,
// the tab counts as interactable.
bool WindowTab::IsInteractable() const {
    Engine::GameObject* strip = gameObject() ? gameObject()->parent() : nullptr;
    auto* controller = strip ? strip->GetComponent<WindowTabsController>() : nullptr;
    if (!controller) return true;
    const std::vector<WindowTab*>& all = controller->Tabs();
    const auto it = std::find(all.begin(), all.end(), this);
    return it == all.end() || !controller->IsLocked(static_cast<int>(it - all.begin()));
}

void WindowTab::SetColor(Engine::Color color, Engine::Vector3 scale, float time) {
    // Also needed for an instant change, which a switch still running would overwrite on its next
    // step.
    switchAnimation.Kill();
    Engine::UI::Image* img = Image();
    Engine::UI::Text* text = textField.get();
    const Engine::Vector3 textScale{1, scale.y != 0 ? scale.x / scale.y : 1, 1};
    if (time <= 0) {
        if (img) img->color = color;
        if (gameObject()) gameObject()->transform().SetLocalScale(scale);
        if (text) text->transform().SetLocalScale(textScale);
        return;
    }
    // The parts are all inserted at time 0, so colour, tab scale and text scale run side by side.
    switchAnimation = Engine::Sequence::Create().SetUpdate(true).SetTarget(this);
    if (img) {
        Engine::Ref<Engine::UI::Image> target(img);
        switchAnimation.Insert(0, Engine::Tween::To([target] { return target ? target->color : Engine::Color(1); },
                                               [target](const Engine::Color& c) {
                                                   if (target) target->color = c;
                                               },
                                               color, time));
    }
    if (gameObject()) switchAnimation.Insert(0, Engine::Tween::Scale(gameObject()->transform(), scale, time));
    if (text) switchAnimation.Insert(0, Engine::Tween::Scale(text->transform(), textScale, time));
}

// Children are searched for once, so tabs added later are not picked up. The returned list is
// rebuilt on each call, leaving out tabs that no longer exist; use the reference before the next
// call and do not store it.
const std::vector<WindowTab*>& WindowTabsController::Tabs() {
    if (!tabsFound_ && gameObject()) {
        tabsFound_ = true;
        for (WindowTab* t : gameObject()->GetComponentsInChildren<WindowTab>(true)) tabs.emplace_back(t);
    }
    tabViews_.clear();
    for (auto& t : tabs)
        if (t) tabViews_.push_back(t.get());
    return tabViews_;
}

std::vector<std::string> WindowTabsController::Init(std::function<void(const std::vector<std::string>&)> click) {
    onClick = std::move(click);
    const std::vector<WindowTab*>& all = Tabs();
    // Must come before the clamp, whose upper bound would be -1 for an empty list.
    if (all.empty()) return {};
    currentTab = std::clamp(currentTab, 0, int(all.size()) - 1);
    // Falls back to the first unlocked tab. With three tabs, an index of 7 clamps to 2; if 2 and 0
    // are locked, 1 is chosen. If all are locked, the clamped index stays.
    if (IsLocked(currentTab)) {
        for (int i = 0; i < int(all.size()); ++i)
            if (!IsLocked(i)) {
                currentTab = i;
                break;
            }
    }
    Engine::Ref<WindowTabsController> self(this);
    for (int i = 0; i < int(all.size()); ++i)
        all[size_t(i)]->Init(i == currentTab ? activeColor : inactiveColor, i == currentTab ? activeScale : inactiveScale,
                             [self](WindowTab* tab) {
                                 if (self) self->OnTabClick(tab);
                             });
    // The click callback is not invoked here; the caller fills its first view from the returned
    // data.
    return CurrentTabData();
}

std::vector<std::string> WindowTabsController::Init(int tabIndex,
                                                    std::function<void(const std::vector<std::string>&)> click) {
    // Set first, so that the other Init clamps this index and checks its lock too.
    currentTab = tabIndex;
    return Init(std::move(click));
}

std::vector<std::string> WindowTabsController::CurrentTabData() const {
    if (currentTab < 0 || currentTab >= int(tabs.size()) || !tabs[size_t(currentTab)]) return {};
    return tabs[size_t(currentTab)]->Data;
}

void WindowTabsController::OnTabClick(WindowTab* tab) {
    const std::vector<WindowTab*>& all = Tabs();
    auto it = std::find(all.begin(), all.end(), tab);
    if (it == all.end()) return;
    const int index = int(it - all.begin());
    // A locked tab changes nothing, but the current tab is not filtered out: clicking it again
    // calls the owner again.
    if (IsLocked(index)) return;
    currentTab = index;
    for (int i = 0; i < int(all.size()); ++i)
        all[size_t(i)]->SetColor(i == currentTab ? activeColor : inactiveColor,
                                 i == currentTab ? activeScale : inactiveScale, tabSwitchTime);
    if (onClick) onClick(tab->Data);
}

// Moves the highlight only. Unlike a click, it does not consult IsLocked or invoke onClick, so the
// caller must update the content itself.
void WindowTabsController::SetCurrentTab(int index) {
    const std::vector<WindowTab*>& all = Tabs();
    if (index < 0 || index >= int(all.size()) || index == currentTab) return;
    const int old = currentTab;
    currentTab = index;
    all[size_t(index)]->SetColor(activeColor, activeScale, tabSwitchTime);
    // The old index may lie outside the list if Init has not yet clamped it.
    if (old >= 0 && old < int(all.size())) all[size_t(old)]->SetColor(inactiveColor, inactiveScale, tabSwitchTime);
}

}  // namespace Default
