// The interface effects the pool copies: the rising amount and icon, the coin burst, the icon mover and the
// money fountain.
#include <map>
#include <string>

#include "Generator.h"
#include "scene_json.h"

namespace StoreScenes {

namespace {

using namespace SceneJson;

std::string Text(const J& root) {
    std::string text;
    WriteObject(root, 0, text);
    return text + "\n";
}

J Rect(double w, double h) { return J{{"sizeDelta", J::array({w, h})}}; }

J WithId(J o, const std::string& id) {
    o["id"] = id;
    return o;
}

// "+1.2K" rising on the interface, in the gold of the world's amounts.
J MoneyIncomeObjectUI() {
    J o = Obj("Money Income UI");
    AddComponent(o, "RectTransform", Rect(360, 90));
    J text = WithId(Obj("Amount"), "text");
    AddComponent(text, "RectTransform", J{{"anchorMin", J::array({0, 0})}, {"anchorMax", J::array({1, 1})},
                                           {"sizeDelta", J::array({0, 0})}});
    AddComponent(text, "Text",
                 J{{"text", "+0"}, {"fontSize", 64}, {"color", "#FFE45C"}, {"alignment", "MiddleCenter"},
                   {"fontStyle", "Bold"}, {"raycastTarget", false}});
    Add(o, std::move(text));
    AddComponent(o, "MoneyIncomeObjectUI",
                 J{{"showTime", 0.25}, {"holdTime", 0.6}, {"hideTime", 0.4}, {"distance", 120}, {"text", J{{"ref", "text"}}}});
    return Inactive(o);
}

J IconFloat() {
    J o = Obj("Icon Float");
    AddComponent(o, "RectTransform", Rect(96, 96));
    AddComponent(o, "Image", J{{"sprite", "icons/coin"}, {"raycastTarget", false}, {"preserveAspect", true}});
    AddComponent(o, "IconFloat",
                 J{{"showTime", 0.25}, {"holdTime", 0.6}, {"hideTime", 0.4}, {"distance", 120}, {"icon", J{{"ref", "self"}}}});
    o["id"] = "self";
    return Inactive(o);
}

// The icons are children of the burst; the first is the look the others are cloned from.
J MoneyExplosion() {
    J o = Obj("Money Explosion");
    AddComponent(o, "RectTransform", J{{"anchorMin", J::array({0, 0})}, {"anchorMax", J::array({1, 1})},
                                        {"sizeDelta", J::array({0, 0})}});
    J icon = Obj("Icon");
    AddComponent(icon, "RectTransform", Rect(72, 72));
    AddComponent(icon, "Image", J{{"sprite", "icons/coin"}, {"raycastTarget", false}, {"preserveAspect", true}});
    Add(o, Inactive(std::move(icon)));
    AddComponent(o, "MoneyExplosion", J{{"speed", 1.4}, {"acceleration", 1.1}, {"iconSize", J::array({72, 72})}});
    return Inactive(o);
}

J IconMover() {
    J o = Obj("Icon Mover");
    AddComponent(o, "RectTransform", Rect(96, 96));
    AddComponent(o, "Image", J{{"sprite", "icons/coin"}, {"raycastTarget", false}, {"preserveAspect", true}});
    AddComponent(o, "IconMover", J{{"icon", J{{"ref", "self"}}}});
    o["id"] = "self";
    return Inactive(o);
}

// An effect without particles of its own yet: it hides as soon as it is shown.
J MoneyFountain() {
    J o = Obj("Money Fountain");
    AddComponent(o, "Effect", J::object());
    return Inactive(o);
}

Tools::Files EffectPrefabs() {
    return {{"Prefabs/Effects/MoneyIncomeObjectUI.json", Text(MoneyIncomeObjectUI())},
            {"Prefabs/Effects/IconFloat.json", Text(IconFloat())},
            {"Prefabs/Effects/MoneyExplosion.json", Text(MoneyExplosion())},
            {"Prefabs/Effects/IconMover.json", Text(IconMover())},
            {"Prefabs/Effects/MoneyFountain.json", Text(MoneyFountain())}};
}

}  // namespace

}  // namespace StoreScenes

CARTS_GENERATOR(effect_prefabs, "the interface effects the pool copies (Prefabs/Effects/)", Tools::FromCode(StoreScenes::EffectPrefabs));
