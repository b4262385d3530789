// The tutorial's pieces (Prefabs/Tutorial/): the pointing hand, the label, the chief's picture and speech
// bubble, the screen dimmer, the drag hand and the highlight a step lights up in the world; and the
// tutorial's layer of the screen (Game/TutorialScreen) that places one of each.
#include <string>

#include "Generator.h"
#include "ui_json.h"

namespace TutorialPrefabs {

using namespace UiJson;
namespace Scene = StoreScenes::SceneJson;

namespace {

constexpr const char* Dark = "#334155";
constexpr const char* Folder = "Prefabs/Tutorial/";

// The hand's fingertip is at its pivot, the middle of its top edge: placed on a point, it points at it.
J WaveHand() {
    J o = Icon("WaveHand", At({0, 0}, {0, 0}, {150, 150}, {0.5, 1}), "icons/point_up");
    AddComponent(o, "WaveHand", J::object());
    return o;
}

J Note() {
    // Tall enough for a hint of two lines; a short one sits in the middle.
    J o = Node("Note", At({0, 0}, {0, 0}, {640, 150}, {0.5, 0}));
    Add(o, Shadow(18, 6));
    Add(o, Panel("Body", Fill(), "#1F2937E6", "", false, "ui/pill"));
    Place text = Fill();
    text.size = {-56, -32};
    Add(o, Label("Text", text, "", Style(38, "#FFFFFF", "MiddleCenter", true, true), "noteText"));
    AddComponent(o, "Note", J{{"text", Ref("noteText")}});
    return o;
}

J Chief() {
    J o = Node("Chief", At({0, 0}, {20, 20}, {300, 300}, {0, 0}), "chief");
    AddComponent(o, "CanvasGroup", J::object());
    Add(o, Image("Halo", Fill(10), "ui/circle", "#FFF8E7"));
    Add(o, Icon("Face", Fill(40), "icons/man"));
    AddComponent(o, "ShowHideImage", J{{"canvasGroup", Ref("chief")}});
    return o;
}

J ScreenShadow() {
    J o = Image("ScreenShadow", Fill(), "", "#0F172A8C", false, "shadow");
    AddComponent(o, "CanvasGroup", J{{"blocksRaycasts", false}});
    AddComponent(o, "ShowHideImage", J{{"canvasGroup", Ref("shadow")}});
    return o;
}

J ChiefMessage() {
    J o = Node("ChiefMessage", At({0, 0}, {330, 120}, {700, 300}, {0, 0}));
    Add(o, Shadow(20, 8));
    Add(o, Panel("Body", Fill(), "#FFFFFF", "", true));
    Add(o, Label("Text", Place{{0, 0}, {1, 1}, {0.5, 0.5}, {0, 40}, {-60, -120}}, "",
                 Style(40, Dark, "UpperLeft", true, true), "chiefText"));
    J ok = Button("Button", At({1, 0}, {-30, 24}, {200, 90}, {1, 0}), "#22C55E", "chiefButton");
    Clicks(ok);
    J caption = Label("Caption", Fill(8), "", Style(44));
    Localized(caption, "ok");
    Add(ok, caption);
    Add(o, ok);
    AddComponent(o, "ChiefMessage", J{{"text", Ref("chiefText")}, {"button", Ref("chiefButton")}});
    return o;
}

// Shows a drag from the first target to the second: a swipe of the view across the middle of the screen.
J DragHand() {
    J o = Node("DragHand", Fill());
    Add(o, Node("From", At({0.5, 0.5}, {200, -100}, {10, 10}), "dragFrom"));
    Add(o, Node("To", At({0.5, 0.5}, {-200, 150}, {10, 10}), "dragTo"));
    Add(o, Icon("Hand", At({0.5, 0.5}, {200, -100}, {150, 150}, {0.5, 1}), "icons/point_up", "dragHand"));
    AddComponent(o, "DragHand", J{{"hand", Ref("dragHand")}, {"firstTarget", Ref("dragFrom")}, {"secondTarget", Ref("dragTo")}});
    return o;
}

// What a step lights up in the world: a soft glow round the place and an arrow over it.
J Highlight() {
    using Scene::Look;
    using Scene::Shape;
    J o = Scene::Obj("TutorialHighlight");
    Look glow;
    glow.shadows = false;
    glow.unlit = true;
    glow.alpha = 0.4;
    Scene::Add(o, Scene::Mesh("Glow", Shape::Sphere, {0, 0, 0}, {1.4, 1.4, 1.4}, "#FFE066", 0, {}, glow));
    Look arrow;
    arrow.shadows = false;
    arrow.unlit = true;
    Scene::Add(o, Scene::Mesh("Arrow", Shape::Cone, {0, 1.5, 0}, {0.6, 0.8, 0.6}, "#FFB000", 0, {180, 0, 0}, arrow));
    return o;
}

// An instance of a piece, placed by its RectTransform.
J Piece(const std::string& name, const std::string& id, J rect = J()) {
    J o;
    o["prefab"] = std::string(Folder) + name;
    o["id"] = id;
    if (!rect.is_null()) o["overrides"] = J::array({J{{"components", J::array({J{{"type", "RectTransform"}, {"fields", rect}}})}}});
    return o;
}

J TutorialScreen() {
    // Above the HUD and its quest panel, below the windows and the pause window (their dimmed backgrounds
    // cover it): a window the player opened is never hidden by the hint.
    J root = CanvasRoot("TutorialScreen", 30, "root");
    Add(root, Piece("ScreenShadow", "screenShadow"));
    Add(root, Piece("Chief", "chief"));
    Add(root, Piece("ChiefMessage", "chiefMessage"));
    Add(root, Piece("Note", "note"));
    Add(root, Piece("WaveHand", "hand"));
    Add(root, Piece("DragHand", "drag"));
    AddComponent(root, "TutorialScreen",
                 J{{"overlayWaveHand", Ref("hand")}, {"overlayNote", Ref("note")}, {"chief", Ref("chief")},
                   {"screenShadow", Ref("screenShadow")}, {"chiefMessage", Ref("chiefMessage")}, {"dragHand", Ref("drag")}});
    return root;
}

// Every piece shown at once, as a tutorial that talks would use them (`carts --scene tutorial_pieces`).
std::string PiecesScene() {
    J camera = Scene::Obj("Main Camera", {0, 10, -10}, 0, {1, 1, 1}, {40, 0, 0});
    Scene::AddComponent(camera, "Camera", J{{"backgroundColor", "#A7DBF5"}});
    J canvas = CanvasRoot("Canvas", 0);
    auto rect = [](V2 pos) { return J{{"type", "RectTransform"}, {"fields", J{{"anchoredPosition", Arr(pos)}}}}; };
    auto follow = [](const std::string& type, V2 offset) {
        return J{{"type", type}, {"fields", J{{"offset", J::array({offset.x, offset.y, 0})}}}};
    };
    auto text = [](const std::string& value) { return J{{"type", "Text"}, {"fields", J{{"text", value}}}}; };
    auto piece = [](const std::string& name, J overrides) {
        return J{{"prefab", std::string(Folder) + name}, {"overrides", std::move(overrides)}};
    };
    Add(canvas, piece("ScreenShadow", J::array()));
    Add(canvas, piece("Chief", J::array({J{{"components", J::array({rect({20, 700})})}}})));
    Add(canvas, piece("ChiefMessage", J::array({J{{"components", J::array({rect({330, 760})})}},
                                                J{{"path", "Text"}, {"components", J::array({text("Welcome to your store! · Добро пожаловать!")})}}})));
    Add(canvas, piece("Note", J::array({J{{"components", J::array({follow("Note", {540, 1500})})}},
                                        J{{"path", "Text"}, {"components", J::array({text("Tap here · Нажмите сюда")})}}})));
    Add(canvas, piece("WaveHand", J::array({J{{"components", J::array({follow("WaveHand", {540, 1450})})}}})));
    Add(canvas, piece("DragHand", J::array()));
    J world = Scene::Obj("World");
    J lit = Scene::Obj("Highlight", {0, 1, 0});
    lit["prefab"] = std::string(Folder) + "Highlight";
    lit.erase("name");
    Scene::Add(world, lit);
    J events = Scene::Obj("EventSystem");
    Scene::AddComponent(events, "EventSystem", J::object());
    return Scene::SceneFileText({camera, world, canvas, events});
}

}  // namespace

Tools::Files Build() {
    const std::string f = Folder;
    return {{f + "WaveHand.json", FileText(WaveHand())},
            {f + "Note.json", FileText(Note())},
            {f + "Chief.json", FileText(Chief())},
            {f + "ScreenShadow.json", FileText(ScreenShadow())},
            {f + "ChiefMessage.json", FileText(ChiefMessage())},
            {f + "DragHand.json", FileText(DragHand())},
            {f + "Highlight.json", FileText(Highlight())},
            {"Game/TutorialScreen.json", FileText(TutorialScreen())},
            {"scenes/tutorial_pieces.json", PiecesScene()}};
}

}  // namespace TutorialPrefabs

CARTS_GENERATOR(tutorial_prefabs, "the tutorial's pieces (Prefabs/Tutorial/), its screen layer (Game/TutorialScreen) and their showroom (scenes/tutorial_pieces.json)",
                [](const std::string&, Tools::Files& out, std::string&) {
                    out = TutorialPrefabs::Build();
                    return true;
                });
