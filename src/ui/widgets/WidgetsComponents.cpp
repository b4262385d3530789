/*
 * Enters the price field and the two button widgets in the component registry; a new shared widget
 * needs its own line here.
 */
#include "ui/widgets/WidgetsComponents.h"

#include "engine/resources/ComponentRegistry.h"
#include "ui/widgets/AutoCheckedButton.h"
#include "ui/widgets/ButtonWithNotify.h"
#include "ui/widgets/PriceField.h"

namespace Default {

void RegisterWidgetsComponents() {
    using R = Engine::ComponentRegistry;
    R::Register<PriceField>();
    R::Register<AutoCheckedButton>();
    R::Register<ButtonWithNotify>();
}

}  // namespace Default
