// The showroom as a scene file (scenes/showroom.json): a little supermarket of lit primitives, a crowd of
// 2,000 instanced shoppers (Prefabs/Showroom/Shopper, each with its shadow disc), sprites, billboards, 3D
// texts and a HUD, every renderer and UI feature loaded from a file at once. `carts --scene showroom`,
// the renderer's tests and its bench all load it (engine/showroom), the last two with their own crowd size.
#include <string>
#include <vector>

#include "Generator.h"
#include "scene_json.h"

namespace Showroom {

namespace {

using J = StoreScenes::SceneJson::J;
using StoreScenes::SceneJson::R3;

// Builds the showroom scene and the shopper prefab as JSON trees and turns them into file text.
// Small helpers return values, components or objects; World and Canvas nest them, and SceneText
// lists the finished roots. The shopper itself is not in the scene: the Crowd object names its
// prefab by path, and ShopperText writes that prefab. World objects carry a transform, HUD objects
// a RectTransform component instead. Numbers given as vectors are rounded to three decimals, so
// computed positions stay short in the file.
J Vec(std::initializer_list<double> v) {
    J a = J::array();
    for (double x : v) a.push_back(R3(x));
    return a;
}

// A J() argument is null and its key is left out, so callers pass J() to skip a part. An empty
// array is not null and would be written. Keys keep the order they are set in.
J Object(const std::string& name, J transform = J(), J components = J(), J children = J()) {
    J o;
    o["name"] = name;
    if (!transform.is_null()) o["transform"] = std::move(transform);
    if (!components.is_null()) o["components"] = std::move(components);
    if (!children.is_null()) o["children"] = std::move(children);
    return o;
}

J At(std::initializer_list<double> pos) {
    return J{{"position", Vec(pos)}};
}
J At(std::initializer_list<double> pos, std::initializer_list<double> scale) {
    return J{{"position", Vec(pos)}, {"scale", Vec(scale)}};
}

// ---------------------------------------------------------------- the world

// The primitives the toy world is made of (the code showroom's meshes).
J Box() {
    return J{{"type", "Box"}};
}
J Rounded() {
    return J{{"type", "RoundedBox"}, {"radius", 0.12}, {"segments", 12}};
}
J Cylinder() {
    return J{{"type", "Cylinder"}, {"segments", 18}};
}
J Cone() {
    return J{{"type", "Cone"}, {"segments", 14}};
}
J Sphere() {
    return J{{"type", "Sphere"}, {"segments", 14}};
}
J Capsule() {
    return J{{"type", "Capsule"}, {"size", Vec({1, 2, 1})}, {"segments", 10}};
}

// The lit material of the toy world's solids; the ground has one of its own.
J Solid(const std::string& name, J transform, J primitive, const std::string& color, bool shadows = true,
        const std::string& material = "Toy") {
    J f;
    f["primitive"] = std::move(primitive);
    f["material"] = J{{"name", material}, {"shader", "Lit"}};
    // The colour belongs to the renderer, not to the material, so solids of many colours share one
    // material name.
    f["color"] = color;
    if (!shadows) f["castShadows"] = false;
    return Object(name, std::move(transform), J::array({J{{"type", "MeshRenderer"}, {"fields", f}}}));
}

J Sprite(const std::string& name, J transform, J fields) {
    return Object(name, std::move(transform), J::array({J{{"type", "SpriteRenderer"}, {"fields", std::move(fields)}}}));
}

J Text3d(const std::string& name, std::initializer_list<double> pos, const std::string& text, double size,
         bool billboard) {
    J f{{"text", text}, {"characterSize", size}, {"color", "#FFFFFF"}, {"bold", true}, {"billboard", billboard}};
    return Object(name, At(pos), J::array({J{{"type", "TextMesh"}, {"fields", f}}}));
}

// Positions are local to the store, which stands at z = 3, so the shelves at 2.2 are at 5.2 in the
// world. World places the coins, sign, bubble and labels in world coordinates to match; moving the
// store means moving those too.
J Store() {
    J kids = J::array();
    kids.push_back(Solid("Floor", At({0, 0.1, 0}, {12, 0.2, 8}), Rounded(), "#E6D9C3"));
    kids.push_back(Solid("Back Wall", At({0, 1.6, 3.8}, {12, 3, 0.4}), Rounded(), "#FFF6E8"));
    kids.push_back(Solid("Left Wall", At({-5.8, 1.6, 0}, {0.4, 3, 8}), Rounded(), "#FFF6E8"));
    kids.push_back(Solid("Right Wall", At({5.8, 1.6, 0}, {0.4, 3, 8}), Rounded(), "#FFF6E8"));
    kids.push_back(Solid("Roof Band", At({0, 3.5, 3.8}, {12.4, 1.1, 0.6}), Rounded(), "#FF7A59"));
    const char* goods[] = {"#FFD166", "#06D6A0", "#EF476F", "#118AB2", "#F78C6B"};
    for (int s = 0; s < 3; ++s) {
        const double x = -3.6 + s * 3.6;
        kids.push_back(Solid("Shelf", At({x, 0.9, 2.2}, {2.6, 1.6, 0.8}), Rounded(), "#5DA9E9"));
        // The goods stand on the shelf's top at 0.9 + 0.8 = 1.7, each turned 20 degrees further
        // than the one before. The colour index shifts by one per shelf and wraps at five: shelf
        // 2, item 3 takes colour 0.
        for (int k = 0; k < 4; ++k)
            kids.push_back(Solid("Goods",
                                 J{{"position", Vec({x - 0.9 + k * 0.6, 1.9, 2.1})},
                                   {"rotation", Vec({0, k * 20.0, 0})},
                                   {"scale", Vec({0.4, 0.4, 0.4})}},
                                 Box(), goods[(s + k) % 5]));
    }
    // Stands on the floor slab, whose top is at 0.2 (0.75 - 0.55). The till in turn begins at the
    // desk's top, 1.3.
    kids.push_back(Solid("Cash Desk", At({2.8, 0.75, -1.2}, {2.4, 1.1, 1.2}), Box(), "#E63946"));
    kids.push_back(Solid("Till", At({3.4, 1.55, -1.2}, {0.6, 0.5, 0.5}), Rounded(), "#2B2D42"));
    kids.push_back(Solid("Basket", At({-3.2, 0.55, -1.5}, {0.9, 0.7, 0.9}), Cylinder(), "#FFB703"));
    kids.push_back(Solid("Ball", At({-1.6, 0.6, -1.8}, {0.8, 0.8, 0.8}), Sphere(), "#8338EC"));
    return Object("Store", At({0, 0, 3}), J(), std::move(kids));
}

J Tree(double x, double z) {
    return Object("Tree", At({x, 0, z}), J(),
                  J::array({Solid("Trunk", At({0, 0.6, 0}, {0.4, 1.2, 0.4}), Cylinder(), "#9C6B43"),
                            Solid("Crown", At({0, 2.1, 0}, {2.0, 2.4, 2.0}), Cone(), "#4CAF50")}));
}

// index picks the paint and must be 0 to 2. The cars stand at x = -7, 0 and 7; even ones are at z
// = -7.9 and odd ones at -6.1, on either side of the road's middle line.
J Car(int index) {
    const char* paint[] = {"#3A86FF", "#FFBE0B", "#FB5607"};
    J kids = J::array();
    kids.push_back(Solid("Body", At({0, 0.55, 0}, {2.2, 0.6, 1.1}), Rounded(), paint[index]));
    kids.push_back(Solid("Cabin", At({-0.15, 1.05, 0}, {1.2, 0.5, 1.0}), Rounded(), "#DDEEFF"));
    // w below 2 means x = -0.7 and an even w means z = -0.55, so the four values give the four
    // corners. The turn about x lays the cylinder on its side, with its axis across the car.
    for (int w = 0; w < 4; ++w)
        kids.push_back(Solid("Wheel",
                             J{{"position", Vec({w < 2 ? -0.7 : 0.7, 0.28, w % 2 ? 0.55 : -0.55})},
                               {"rotation", Vec({90, 0, 0})},
                               {"scale", Vec({0.5, 0.2, 0.5})}},
                             Cylinder(), "#222222"));
    return Object("Car", At({-7.0 + index * 7.0, 0, -7.0 + (index % 2 ? 0.9 : -0.9)}), J(), std::move(kids));
}

// index must be 0 to 3, one for each shirt. Customers step 1.5 along x and alternate between z =
// -0.2 and -1.4.
J Customer(int index) {
    const char* shirts[] = {"#F72585", "#4CC9F0", "#7209B7", "#FF9F1C"};
    // Turned 90 degrees about x, because a sprite stands upright by itself. Sorting order -1 draws
    // it beneath sprites of order 0.
    J blob = Sprite("Blob", J{{"position", Vec({0, 0.03, 0})}, {"rotation", Vec({90, 0, 0})}},
                    J{{"sprite", "fx/blob"}, {"size", Vec({1.1, 1.1})}, {"color", Vec({1, 1, 1, 0.5})}, {"sortingOrder", -1}});
    return Object("Customer", At({-2.5 + index * 1.5, 0, -0.2 - (index % 2) * 1.2}), J(),
                  J::array({Solid("Body", At({0, 0.6, 0}, {0.55, 0.55, 0.55}), Capsule(), shirts[index]),
                            Solid("Head", At({0, 1.35, 0}, {0.5, 0.5, 0.5}), Sphere(), "#FFD7B5"), blob}));
}

}  // namespace

// The path without its extension, as the crowd's field takes it; the generator appends .json for
// the file name.
const char* const ShopperPrefab = "Prefabs/Showroom/Shopper";

namespace {

// One shopper: a capsule that turns coarse from 22 units away (a software renderer shades every vertex of
// a crowd of thousands) over a soft dark disc. One mesh and one material each for the whole crowd, so the
// bodies and the discs are two instanced batches; the discs stand in for the shadows the bodies do not cast.
J Shopper() {
    J body{{"primitive", J{{"type", "Capsule"}, {"size", Vec({0.44, 0.8, 0.44})}, {"segments", 8},
                          {"lodSegments", 4}, {"lodDistance", 22}}},
           {"material", J{{"name", "Crowd"}, {"shader", "Lit"}}},
           {"castShadows", false}};
    // The capsule is 0.8 high with its origin in the middle, so the crowd's y of 0.4 puts its foot
    // on the ground. The disc hangs 0.38 below that origin, which leaves it 0.02 above the ground,
    // where it does not flicker against the grass.
    J disc{{"primitive", J{{"type", "Disc"}, {"size", Vec({0.84, 1, 0.84})}, {"segments", 8},
                          {"vertexColor", Vec({0, 0, 0, 0.42})}}},
           {"material", J{{"name", "Blob"}, {"shader", "Unlit"}, {"transparent", true}}},
           {"castShadows", false}};
    return Object("Shopper", J(), J::array({J{{"type", "MeshRenderer"}, {"fields", body}}}),
                  J::array({Object("Blob", At({0, -0.38, 0}), J::array({J{{"type", "MeshRenderer"}, {"fields", disc}}}))}));
}

// The crowd is placed when the scene starts, so a test or the bench can ask for another size.
J Crowd(int count) {
    J colors = J::array();
    for (const char* c : {"#F72585", "#4CC9F0", "#FFBE0B", "#8AC926", "#FF924C", "#6A4C93", "#FFFFFF", "#1982C4"})
        colors.push_back(c);
    // 2,000 shoppers over 50 columns make 40 rows. The origin at z = 9 lies behind the store,
    // whose floor ends at 7.
    J f{{"shopper", ShopperPrefab}, {"count", count}, {"columns", 50}, {"origin", Vec({-17.5, 0.4, 9})},
        {"spacing", Vec({0.7, 0.8})}, {"colors", colors}};
    return Object("Crowd", J(), J::array({J{{"type", "CrowdMotion"}, {"fields", f}}}));
}

J World() {
    J kids = J::array();
    // The plane gets its extent from the primitive's size, not from a scale. Flat things on it lie
    // in small steps of height, since faces at one height would flicker: the road's top is at
    // 0.02, the top of its lines at 0.04.
    kids.push_back(Solid("Grass", At({0, 0, 0}), J{{"type", "Plane"}, {"size", Vec({240, 1, 240})}}, "#8CCB5E", false, "Ground"));
    kids.push_back(Solid("Road", At({0, 0.01, -7}, {60, 0.02, 4}), Box(), "#6B7280", false));
    // Fifteen dashes, 4 apart from -28 to 28. The last ends at 28.8, still on the road, which ends
    // at 30.
    for (int i = -7; i <= 7; ++i)
        kids.push_back(Solid("Road Line", At({i * 4.0, 0.03, -7}, {1.6, 0.02, 0.2}), Box(), "#FFFFFF", false));
    kids.push_back(Solid("Path", At({0, 0.02, -3.2}, {3, 0.04, 3.6}), Box(), "#E9DDC4", false));
    kids.push_back(Store());
    // The first pair spells out its type, from which the list's type is deduced; the plain braces
    // after it convert to the same.
    for (auto [x, z] : {std::pair{-9.0, 1.0}, {9.0, 2.0}, {-10.0, 7.0}, {10.5, 8.0}, {-8.0, -3.0}, {8.5, -2.5}})
        kids.push_back(Tree(x, z));
    for (int c = 0; c < 3; ++c) kids.push_back(Car(c));
    for (int i = 0; i < 4; ++i) kids.push_back(Customer(i));
    kids.push_back(Crowd(2000));
    for (int i = 0; i < 3; ++i)
        kids.push_back(Sprite("Coin", At({-3.6 + i * 3.6, 5.0, 5.2}),
                              J{{"sprite", "icons/coin"}, {"billboard", true}, {"size", Vec({1.1, 1.1})}}));
    // The three sprites share one position, so depth cannot order them. Their sorting orders do:
    // the background keeps the default, the ring has 1 and the icon 2.
    J bubble = J::array();
    bubble.push_back(Sprite("Background", J(),
                            J{{"sprite", "ui/circle"}, {"billboard", true}, {"size", Vec({1.5, 1.5})}, {"color", Vec({1, 1, 1, 0.95})}}));
    bubble.push_back(Sprite("Progress", J(),
                            J{{"sprite", "ui/ring"},
                              {"billboard", true},
                              {"size", Vec({1.5, 1.5})},
                              {"sortingOrder", 1},
                              {"material", J{{"name", "Progress"}, {"shader", "Sprite"}, {"color", "#2EC4B6"}, {"floats", J{{"FillAmount", 0.7}}}}}}));
    bubble.push_back(Sprite("Icon", J(),
                            J{{"billboard", true},
                              {"size", Vec({0.9, 0.9})},
                              {"sortingOrder", 2},
                              {"material", J{{"name", "Icon"}, {"shader", "Sprite"}, {"texture", "icons/apple"}}}}));
    kids.push_back(Object("Bubble", At({2.8, 3.0, 1.8}), J(), std::move(bubble)));
    // The roof band's front face is at z = 3 + 3.8 - 0.3 = 6.5. The camera looks from the -z side,
    // so 6.45 sets the letters just in front of it.
    kids.push_back(Text3d("Sign", {0, 3.5, 6.45}, "SUPERMARKET", 0.95, false));
    kids.push_back(Text3d("Income", {-3.2, 2.4, 1.0}, "<color=#FFC93C>+125</color> coins", 0.45, true));
    kids.push_back(Text3d("Cash Label", {2.8, 2.0, 1.4}, "Касса", 0.4, true));
    return Object("World", J(), J(), std::move(kids));
}

// ---------------------------------------------------------------- the HUD

struct Rect {
    // Anchors and pivot, x then y, as shares from 0 to 1. Vectors hold their own copies of the
    // numbers; a stored initializer_list would refer to ones already gone.
    std::vector<double> anchorMin, anchorMax, pivot;
};

J Array(const std::vector<double>& v) {
    J a = J::array();
    for (double x : v) a.push_back(R3(x));
    return a;
}

// A rectangle placed by anchored position and size.
J Placed(const Rect& r, std::initializer_list<double> pos, std::initializer_list<double> size) {
    // On an axis where the two anchors meet, size is the size itself. Where they lie apart it is
    // added to the distance between them: the top bar's -60 on a canvas 1080 wide gives 1020.
    return J{{"type", "RectTransform"},
             {"fields", J{{"anchorMin", Array(r.anchorMin)}, {"anchorMax", Array(r.anchorMax)}, {"pivot", Array(r.pivot)},
                          {"anchoredPosition", Vec(pos)}, {"sizeDelta", Vec(size)}}}};
}
// A rectangle placed by its offsets from the anchors.
J Inset(const Rect& r, std::initializer_list<double> min, std::initializer_list<double> max) {
    // min counts from the lower left anchor and max from the upper right one, so a margin of 6 all
    // round is {6, 6} and {-6, -6}.
    return J{{"type", "RectTransform"},
             {"fields", J{{"anchorMin", Array(r.anchorMin)}, {"anchorMax", Array(r.anchorMax)}, {"pivot", Array(r.pivot)},
                          {"offsetMin", Vec(min)}, {"offsetMax", Vec(max)}}}};
}
const Rect Stretch{{0, 0}, {1, 1}, {0.5, 0.5}};

// color is a J so that it can be a hex string or a Vec of four channels. raycastTarget is written
// when switched off, which lets touches through to what lies beneath.
J ImageOf(const std::string& sprite, J color, const std::string& type, bool raycast = true) {
    J f{{"sprite", sprite}, {"color", std::move(color)}, {"type", type}};
    if (!raycast) f["raycastTarget"] = false;
    return J{{"type", "Image"}, {"fields", f}};
}
J Filled(const std::string& sprite, const std::string& color, const std::string& method, double amount) {
    return J{{"type", "Image"},
             {"fields", J{{"sprite", sprite}, {"color", color}, {"type", "Filled"}, {"fillMethod", method}, {"fillAmount", amount}}}};
}
J TextOf(const std::string& text, double size, const std::string& color, const std::string& align, bool bold = true) {
    return J{{"type", "Text"},
             {"fields", J{{"text", text}, {"fontSize", size}, {"color", color}, {"alignment", align},
                          {"fontStyle", bold ? "Bold" : "Normal"}}}};
}
J Ui(const std::string& name, std::vector<J> components, std::vector<J> children = {}) {
    J o;
    o["name"] = name;
    o["components"] = J(std::move(components));
    if (!children.empty()) o["children"] = J(std::move(children));
    return o;
}
// Builds the object anew, because a key added to an ordered J goes to the end. This way the id
// follows the name and the other keys keep their order.
J Named(J o, const std::string& id) {
    J out;
    out["name"] = o["name"];
    out["id"] = id;
    for (auto& [k, v] : o.items())
        if (k != "name") out[k] = v;
    return out;
}
J Plain(const std::string& type) {
    return J{{"type", type}};
}

J TopBar() {
    const Rect midLeft{{0, 0.5}, {0, 0.5}, {0, 0.5}};
    const J dim = Vec({0.067, 0.094, 0.153, 0.6});
    J coins = Ui("Coins", {Placed(midLeft, {30, 0}, {440, 130}), ImageOf("ui/pill", dim, "Sliced")},
                 {Ui("Icon", {Placed(midLeft, {6, 0}, {118, 118}), ImageOf("icons/coin", "#FFFFFF", "Simple")}),
                  Ui("Amount", {Inset({{0, 0}, {1, 1}, {0, 0.5}}, {140, 0}, {-10, 0}),
                                TextOf("12.5K", 64, "#FFFFFF", "MiddleLeft")})});
    J gems = Ui("Gems", {Placed({{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}}, {40, 0}, {300, 130}), ImageOf("ui/pill", dim, "Sliced")},
                {Ui("Icon", {Placed(midLeft, {10, 0}, {104, 104}), ImageOf("icons/gem", "#FFFFFF", "Simple")}),
                 Ui("Amount", {Inset(Stretch, {124, 0}, {-10, 0}),
                               TextOf("<color=#7FDBFF>250</color>", 60, "#FFFFFF", "MiddleLeft")})});
    // Written out by hand because Filled has no parameter for fillOrigin. It precedes the number
    // among the level's children, so the number draws on top.
    J ring = Ui("Ring", {Inset(Stretch, {0, 0}, {0, 0}),
                         J{{"type", "Image"},
                           {"fields", J{{"sprite", "ui/ring"}, {"color", "#2EC4B6"}, {"type", "Filled"},
                                        {"fillMethod", "Radial360"}, {"fillOrigin", 2}, {"fillAmount", 0.72}}}}});
    J level = Ui("Level", {Placed({{1, 0.5}, {1, 0.5}, {1, 0.5}}, {-30, 0}, {130, 130}), ImageOf("ui/circle", dim, "Simple")},
                 {ring, Ui("Number", {Inset(Stretch, {0, 0}, {0, 0}), TextOf("7", 60, "#FFFFFF", "MiddleCenter")})});
    return Ui("Top Bar", {Placed({{0, 1}, {1, 1}, {0.5, 1}}, {0, -30}, {-60, 200}), ImageOf("ui/rounded", "#24304F", "Sliced")},
              {coins, gems, level});
}

// Hangs 250 below the top edge, 20 under the top bar, which ends at 30 + 200. The fill is inset by
// 6, so the dark pill shows as a rim around it.
J Progress() {
    return Ui("Progress",
              {Placed({{0, 1}, {1, 1}, {0.5, 1}}, {0, -250}, {-220, 44}), ImageOf("ui/pill", Vec({0, 0, 0, 0.35}), "Sliced")},
              {Ui("Fill", {Inset(Stretch, {6, 6}, {-6, -6}), Filled("ui/white", "#FFC93C", "Horizontal", 0.65)}),
               Ui("Label", {Inset(Stretch, {0, 0}, {0, 0}), TextOf("Level 7 · Уровень 7", 30, "#FFFFFF", "MiddleCenter")})});
}

J ProductRow(const std::string& name, const std::string& icon, const std::string& russian, double progress,
             const std::string& price) {
    const Rect midLeft{{0, 0.5}, {0, 0.5}, {0, 0.5}};
    // Stretches with the row: it starts at 136 and is 420 narrower than the row, so it ends 284
    // before the right edge. The buy button takes the last 244, which leaves 40 between them.
    J bar = Ui("Bar", {Placed({{0, 0}, {1, 0}, {0, 0}}, {136, 22}, {-420, 22}), ImageOf("ui/pill", "#E5E7EB", "Sliced")},
               {Ui("Fill", {Inset(Stretch, {0, 0}, {0, 0}), Filled("ui/pill", "#34D399", "Horizontal", progress)})});
    J buy = Ui("Buy", {Placed({{1, 0.5}, {1, 0.5}, {1, 0.5}}, {-14, 0}, {230, 96}), ImageOf("ui/glossy", "#22C55E", "Sliced"), Plain("Button")},
               {Ui("Coin", {Placed(midLeft, {10, 0}, {64, 64}), ImageOf("icons/coin", "#FFFFFF", "Simple")}),
                Ui("Price", {Inset(Stretch, {80, 0}, {-10, 0}), TextOf(price, 42, "#FFFFFF", "MiddleCenter")})});
    return Ui(name,
              {Placed({{0, 1}, {1, 1}, {0.5, 1}}, {0, 0}, {0, 130}), ImageOf("ui/rounded_small", "#FFFFFF", "Sliced"),
               J{{"type", "LayoutElement"}, {"fields", J{{"preferredHeight", 130}}}}},
              {Ui("Icon", {Placed(midLeft, {14, 0}, {104, 104}), ImageOf(icon, "#FFFFFF", "Simple")}),
               Ui("Name", {Inset({{0, 0.5}, {1, 1}, {0, 0.5}}, {136, 0}, {-260, -8}),
                           TextOf(name + " <color=#6B7280>" + russian + "</color>", 40, "#111827", "MiddleLeft")}),
               bar, buy});
}

// A big button with its soft shadow beside it (the shadow first, so it draws beneath).
std::vector<J> BigButton(const std::string& name, double x, const std::string& color, const std::string& icon,
                         const std::string& label) {
    // x is a share of the parent's width. On a sheet 1020 wide, 0.27 and 0.73 centre the buttons
    // at about 275 and 745, so two of 440 leave 29 between them.
    const Rect bottom{{x, 0}, {x, 0}, {0.5, 0.5}};
    // Reaches 12 past the button's size on each side and lies 10 lower. It is a sibling, as a
    // child would draw over its parent, and takes no raycasts because it sticks out past the
    // button.
    J shadow = Ui(name + " Shadow", {Placed(bottom, {0, 90}, {464, 164}), ImageOf("ui/shadow", "#FFFFFF", "Sliced", false)});
    J button = Ui(name, {Placed(bottom, {0, 100}, {440, 140}), ImageOf("ui/glossy", color, "Sliced"), Plain("Button")},
                  {Ui("Icon", {Placed({{0, 0.5}, {0, 0.5}, {0, 0.5}}, {24, 4}, {100, 100}), ImageOf(icon, "#FFFFFF", "Simple", false)}),
                   Ui("Label", {Inset(Stretch, {136, 8}, {-16, -8}), TextOf(label, 46, "#FFFFFF", "MiddleLeft")})});
    return {shadow, button};
}

J Sheet() {
    std::vector<J> rows = {ProductRow("Fruit", "icons/apple", "Фрукты", 0.8, "1.2K"),
                           ProductRow("Bakery", "icons/bread", "Выпечка", 0.55, "3.4K"),
                           ProductRow("Dairy", "icons/milk", "Молочное", 0.35, "8.9K"),
                           ProductRow("Seafood", "icons/fish", "Морепродукты", 0.2, "21K"),
                           ProductRow("Sweets", "icons/cake", "Сладости", 0.1, "56K"),
                           ProductRow("Toys", "icons/teddy", "Игрушки", 0.05, "140K")};
    // The height stays 0 for the ContentSizeFitter to set: six rows of 130, five gaps of 14 and 32
    // of padding make 882. The id is what the scroll view names as its content.
    J content = Named(Ui("Content",
                         {Placed({{0, 1}, {1, 1}, {0.5, 1}}, {0, 0}, {0, 0}),
                          J{{"type", "VerticalLayoutGroup"},
                            {"fields", J{{"padding", J{{"left", 16}, {"right", 16}, {"top", 16}, {"bottom", 16}}},
                                         {"spacing", 14},
                                         {"childForceExpandHeight", false}}}},
                          J{{"type", "ContentSizeFitter"}, {"fields", J{{"verticalFit", "PreferredSize"}}}}},
                         rows),
                      "content");
    // Of the sheet's 760, the buttons keep 200 at the bottom and the title 120 at the top. That
    // leaves 440, so the 882 of content scrolls. The viewport is this same object, named by its
    // path from the scene's root: renaming Canvas, Sheet or Scroll means changing the path.
    J scroll = Ui("Scroll",
                  {Inset(Stretch, {30, 200}, {-30, -120}), ImageOf("ui/rounded_small", "#EEF2F7", "Sliced"), Plain("RectMask2D"),
                   J{{"type", "ScrollRect"},
                     {"fields", J{{"horizontal", false}, {"content", J{{"ref", "content"}}},
                                  {"viewport", J{{"path", "Canvas/Sheet/Scroll"}}}}}}},
                  {content});
    std::vector<J> kids = {Ui("Title", {Placed({{0, 1}, {1, 1}, {0.5, 1}}, {0, -20}, {-80, 90}),
                                        TextOf("Departments  <color=#9CA3AF>· Отделы</color>", 54, "#1F2937", "MiddleLeft")}),
                           scroll};
    for (J& b : BigButton("Upgrade", 0.27, "#FF8A00", "icons/up", "Upgrade")) kids.push_back(std::move(b));
    for (J& b : BigButton("Shop", 0.73, "#3A86FF", "icons/cart", "Магазин")) kids.push_back(std::move(b));
    return Ui("Sheet",
              {Placed({{0, 0}, {1, 0}, {0.5, 0}}, {0, 30}, {-60, 760}), ImageOf("ui/rounded", Vec({1, 1, 1, 0.94}), "Sliced"),
               J{{"type", "CanvasGroup"}, {"fields", J{{"alpha", 0.97}}}}},
              kids);
}

J Canvas() {
    J hintText = TextOf("Tap a shelf to upgrade it. <color=#FFC93C>Нажмите на полку!</color>", 34, "#FFFFFF", "MiddleLeft", false);
    hintText["fields"]["horizontalOverflow"] = "Wrap";
    const Rect topLeft{{0, 1}, {0, 1}, {0, 1}};
    // Children draw in this order, so the shadow comes before the top bar and the gift's circle
    // before its icon. The icon is centred by its numbers: 15 further in each way, and 120 wide in
    // a circle of 150.
    return Ui("Canvas",
              {Plain("RectTransform"), Plain("Canvas"),
               J{{"type", "CanvasScaler"}, {"fields", J{{"referenceResolution", Vec({1080, 1920})}, {"screenMatchMode", "Expand"}}}}},
              {Ui("Top Bar Shadow", {Placed({{0, 1}, {1, 1}, {0.5, 1}}, {0, -24}, {-20, 240}), ImageOf("ui/shadow", "#FFFFFF", "Sliced")}),
               TopBar(), Progress(), Sheet(),
               Ui("Hint", {Placed({{1, 1}, {1, 1}, {1, 1}}, {-30, -310}, {440, 190}), ImageOf("ui/rounded", Vec({0, 0, 0, 0.45}), "Sliced")},
                  {Ui("Text", {Inset(Stretch, {24, 16}, {-24, -16}), hintText})}),
               Ui("Gift", {Placed(topLeft, {30, -310}, {150, 150}), ImageOf("ui/circle", Vec({1, 1, 1, 0.9}), "Simple")}),
               Ui("Gift Icon", {Placed(topLeft, {45, -325}, {120, 120}), ImageOf("icons/gift", "#FFFFFF", "Simple")})});
}

}  // namespace

std::string ShopperText() {
    std::string text;
    // A prefab file is one bare object, so it starts at depth 0 without the objects list of a
    // scene file.
    StoreScenes::SceneJson::WriteObject(Shopper(), 0, text);
    return text + "\n";
}

std::string SceneText() {
    // The view tilts down from a height of 15, so its middle meets the ground about 16.7 further
    // on, near z = 3.2 and therefore at the store.
    J camera = Object("Main Camera", J{{"position", Vec({0, 15, -13.5})}, {"rotation", Vec({41.93, 0, 0})}},
                      J::array({J{{"type", "Camera"},
                                  {"fields", J{{"fieldOfView", 48}, {"nearClipPlane", 0.5}, {"farClipPlane", 200},
                                               {"backgroundColor", "#A7DBF5"}}}}}));
    J sun = Object("Sun", J{{"rotation", Vec({45, -62, 0})}},
                   J::array({J{{"type", "Light"}, {"fields", J{{"intensity", 0.68}, {"shadowStrength", 0.6}}}}}));
    // The fog has the colour of the camera's background, so the ground has faded into the sky at
    // 90, well before the far plane at 200. Change the two colours together.
    J look = Object("Render Settings", J(),
                    J::array({J{{"type", "SceneRenderSettings"},
                                {"fields", J{{"ambientSkyColor", "#CFE8FF"}, {"ambientGroundColor", "#9A8F7E"},
                                             {"ambientIntensity", 0.52}, {"fog", true}, {"fogColor", "#A7DBF5"},
                                             {"fogStart", 30}, {"fogEnd", 90}, {"shadowDistance", 46}}}}}));
    J events = Object("EventSystem", J(), J::array({Plain("EventSystem")}));
    return StoreScenes::SceneJson::SceneFileText({look, camera, sun, World(), Canvas(), events});
}

}  // namespace Showroom

CARTS_GENERATOR(showroom,
                "the showroom scene of every renderer and UI feature (scenes/showroom.json, Prefabs/Showroom/)",
                Tools::FromCode([] {
                    // The scene refers to the prefab, so both files are made together from the
                    // same path constant.
                    return Tools::Files{{"scenes/showroom.json", Showroom::SceneText()},
                                        {std::string(Showroom::ShopperPrefab) + ".json", Showroom::ShopperText()}};
                }));
