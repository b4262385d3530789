#include "ui/hud/HudComponents.h"

#include "engine/resources/ComponentRegistry.h"
#include "game/startup/StartupInterfaces.h"
#include "ui/hud/Indicator.h"
#include "ui/hud/LandscapePlacement.h"
#include "ui/hud/NewWorldButton.h"
#include "ui/hud/Pause.h"
#include "ui/hud/Timer.h"
#include "ui/hud/TopBar.h"
#include "ui/hud/UIController.h"
#include "ui/hud/VipButton.h"
#include "ui/popups/PopupsComponents.h"
#include "ui/widgets/WidgetsComponents.h"

namespace Game::UI {

void RegisterUiComponents() {
    Default::RegisterPopupsComponents();
    Default::RegisterWidgetsComponents();
    using R = Engine::ComponentRegistry;
    R::Register<Indicator>();
    R::Register<MoneyIndicator>();
    R::Register<Timer>();
    R::Register<TopBar>();
    R::Register<UIController>();
    R::Register<NewWorldButton>();
    R::Register<Pause>();
    R::Register<VipButton>();
    R::Register<LandscapePlacement>();
    Game::StartupHooks::SceneUI = []() -> Game::IUIController* { return UIController::Instance(); };
}

}  // namespace Game::UI
