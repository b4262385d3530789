/*
 * Connects the progression screens to the rest of the game. RegisterProgressionUi registers the
 * component types and fills static hooks, through which other code reaches the advert card, the
 * money box, the quest panel, the talent shop and the top bar's counters. The hooks capture
 * nothing and look their screen up at each call, so they can be set before any screen exists.
 */
#include "ui/progression/ProgressionHud.h"

#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/resources/ComponentRegistry.h"
#include "ui/hud/TopBar.h"
#include "ui/hud/UIController.h"
#include "services/analytics/Kelvara.h"
#include "ui/progression/AdvertBreakCard.h"
#include "ui/progression/DeliveryBoyPopup.h"
#include "ui/progression/FlyTargets.h"
#include "ui/progression/MoneyBox.h"
#include "ui/progression/Talents.h"

namespace Game {

// Without a finder, or when it finds nothing, a fixed spot is used so a flight still has an end.
// On a 1000 by 2000 screen Hard goes to (800, 1920) and other types to (220, 1920).
Engine::Vector3 FlyTargets::Of(Data::MoneyType type) {
    if (Find)
        if (std::optional<Engine::Vector3> found = Find(type)) return *found;
    const float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
    return type == Data::MoneyType::Hard ? Engine::Vector3(w * 0.8f, h * 0.96f, 0) : Engine::Vector3(w * 0.22f, h * 0.96f, 0);
}

void ProgressionHud::Awake() {
    SingletonBehaviour::Awake();
    // A duplicate stops before it adds a click listener.
    if (isDuplicate()) return;
    if (Engine::UI::Button* b = talentsButton.get())
        b->onClick.Add([] {
            if (HardUpgradesWindow* w = HardUpgradesWindow::Instance()) w->Show();
        });
}

void ProgressionHud::Show(WorldController* world) {
    gameObject()->SetActive(true);
    // Taps reach the screens through the scene's event system; a world scene without one gets it here.
    if (!Engine::UI::EventSystem::current()) gameObject()->AddComponent<Engine::UI::EventSystem>();
    // Runs for each world shown, so the controller's Init has to bear repeated calls.
    if (QuestsController* q = quests.get()) q->Init(world);
}

void RegisterProgressionUi() {
    using R = Engine::ComponentRegistry;
    R::Register<AdvertBreakCard>();
    R::Register<MoneyBox>();
    R::Register<QuestsController>();
    R::Register<QuestRewardPopup>();
    R::Register<BoostersOffer>();
    R::Register<BoostersOffersController>();
    R::Register<BoosterPopup>();
    R::Register<HardUpgradeRow>();
    R::Register<HardUpgradesWindow>();
    R::Register<ProgressionHud>();
    R::Register<DeliveryBoyPopup>();
    ConnectDeliveryBoyUi();
    Kelvara::LocalKelvara::SetViewProvider([]() -> Kelvara::IAdvertBreakView* { return AdvertBreakCard::Instance(); });
    IMoneyBox::Source = []() -> IMoneyBox* { return MoneyBox::Instance(); };
    // The game object argument is unused; only the world is passed on, and without a HUD the call
    // does nothing.
    UI::UIController::InitQuests = [](Engine::GameObject*, WorldController* world) {
        if (ProgressionHud* hud = ProgressionHud::Instance()) hud->Show(world);
    };
    UI::UIController::OpenTalentsShop = [] {
        if (HardUpgradesWindow* window = HardUpgradesWindow::Instance()) window->Show();
    };
    FlyTargets::Find = [](Data::MoneyType type) -> std::optional<Engine::Vector3> {
        UI::TopBar* bar = UI::TopBar::ExistingInstance();
        Engine::UI::RectTransform* point = !bar ? nullptr
                                           : type == Data::MoneyType::Hard ? bar->HardMoneyTransform()
                                                                           : bar->SoftMoneyTransform();
        // An empty result sends FlyTargets::Of to its fixed spot.
        if (!point) return std::nullopt;
        return point->transform().position();
    };
}

}  // namespace Game
