#pragma once
// The pieces the UI prefab generator builds its screens from: rectangles, canvases, rounded panels with
// soft shadows, texts, icons and buttons. Sizes are in reference pixels of a 1080x1920 portrait screen.
#include <string>

#include "scene_json.h"

namespace UiJson {

using J = StoreScenes::SceneJson::J;
using StoreScenes::SceneJson::Add;
using StoreScenes::SceneJson::AddComponent;

// The colours every screen shares: green for buying, blue for the other actions.
constexpr const char* Green = "#22C55E";
constexpr const char* Blue = "#3B82F6";

struct V2 {
    double x = 0, y = 0;
};
inline J Arr(V2 v) {
    return J::array({StoreScenes::SceneJson::R3(v.x), StoreScenes::SceneJson::R3(v.y)});
}

// Where a rectangle sits in its parent.
struct Place {
    V2 anchorMin{0.5, 0.5}, anchorMax{0.5, 0.5}, pivot{0.5, 0.5};
    V2 pos{0, 0}, size{100, 100};
};
// A box of `size` whose pivot is at `pos` from the anchor point (both at `anchor` of the parent).
inline Place At(V2 anchor, V2 pos, V2 size, V2 pivot = {-1, -1}) {
    Place p;
    p.anchorMin = p.anchorMax = anchor;
    p.pivot = pivot.x < 0 ? anchor : pivot;
    p.pos = pos;
    p.size = size;
    return p;
}
// Fills the parent, `inset` in from every edge (negative: outside it).
inline Place Fill(double inset = 0) {
    Place p;
    p.anchorMin = {0, 0};
    p.anchorMax = {1, 1};
    p.size = {-2 * inset, -2 * inset};
    return p;
}

inline J Rect(const Place& p) {
    J f = J::object();
    f["anchorMin"] = Arr(p.anchorMin);
    f["anchorMax"] = Arr(p.anchorMax);
    f["pivot"] = Arr(p.pivot);
    f["anchoredPosition"] = Arr(p.pos);
    f["sizeDelta"] = Arr(p.size);
    return f;
}

inline J Node(const std::string& name, const Place& p, const std::string& id = "") {
    J o;
    if (!id.empty()) o["id"] = id;
    o["name"] = name;
    AddComponent(o, "RectTransform", Rect(p));
    return o;
}

inline J Ref(const std::string& id) {
    J r;
    r["ref"] = id;
    return r;
}

// A screen-space canvas scaled from the reference portrait screen, halfway between width and height.
inline J CanvasRoot(const std::string& name, int sortingOrder, const std::string& id = "") {
    J o;
    if (!id.empty()) o["id"] = id;
    o["name"] = name;
    AddComponent(o, "RectTransform", J::object());
    J c;
    c["sortingOrder"] = sortingOrder;
    AddComponent(o, "Canvas", c);
    J s;
    s["uiScaleMode"] = "ScaleWithScreenSize";
    s["referenceResolution"] = J::array({1080, 1920});
    s["matchWidthOrHeight"] = 0.5;
    AddComponent(o, "CanvasScaler", s);
    return o;
}

inline void AddImage(J& o, const std::string& sprite, const std::string& color, bool raycast = false,
                     const std::string& type = "") {
    J f;
    if (!sprite.empty()) f["sprite"] = sprite;
    f["color"] = color;
    if (!type.empty()) f["type"] = type;
    else if (sprite == "ui/rounded" || sprite == "ui/rounded_small" || sprite == "ui/pill" ||
             sprite == "ui/shadow" || sprite == "ui/glossy")
        f["type"] = "Sliced";
    f["raycastTarget"] = raycast;
    AddComponent(o, "Image", f);
}

inline J Image(const std::string& name, const Place& p, const std::string& sprite, const std::string& color,
               bool raycast = false, const std::string& id = "") {
    J o = Node(name, p, id);
    AddImage(o, sprite, color, raycast);
    return o;
}

// A colour icon of the atlas ("icons/coin"), kept square.
inline J Icon(const std::string& name, const Place& p, const std::string& sprite, const std::string& id = "") {
    J o = Node(name, p, id);
    J f;
    f["sprite"] = sprite;
    f["color"] = "#FFFFFF";
    f["preserveAspect"] = true;
    f["raycastTarget"] = false;
    AddComponent(o, "Image", f);
    return o;
}

struct TextStyle {
    double size = 44;
    std::string color = "#FFFFFF";
    std::string alignment = "MiddleCenter";
    bool bold = true;
    bool wrap = false;
};

inline TextStyle Style(double size, const std::string& color = "#FFFFFF", const std::string& align = "MiddleCenter",
                       bool bold = true, bool wrap = false) {
    TextStyle s;
    s.size = size;
    s.color = color;
    s.alignment = align;
    s.bold = bold;
    s.wrap = wrap;
    return s;
}

inline J Label(const std::string& name, const Place& p, const std::string& text, const TextStyle& s = {},
               const std::string& id = "") {
    J o = Node(name, p, id);
    J f;
    f["text"] = text;
    f["font"] = "NotoSans";
    f["fontSize"] = s.size;
    f["color"] = s.color;
    f["alignment"] = s.alignment;
    if (s.bold) f["fontStyle"] = "Bold";
    f["horizontalOverflow"] = s.wrap ? "Wrap" : "Overflow";
    f["verticalOverflow"] = "Overflow";
    f["raycastTarget"] = false;
    AddComponent(o, "Text", f);
    return o;
}

// A soft shadow under a rounded shape, slightly below it.
inline J Shadow(double spread = 26, double drop = 10) {
    Place p = Fill(-spread);
    p.pos = {0, -drop};
    return Image("Shadow", p, "ui/shadow", "#FFFFFF");
}

// A rounded panel with a soft shadow: the shadow is its first child, so it draws beneath the content.
inline J Panel(const std::string& name, const Place& p, const std::string& color, const std::string& id = "",
               bool raycast = true, const std::string& sprite = "ui/rounded") {
    J o = Node(name, p, id);
    AddImage(o, sprite, color, raycast);
    return o;
}
inline J ShadowedPanel(const std::string& name, const Place& p, const std::string& color, const std::string& id = "",
                       bool raycast = true) {
    J holder = Node(name, p, id);
    Add(holder, Shadow());
    Add(holder, Panel("Body", Fill(), color, "", raycast));
    return holder;
}

// A glossy rounded button (tap target well over 48 dp at the reference size) with a tint transition.
inline J Button(const std::string& name, const Place& p, const std::string& color, const std::string& id = "",
                const std::string& sprite = "ui/glossy") {
    J o = Node(name, p, id);
    AddImage(o, sprite, color, true);
    J b;
    J colors;
    colors["pressedColor"] = "#C8C8C8";
    colors["disabledColor"] = "#9CA3AF99";
    colors["fadeDuration"] = 0.08;
    b["colors"] = colors;
    AddComponent(o, "Button", b);
    return o;
}

// The label's text follows the language: a translation key, optionally upper-cased.
inline J Localized(J label, const std::string& key, bool upper = false) {
    J f;
    f["Id"] = key;
    if (upper) f["letters"] = 1;
    AddComponent(label, "LocalizeText", f);
    return label;
}

// A layout group (`kind` "VerticalLayoutGroup" or "HorizontalLayoutGroup") lining its children up
// `spacing` apart; `alignment` empty keeps the group's default, `controlSize` sizes the children and
// `expandWidth` stretches them across. Children never stretch along the group.
inline void AddLayoutGroup(J& o, const std::string& kind, double spacing, const std::string& alignment = "",
                           bool controlSize = false, bool expandWidth = false) {
    J f;
    f["spacing"] = spacing;
    if (!alignment.empty()) f["childAlignment"] = alignment;
    f["childControlWidth"] = controlSize;
    f["childControlHeight"] = controlSize;
    f["childForceExpandWidth"] = expandWidth;
    f["childForceExpandHeight"] = false;
    AddComponent(o, kind, f);
}

// Buttons play the click of the sound list.
inline void Clicks(J& button) {
    AddComponent(button, "ClickSound", J::object());
}

// The close button of every window, in its top right corner: a white disc with the cross of the icon atlas.
inline J CloseButton(const Place& p, const std::string& id) {
    J close = Button("CloseButton", p, "#FFFFFF", id, "ui/circle");
    Add(close, Icon("Icon", Fill(p.size.x * 0.21), "icons/cross"));
    return close;
}

// The text of a file: one object a line, children indented.
inline std::string FileText(const J& root) {
    std::string text;
    StoreScenes::SceneJson::WriteObject(root, 0, text);
    return text + "\n";
}

}  // namespace UiJson
