/*
 * Hands the popup component types to the engine's registry, one Register call per type, so that
 * serialized scenes and prefabs can name them; a component added to this set needs its own call
 * and its header included above.
 */
#include "ui/popups/PopupsComponents.h"

#include "engine/resources/ComponentRegistry.h"
#include "ui/popups/BasePopup.h"
#include "ui/popups/ButtonWithAlphaGroup.h"
#include "ui/popups/ClickSound.h"
#include "ui/popups/ColorSetter.h"
#include "ui/popups/ElementAnimator.h"
#include "ui/popups/HoldableButton.h"
#include "ui/popups/NotePopup.h"
#include "ui/popups/WindowTabs.h"

namespace Default {

void RegisterPopupsComponents() {
    using R = Engine::ComponentRegistry;
    R::Register<ElementAnimator>();
    R::Register<BasePopup>();
    R::Register<NotePopup>();
    R::Register<HoldableButton>();
    R::Register<WindowTab>();
    R::Register<WindowTabsController>();
    R::Register<ColorSetter>();
    R::Register<ButtonWithAlphaGroup>();
    R::Register<ClickSound>();
}

}  // namespace Default
