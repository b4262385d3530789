#include "ui_prefabs.h"

#include "Generator.h"
#include "ui_json.h"

namespace UiPrefabs {

using namespace UiJson;

namespace {

// Colours of the screens: deep ink panels, warm gold for coins, fresh green for buying.
constexpr const char* Ink = "#1F2937EB";

J NotePopup() {
    J root = CanvasRoot("NotePopup", 90, "root");
    J field = Node("Field", At({0.5, 0.5}, {0, 0}, {640, 150}), "field");
    Add(field, Shadow(22, 8));
    Add(field, Panel("Body", Fill(), Ink, "", false));
    Add(field, Label("Message", Fill(24), "", Style(44, "#FFFFFF", "MiddleCenter", true, true), "message"));
    Add(root, field);
    J f;
    f["canvas"] = Ref("root");
    f["message"] = Ref("message");
    f["field"] = Ref("field");
    AddComponent(root, "NotePopup", f);
    return root;
}

constexpr const char* Gold = "#FFD34D";
constexpr const char* Pill = "#111827B3";

// A wallet counter: a dark pill, the currency's icon on its left end, the balance in big figures.
J Counter(const std::string& name, V2 pos, double width, const std::string& icon, const std::string& id, int moneyType) {
    J o = Node(name, At({0, 1}, pos, {width, 116}), id);
    Add(o, Shadow(18, 6));
    Add(o, Panel("Body", Fill(), Pill, "", false, "ui/pill"));
    Add(o, Icon("Icon", At({0, 0.5}, {6, 0}, {104, 104}), icon, id + "Icon"));
    Add(o, Label("Value", Place{{0, 0}, {1, 1}, {0.5, 0.5}, {62, 0}, {-148, 0}}, "0", Style(62, "#FFFFFF", "MiddleLeft"),
                 id + "Value"));
    J f;
    f["text"] = Ref(id + "Value");
    f["moneyType"] = moneyType;
    f["icon"] = Ref(id + "Icon");
    f["maxAnimationTime"] = 1;
    AddComponent(o, "MoneyIndicator", f);
    return o;
}

J TopBar() {
    Place p;
    p.anchorMin = {0, 1};
    p.anchorMax = {1, 1};
    p.pivot = {0.5, 1};
    p.size = {0, 300};
    J bar = Node("TopBar", p, "topBar");
    Add(bar, Counter("Coins", {36, -44}, 470, "icons/coin", "coins", 0));
    Add(bar, Counter("Gems", {530, -44}, 290, "icons/gem", "gems", 3));
    J line = Panel("IncomeLine", At({0, 1}, {44, -172}, {360, 78}), Pill, "", false, "ui/pill");
    Add(line, Label("Income", Fill(), "+0/min", Style(46, Gold), "income"));
    Add(bar, line);
    J f;
    f["incomeText"] = Ref("income");
    f["softPoint"] = Ref("coinsIcon");
    f["hardPoint"] = Ref("gemsIcon");
    AddComponent(bar, "TopBar", f);
    return bar;
}

// The pause button: round, with a gear, in the top right corner; UIController plays its click.
J PauseButton() {
    J b = Button("PauseButton", At({1, 1}, {-36, -38}, {128, 128}), "#F8FAFC", "pauseButton", "ui/circle");
    Add(b, Icon("Icon", Fill(22), "icons/gear"));
    return b;
}

// One row of the buff timers: a pill with the buff's icon and its countdown. The grid clones it.
J TimersGrid() {
    // Below the quest panel, whose place ends 460 down, and above the corner buttons: rows down the left,
    // then a second column. In landscape a band of three rows, three columns wide, above the bottom row.
    J grid = Node("Timers", Place{{0, 0}, {0, 1}, {0, 1}, {36, -490}, {556, -(490 + 780)}}, "timers");
    AddComponent(grid, "GridLayoutGroup",
                 J{{"cellSize", Arr(V2{270, 96})}, {"spacing", Arr(V2{16, 16})}, {"startCorner", "UpperLeft"},
                   {"startAxis", "Vertical"}, {"constraint", "Flexible"}});
    AddComponent(grid, "LandscapePlacement", J{{"anchor", Arr(V2{0, 1})}, {"position", Arr(V2{36, -490})}, {"size", Arr(V2{842, 320})}});
    J row = Node("Timer", At({0, 1}, {0, 0}, {270, 96}), "timerRow");
    row["active"] = false;
    Add(row, Panel("Body", Fill(), Pill, "", false, "ui/pill"));
    Add(row, Icon("Icon", At({0, 0.5}, {8, 0}, {80, 80}), "icons/clock", "timerIcon"));
    Add(row, Label("Time", Place{{0, 0}, {1, 1}, {0.5, 0.5}, {50, 0}, {-116, 0}}, "0:00", Style(44, "#FFFFFF", "MiddleLeft"),
                   "timerText"));
    J f;
    f["icon"] = Ref("timerIcon");
    f["textField"] = Ref("timerText");
    AddComponent(row, "Timer", f);
    Add(grid, row);
    return grid;
}

// Round buttons along the bottom corners.
J CornerButton(const std::string& name, V2 anchor, V2 pos, const std::string& color, const std::string& icon,
               const std::string& key, const std::string& id) {
    J b = Button(name, At(anchor, pos, {176, 176}), color, id, "ui/circle");
    Clicks(b);
    Add(b, Icon("Icon", At({0.5, 0.5}, {0, 14}, {104, 104}), icon));
    J tag = Panel("Tag", At({0.5, 0}, {0, -36}, {250, 60}), Pill, "", false, "ui/pill");
    Add(tag, Localized(Label("Label", Fill(), "", Style(29)), key));  // "Новый магазин" must fit the pill
    Add(b, tag);
    return b;
}

J NewWorld() {
    J o = Node("NewWorld", At({1, 0}, {-40, 300}, {196, 196}), "newWorld");
    J glow = Image("Effects", Fill(-34), "ui/circle", "#FFE08AA0", false, "newWorldEffects");
    glow["active"] = false;
    Add(o, glow);
    J button = CornerButton("Button", {0.5, 0.5}, {0, 0}, Blue, "icons/globe", "new_world", "newWorldButton");
    button["components"][0]["fields"]["anchorMin"] = Arr(V2{0, 0});
    button["components"][0]["fields"]["anchorMax"] = Arr(V2{1, 1});
    button["components"][0]["fields"]["sizeDelta"] = Arr(V2{0, 0});
    button["active"] = false;
    Add(o, button);
    J f;
    f["button"] = Ref("newWorldButton");
    f["effects"] = Ref("newWorldEffects");
    AddComponent(o, "NewWorldButton", f);
    return o;
}

// Where a box goes when the window is wider than tall.
J Landscape(J o, V2 anchor, V2 position) {
    AddComponent(o, "LandscapePlacement", J{{"anchor", Arr(anchor)}, {"position", Arr(position)}});
    return o;
}

// The VIP car's button, above the new-world button on the right (the VIP place is on the left, where it
// would hide the car); hidden until a car waits.
J VipOffer() {
    J o = Node("VipOffer", At({1, 0}, {-50, 560}, {176, 176}, {1, 0}), "vipOffer");
    J button = CornerButton("VipButton", {0.5, 0.5}, {0, 0}, "#EAB308", "icons/crown", "vip_button", "vipButton");
    button["active"] = false;
    Add(o, button);
    AddComponent(o, "VipButton", J{{"button", Ref("vipButton")}});
    return o;
}

// A wide switch of the pause window: its label reads the setting ("SOUND  ON").
J Toggle(const std::string& name, const std::string& labelName, double y, const std::string& icon, const std::string& id) {
    J b = Button(name, At({0.5, 1}, {0, y}, {660, 150}), Green, id);
    Clicks(b);
    Add(b, Icon("Icon", At({0, 0.5}, {28, 0}, {96, 96}), icon));
    Add(b, Label(labelName, Place{{0, 0}, {1, 1}, {0.5, 0.5}, {50, 0}, {-150, 0}}, "", Style(52, "#0B3B1E"), id + "Text"));
    return b;
}

J PausePopup() {
    J root = Node("Pause", Fill(), "pause");
    // Part of the HUD, yet drawn above the tutorial's hand and hint like the other windows.
    AddComponent(root, "Canvas", J{{"overrideSorting", true}, {"sortingOrder", 50}});
    J dim = Image("Background", Fill(), "ui/white", "#0F172A99", true, "pauseBackground");
    AddComponent(dim, "Button", J{{"transition", 0}});
    Add(root, dim);
    J window = Node("Window", At({0.5, 0.5}, {0, 40}, {820, 780}), "pauseWindow");
    Add(window, Shadow(30, 14));
    Add(window, Panel("Body", Fill(), "#FFFFFF", "", true));
    Add(window, Panel("Header", Place{{0, 1}, {1, 1}, {0.5, 1}, {0, 0}, {0, 170}}, "#F59E0B", "", false));
    Add(window, Localized(Label("Title", Place{{0, 1}, {1, 1}, {0.5, 1}, {0, -20}, {-200, 130}}, "", Style(72)), "pause", true));
    J close = CloseButton(At({1, 1}, {-22, -22}, {124, 124}), "pauseClose");
    Clicks(close);
    Add(window, close);
    Add(window, Toggle("SoundButton", "SoundText", -230, "icons/sound", "pauseSound"));
    Add(window, Toggle("MusicButton", "MusicText", -410, "icons/music", "pauseMusic"));
    // Each language is named in itself, so a player who cannot read the current one still finds his own.
    for (const auto& [name, x, text, id] : {std::tuple{"EnglishButton", -170.0, "English", "pauseEnglish"},
                                            std::tuple{"RussianButton", 170.0, "Русский", "pauseRussian"}}) {
        J b = Button(name, At({0.5, 1}, {x, -590}, {320, 130}), Green, id);
        Clicks(b);
        Add(b, Label("Text", Fill(10), text, Style(48, "#0B3B1E")));
        Add(window, b);
    }
    J anim;
    anim["ShowType"] = "MoveBottom";
    anim["HideType"] = "MoveBottom";
    anim["ShowTime"] = 0.35;
    anim["HideTime"] = 0.25;
    anim["Elastic"] = true;
    AddComponent(window, "ElementAnimator", anim);
    Add(root, window);
    J popup;
    popup["mainWindow"] = Ref("pause");
    popup["additionAnimators"] = J::array({Ref("pauseWindow")});
    popup["showTime"] = 0.25;
    popup["hideTime"] = 0.25;
    popup["closeByBackground"] = true;
    popup["background"] = Ref("pauseBackground");
    AddComponent(root, "BasePopup", popup);
    J p;
    p["soundText"] = Ref("pauseSoundText");
    p["musicText"] = Ref("pauseMusicText");
    p["soundButton"] = Ref("pauseSound");
    p["musicButton"] = Ref("pauseMusic");
    p["closeButton"] = Ref("pauseClose");
    p["englishButton"] = Ref("pauseEnglish");
    p["russianButton"] = Ref("pauseRussian");
    AddComponent(root, "Pause", p);
    return root;
}

// The world screen: wallet and income on top, buff timers down the left, the corner buttons, and the
// pause window above them all.
J Hud() {
    J root = CanvasRoot("HUD", 10, "hud");
    Add(root, TopBar());
    Add(root, PauseButton());
    Add(root, TimersGrid());
    // In a landscape window the corner buttons stand in a row along the bottom edge, under the buff timers.
    Add(root, Landscape(CornerButton("TalentsButton", {0, 0}, {40, 300}, "#A855F7", "icons/star", "talents", "talentsButton"),
                        {0, 0}, {40, 80}));
    Add(root, Landscape(CornerButton("BuildingsButton", {0, 0}, {40, 560}, "#F97316", "icons/cart", "buildings", "buildingsButton"),
                        {0, 0}, {310, 80}));
    Add(root, Landscape(NewWorld(), {1, 0}, {-40, 80}));
    Add(root, Landscape(VipOffer(), {1, 0}, {-320, 80}));  // its tag clear of the new-world one
    Add(root, PausePopup());
    J f;
    f["timersGrid"] = Ref("timers");
    f["pauseButton"] = Ref("pauseButton");
    f["talentsButton"] = Ref("talentsButton");
    f["buildingsButton"] = Ref("buildingsButton");
    AddComponent(root, "UIController", f);
    return root;
}

J IconsAsset() {
    J a;
    J currency = J::array();
    const std::pair<int, const char*> icons[] = {{0, "icons/coin"}, {1, "icons/heart"}, {2, "icons/energy"}, {3, "icons/gem"}};
    for (const auto& [type, icon] : icons) currency.push_back(J{{"Type", type}, {"Icon", icon}});
    a["Currency"] = currency;
    a["VideoAd"] = "icons/ad";
    a["Time"] = "icons/clock";
    a["AngryCustomer"] = "icons/angry";
    a["Emotions"] = J::array({J{{"Type", "None"}, {"Icon", "icons/happy"}}, J{{"Type", "Sad"}, {"Icon", "icons/sad"}}});
    return a;
}

}  // namespace

std::map<std::string, std::string> BuildUiPrefabs() {
    std::map<std::string, std::string> files;
    files["Default/NotePopup.json"] = FileText(NotePopup());
    files["Default/Icons.json"] = IconsAsset().dump(1) + "\n";
    files["Game/UI/UIController.json"] = FileText(Hud());
    return files;
}

}  // namespace UiPrefabs

CARTS_GENERATOR(ui_prefabs, "the HUD, the popups, the note and the Icons asset (Default/, Game/UI/)", Tools::FromCode(UiPrefabs::BuildUiPrefabs));
