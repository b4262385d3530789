#include "ui/progression/ProgressionHud.h"

#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/resources/ComponentRegistry.h"
#include "game/startup/StartupInterfaces.h"
#include "services/analytics/Kelvara.h"
#include "ui/progression/AdvertBreakCard.h"
#include "ui/progression/FlyTargets.h"
#include "ui/progression/MoneyBox.h"
#include "ui/progression/Talents.h"

namespace Game {

Engine::Vector3 FlyTargets::Of(Data::MoneyType type) {
    if (Find) return Find(type);
    const float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
    return type == Data::MoneyType::Hard ? Engine::Vector3(w * 0.8f, h * 0.96f, 0) : Engine::Vector3(w * 0.22f, h * 0.96f, 0);
}

void ProgressionHud::Awake() {
    SingletonBehaviour::Awake();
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
    Kelvara::LocalKelvara::SetViewProvider([]() -> Kelvara::IAdvertBreakView* { return AdvertBreakCard::Instance(); });
    IMoneyBox::Source = []() -> IMoneyBox* { return MoneyBox::Instance(); };
    StartupHooks::WorldShown = [](WorldController* world) {
        if (!world) return;
        if (ProgressionHud* hud = ProgressionHud::Instance()) hud->Show(world);
    };
}

}  // namespace Game
