/*
 * Start-up wiring that makes the UI component types known to the registry and fills two hooks
 * through which game code reaches the UI. Popups and widgets are registered through their own
 * functions, the HUD types here. A new HUD component needs its own Register line.
 */
#include "ui/hud/HudComponents.h"

#include "engine/resources/ComponentRegistry.h"
#include "game/customers/Bubbles.h"
#include "game/effects/Icons.h"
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
#include "ui/widgets/Icons.h"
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
    // The instance is looked up at each call, so the hook can be set before a controller exists.
    Game::StartupHooks::SceneUI = []() -> Game::IUIController* { return UIController::Instance(); };
    // A customer's emotion shows the picture the content's icon table names for it.
    Game::SetEmotionIconSource([](Game::EmotionTypes emotion) -> Engine::SpritePtr {
        // An emotion with an empty icon name gives a null sprite and no sprite lookup.
        const std::string icon = Default::Icons::Instance().GetEmotion(emotion);
        return icon.empty() ? nullptr : Game::IconSprite(icon);
    });
}

}  // namespace Game::UI
