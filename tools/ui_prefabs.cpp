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
    TextStyle s;
    s.size = 44;
    s.wrap = true;
    Add(field, Label("Message", Fill(24), "", s, "message"));
    Add(root, field);
    J f;
    f["canvas"] = Ref("root");
    f["message"] = Ref("message");
    f["field"] = Ref("field");
    AddComponent(root, "NotePopup", f);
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
    return files;
}

}  // namespace UiPrefabs

CARTS_GENERATOR(ui_prefabs, "the HUD, the popups, the note and the Icons asset (Default/, Game/UI/)",
                [](const std::string&, Tools::Files& out, std::string&) {
                    out = UiPrefabs::BuildUiPrefabs();
                    return true;
                });
