#pragma once
// The UI toolkit: rect transforms, canvases, graphics, layout, buttons, scroll views and the event system.
//
// For the renderer, what to draw and in which order:
//  - Call Engine::UI::BuildDrawList() once a frame after LateUpdate (it brings every canvas's scaler,
//    screen mapping and layout up to date) and draw its items in the order given, after the 3D scene.
//    The order is: root canvases by ascending effective sortingOrder (equal orders in scene order),
//    within a canvas depth first in hierarchy order (a parent before its children, earlier siblings
//    first), so later items are on top. Inactive objects, disabled graphics and zero-alpha items are
//    left out.
//  - Every item carries its Graphic, its local rect, localToWorld (local rect space to screen pixels,
//    origin bottom-left, y up; rotation and scale of the Transforms included) and the final colour
//    (graphic colour x tint x canvas-group alpha).
//  - Image: Image::BuildMesh(metrics, mesh) (or BuildMesh(mesh), metrics from Sprites) gives triangles in
//  local rect space with UVs 0..1 across the
//    sprite (Simple, Sliced with the sprite's borders, Filled for every fill method). Map the UVs into
//    the sprite's atlas rect, pass the SpriteMetrics (pixel size and borders) of `sprite`, multiply the
//    vertex colours by the item colour. An empty sprite name is a plain white quad.
//  - Text: Text::Layout() gives lines of styled runs, each with the left end of its baseline in local
//    space; draw each run's glyphs at run.fontSize (rasterise at fontSize x the item's screen scale for
//    crisp glyphs) in run.color x item.tint (run.color is the Text's colour or its markup's). Install the
//    FreeType measurer with TextMeasurer::SetCurrent so layout measures what you draw.
//  - Clipping: when `clipped`, draw only inside clipRect (screen pixels; a scissor rect works). The
//    nearest Mask's graphic is in `stencil` for renderers that want exact shapes.
//  - The platform sets Engine::Screen::SetSize (and SetDpi) on start and resize, pushes Engine::InputEvent
//    into Engine::Input (Input.h; y flipped to point up, wheel in notches) and calls Input::Install() once.
//    Pointer events need one EventSystem component in a loaded scene; it delivers them in the frame
//    loop's input step, before any Update.
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Input.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace Engine::UI {

// Makes the UI components known to scene and prefab files.
void RegisterComponents();

}  // namespace Engine::UI
