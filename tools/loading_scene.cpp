// The loading scene (scenes/Loading.json): the first thing a boot shows. A shop sign over a street, the
// loading bar and its note, which the boot controller (LoadSceneManager) fills as it works.
#include <string>

#include "Generator.h"
#include "component_fields.h"
#include "core/boot/LoadSceneManager.h"
#include "core/boot/SlicedProgressBar.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scene_json.h"

namespace Loading {

namespace {

using J = StoreScenes::SceneJson::J;
using StoreScenes::SceneJson::AddComponent;
using StoreScenes::Wiring;

// The vectors of the rect transforms below are built here, so their numbers get the same treatment
// by R3. The canvas scaler's whole-number resolution is written directly.
J Pair(double x, double y) {
    return J::array({StoreScenes::SceneJson::R3(x), StoreScenes::SceneJson::R3(y)});
}

// Fractions of the parent's rect, from 0 at the left or bottom to 1 at the right or top. When min
// and max are equal on an axis, the size on that axis comes from the offsets alone.
struct Anchors {
    double minX, minY, maxX, maxY;
};

// The id is written only when given. Wiring finds components by these strings, so "bar",
// "bar_fill" and "note" must match the names asked for in Bar and SceneText.
J Object(const std::string& name, J rect, const std::string& id = "") {
    J o;
    if (!id.empty()) o["id"] = id;
    o["name"] = name;
    AddComponent(o, "RectTransform", std::move(rect));
    return o;
}
// Anchored between `a`, `offsetMin`/`offsetMax` in from its corners (pivot given when it matters).
J Spanned(Anchors a, double left, double bottom, double right, double top, const J& pivot = J()) {
    J f{{"anchorMin", Pair(a.minX, a.minY)}, {"anchorMax", Pair(a.maxX, a.maxY)}};
    // A null pivot leaves the key out, so the loader's own default applies.
    if (!pivot.is_null()) f["pivot"] = pivot;
    // Offsets are signed, up and to the right, so an inset from the right or top is negative:
    // Area's 10, 10, -10, -10 inside the 820 x 72 bar leaves 800 x 52.
    f["offsetMin"] = Pair(left, bottom);
    f["offsetMax"] = Pair(right, top);
    return f;
}
// A box of `w` x `h` whose centre is at (x, y) from the anchor point.
J Boxed(double ax, double ay, double x, double y, double w, double h) {
    // Both anchors are the same point, so sizeDelta is the full size. The title, 420 high and
    // centred 330 up, covers 120 to 540 above the canvas middle.
    return J{{"anchorMin", Pair(ax, ay)}, {"anchorMax", Pair(ax, ay)}, {"anchoredPosition", Pair(x, y)},
             {"sizeDelta", Pair(w, h)}};
}
const Anchors Whole{0, 0, 1, 1};

// A picture that takes no taps: a plain colour, or a sprite drawn simple or sliced.
void Paint(J& o, const std::string& color, const std::string& sprite = "", const std::string& type = "") {
    J f{{"color", color}};
    if (!sprite.empty()) f["sprite"] = sprite;
    if (!type.empty()) f["type"] = type;
    f["raycastTarget"] = false;
    AddComponent(o, "Image", f);
}
// Overflow lets a long line run past its box instead of wrapping, which matters for the note,
// whose text changes while the game boots.
void Write(J& o, const std::string& text, int size, const std::string& color, const std::string& style) {
    AddComponent(o, "Text",
                 J{{"text", text}, {"fontSize", size}, {"color", color}, {"fontStyle", style},
                   {"alignment", "MiddleCenter"}, {"raycastTarget", false}, {"horizontalOverflow", "Overflow"}});
}
// The child is taken by value, so a named object is copied into its parent. Finish an object,
// children included, before adding it; later changes to the variable do not reach the tree.
void Add(J& parent, J child) {
    StoreScenes::SceneJson::Add(parent, std::move(child));
}

J Title() {
    J title = Object("Title", Boxed(0.5, 0.5, 0, 330, 900, 420));
    // Reaches 30 past the sign on the left and right, 50 below and 10 above: 960 x 480, centred 20
    // lower. It is added before the sign so that it lies behind it.
    J shadow = Object("Shadow", Spanned(Whole, -30, -50, 30, 10));
    Paint(shadow, "#0B2F5A66", "ui/shadow", "Sliced");
    Add(title, shadow);
    J sign = Object("Sign", Spanned(Whole, 0, 0, 0, 0));
    Paint(sign, "#FFFFFF", "ui/rounded", "Sliced");
    J awning = Object("Awning", Spanned({0, 1, 1, 1}, 0, -110, 0, 0, Pair(0.5, 1)));
    Paint(awning, "#E8483B", "ui/rounded", "Sliced");
    Add(sign, awning);
    // Covers 90 to 300 of the sign's 420 height, which keeps it 10 below the awning's lower edge
    // at 310.
    J name = Object("Name", Spanned(Whole, 0, 90, 0, -120));
    Write(name, "Carts & Coins", 124, "#1F5FA8", "Bold");
    Add(sign, name);
    J tagline = Object("Tagline", Spanned({0, 0, 1, 0}, 0, 30, 0, 110, Pair(0.5, 0)));
    Write(tagline, "your little supermarket", 48, "#F2A516", "Italic");
    Add(sign, tagline);
    Add(title, sign);
    return title;
}

J Bar(Wiring& w) {
    J bar = Object("Bar", Boxed(0.5, 0, 0, 360, 820, 72), "bar");
    Paint(bar, "#1B3550", "ui/pill", "Sliced");
    Default::SlicedProgressBar progress;
    // The fill is referred to by id before it is built further down, so the order of the two does
    // not matter, but the id must stay the same.
    progress.FillRect = w.ComponentWithId<Engine::UI::RectTransform>("bar_fill");
    Wiring::Attach(bar, progress);
    J area = Object("Area", Spanned(Whole, 10, 10, -10, -10));
    // Pivoted on its left edge, the fill grows from the left as the bar's value rises.
    J fill = Object("Fill", Spanned({0, 0, 0, 1}, 0, 0, 0, 0, Pair(0, 0.5)), "bar_fill");
    // Its horizontal anchors and offsets are all 0, so the fill is written with no width and the
    // bar starts empty.
    Paint(fill, "#7ED957", "ui/pill", "Sliced");
    // Anchored to the upper half of the fill, so the highlight widens along with it.
    J shine = Object("Shine", Spanned({0, 0.5, 1, 1}, 12, 0, -12, -6));
    Paint(shine, "#FFFFFF40", "ui/pill", "Sliced");
    Add(fill, shine);
    Add(area, fill);
    Add(bar, area);
    return bar;
}

// Children are added from back to front: background, sky, sun and street first, then the sign,
// note, bar and footer over them.
J Canvas(Wiring& w) {
    J canvas;
    canvas["name"] = "Canvas";
    AddComponent(canvas, "RectTransform", J::object());
    AddComponent(canvas, "Canvas", J{{"sortingOrder", 0}});
    // Sizes in this scene are in units of a 1080 x 1920 screen; 0.5 weighs width and height
    // equally when the real screen has another shape.
    AddComponent(canvas, "CanvasScaler",
                 J{{"uiScaleMode", "ScaleWithScreenSize"}, {"referenceResolution", J::array({1080, 1920})},
                   {"matchWidthOrHeight", 0.5}});
    J background = Object("Background", Spanned(Whole, 0, 0, 0, 0));
    Paint(background, "#2E7DD1");
    Add(canvas, background);
    // On the reference screen the sky starts at 864 (0.45 x 1920) and the street ends at 520, so
    // the background shows as a band between them.
    J sky = Object("Sky", Spanned({0, 0.45, 1, 1}, 0, 0, 0, 0));
    Paint(sky, "#4FA3F7");
    Add(canvas, sky);
    // Wider than the 1080 canvas: with a radius of 750 it runs 210 past both sides and 420 past
    // the top.
    J sun = Object("Sun", Boxed(0.5, 1, 0, -330, 1500, 1500));
    Paint(sun, "#FFFFFF14", "ui/circle", "Simple");
    Add(canvas, sun);
    J street = Object("Street", Spanned({0, 0, 1, 0}, 0, 0, 0, 520, Pair(0.5, 0)));
    Paint(street, "#3B4A5C");
    J kerb = Object("Kerb", Spanned({0, 1, 1, 1}, 0, -24, 0, 0, Pair(0.5, 1)));
    Paint(kerb, "#D9DEE4");
    Add(street, kerb);
    Add(canvas, street);
    Add(canvas, Title());
    // Empty until the boot controller sets it. The box spans 210 to 290, below the bar's 324 to
    // 396.
    J note = Object("Note", Boxed(0.5, 0, 0, 250, 900, 80), "note");
    Write(note, "", 46, "#FFFFFF", "Normal");
    Add(canvas, note);
    Add(canvas, Bar(w));
    J footer = Object("Footer", Boxed(0.5, 0, 0, 90, 900, 60));
    Write(footer, "Open 24/7", 36, "#FFFFFFA0", "Normal");
    Add(canvas, footer);
    return canvas;
}

}  // namespace

// Writes two root objects, the canvas and the boot controller. The controller's references use the
// ids given in Canvas and Bar through the same Wiring.
std::string SceneText() {
    Wiring w;
    J canvas = Canvas(w);
    J boot;
    boot["name"] = "LoadSceneManager";
    Game::LoadSceneManager manager;
    manager.loadingBar = w.ComponentWithId<Default::SlicedProgressBar>("bar");
    manager.loadingNote = w.ComponentWithId<Engine::UI::Text>("note");
    Wiring::Attach(boot, manager);
    return StoreScenes::SceneJson::SceneFileText({canvas, boot});
}

}  // namespace Loading

CARTS_GENERATOR(loading_scene, "the loading scene a boot shows first (scenes/Loading.json)",
                Tools::FromCode([] { return Tools::Files{{"scenes/Loading.json", Loading::SceneText()}}; }));
