/*
 * Ties the UI component types to the component registry and pairs enum values with the names used
 * in scene data. The name tables sit at namespace scope, while the component types are registered
 * when RegisterComponents is called, which has to come before anything looks them up in the
 * registry. A new component needs a Register line, and a new enumerator needs an entry in its
 * table if scenes are to spell it by name.
 */
#include "engine/physics/Physics.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/FieldReader.h"
#include "engine/ui/UI.h"

namespace Engine::UI {

// Scene files may write these enums by name.
ENGINE_ENUM_NAMES(Canvas::RenderMode, {"ScreenSpaceOverlay", Canvas::RenderMode::ScreenSpaceOverlay})
ENGINE_ENUM_NAMES(CanvasScaler::ScaleMode, {"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
                  {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize})
ENGINE_ENUM_NAMES(CanvasScaler::ScreenMatchMode,
                  {"MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight},
                  {"Expand", CanvasScaler::ScreenMatchMode::Expand},
                  {"Shrink", CanvasScaler::ScreenMatchMode::Shrink})
ENGINE_ENUM_NAMES(Image::Type, {"Simple", Image::Type::Simple}, {"Sliced", Image::Type::Sliced},
                  {"Tiled", Image::Type::Tiled}, {"Filled", Image::Type::Filled})
ENGINE_ENUM_NAMES(Image::FillMethod, {"Horizontal", Image::FillMethod::Horizontal},
                  {"Vertical", Image::FillMethod::Vertical}, {"Radial90", Image::FillMethod::Radial90},
                  {"Radial180", Image::FillMethod::Radial180}, {"Radial360", Image::FillMethod::Radial360})
ENGINE_ENUM_NAMES(TextAnchor, {"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
                  {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
                  {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
                  {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
                  {"LowerRight", TextAnchor::LowerRight})
ENGINE_ENUM_NAMES(Text::HorizontalWrapMode, {"Wrap", Text::HorizontalWrapMode::Wrap},
                  {"Overflow", Text::HorizontalWrapMode::Overflow})
ENGINE_ENUM_NAMES(Text::VerticalWrapMode, {"Truncate", Text::VerticalWrapMode::Truncate},
                  {"Overflow", Text::VerticalWrapMode::Overflow})
ENGINE_ENUM_NAMES(Text::FontStyle, {"Normal", Text::FontStyle::Normal}, {"Bold", Text::FontStyle::Bold},
                  {"Italic", Text::FontStyle::Italic}, {"BoldAndItalic", Text::FontStyle::BoldAndItalic})
ENGINE_ENUM_NAMES(Selectable::Transition, {"None", Selectable::Transition::None},
                  {"ColorTint", Selectable::Transition::ColorTint})
ENGINE_ENUM_NAMES(GridLayoutGroup::Corner, {"UpperLeft", GridLayoutGroup::Corner::UpperLeft},
                  {"UpperRight", GridLayoutGroup::Corner::UpperRight},
                  {"LowerLeft", GridLayoutGroup::Corner::LowerLeft},
                  {"LowerRight", GridLayoutGroup::Corner::LowerRight})
ENGINE_ENUM_NAMES(GridLayoutGroup::StartAxis, {"Horizontal", GridLayoutGroup::StartAxis::Horizontal},
                  {"Vertical", GridLayoutGroup::StartAxis::Vertical})
ENGINE_ENUM_NAMES(GridLayoutGroup::Constraint, {"Flexible", GridLayoutGroup::Constraint::Flexible},
                  {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
                  {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount})
ENGINE_ENUM_NAMES(ContentSizeFitter::FitMode, {"Unconstrained", ContentSizeFitter::FitMode::Unconstrained},
                  {"MinSize", ContentSizeFitter::FitMode::MinSize},
                  {"PreferredSize", ContentSizeFitter::FitMode::PreferredSize})
ENGINE_ENUM_NAMES(ScrollRect::MovementType, {"Unrestricted", ScrollRect::MovementType::Unrestricted},
                  {"Elastic", ScrollRect::MovementType::Elastic},
                  {"Clamped", ScrollRect::MovementType::Clamped})

void RegisterComponents() {
    using R = ComponentRegistry;
    // No name table goes with this one: its Serialize passes only vectors, and Axis and Edge serve
    // as method arguments.
    R::Register<RectTransform>();
    R::Register<Canvas>();
    // Two enums of this type have tables above, one for the scale mode and one for the screen
    // match mode; a value added to either needs its own pair there.
    R::Register<CanvasScaler>();
    R::Register<CanvasGroup>();
    R::Register<Mask>();
    R::Register<RectMask2D>();
    R::Register<Image>();
    // Its two wrap enums both have an "Overflow" entry, so a name has meaning only together with
    // its enum type.
    R::Register<Text>();
    // The transition names above belong to Selectable, which gets no Register line of its own.
    R::Register<Button>();
    R::Register<LayoutElement>();
    R::Register<VerticalLayoutGroup>();
    R::Register<HorizontalLayoutGroup>();
    // "UpperLeft" names a Corner here and a TextAnchor in another table, so the two lists must be
    // kept up separately even where the spellings agree.
    R::Register<GridLayoutGroup>();
    R::Register<ContentSizeFitter>();
    // MovementType is the one enum its Serialize passes; velocity and the value-changed event are
    // left out, so they are not part of the scene data.
    R::Register<ScrollRect>();
    R::Register<EventSystem>();
    // The physics include at the top serves these two colliders, which are registered along with
    // the UI types, so scenes relying on this registration need RegisterComponents even if they
    // show no UI.
    R::Register<BoxCollider>();
    R::Register<SphereCollider>();
}

}  // namespace Engine::UI
