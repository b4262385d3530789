// The game's windows as prefabs (content/Game/*.json): the upgrade window, the department, cash-desk and
// parking popups, the building list and the new-world window. Each is its own canvas above the HUD and
// is made from its prefab the first time it is shown.
#include <string>

#include "Generator.h"
#include "ui_json.h"

namespace WindowPrefabs {

using namespace UiJson;

namespace {

// Composes each window as a JSON tree of nodes and components and returns the texts by output
// path. Small builders make prices, buttons, bars and upgrade lines; a window function places them
// in a shell, fills the field table of the window's component and closes the tree with Finish.
// Parts are linked by references, either to a plain id or to a path of node names below one, so a
// node's name matters as much as its id. Several functions also adjust finished parts by child and
// component index, which makes the order in which the builders add things part of their contract.
constexpr const char* Paper = "#F8FAFC";
constexpr const char* Card = "#FFFFFF";
constexpr const char* InkText = "#1F2937";
constexpr const char* Muted = "#64748B";
constexpr const char* Header = "#2563EB";
constexpr const char* Gold = "#F59E0B";
constexpr const char* Red = "#EF4444";

// Rows are 920 wide throughout, which leaves 40 on either side of the window.
constexpr double WindowWidth = 1000;

// A price as icon and amount; its refs are "<id>/Icon" and "<id>/Value".
J PriceNode(const std::string& name, const Place& p, const std::string& id, double size = 40,
            const std::string& color = "#FFFFFF") {
    J o = Node(name, p, id);
    // The icon must stay child 0 and the amount child 1: ParamBarNode and CashPopup reach into
    // them by index.
    Add(o, Icon("Icon", At({0, 0.5}, {0, 0}, {size * 1.3, size * 1.3}), "icons/coin"));
    Place v = Fill();
    v.anchorMin = {0, 0};
    v.anchorMax = {1, 1};
    // The amount is narrowed by 1.5 sizes and moved right by half of that, so only its left side
    // gives way to the icon. At size 40 it is 60 narrower and moves 30: it starts 60 from the left
    // and still ends at the right edge, while the icon is 52 wide.
    v.size = {-size * 1.5, 0};
    v.pos = {size * 0.75, 0};
    Add(o, Label("Value", v, "0", Style(size, color)));
    J f;
    f["icon"] = Ref(id + "/Icon");
    f["value"] = Ref(id + "/Value");
    AddComponent(o, "PriceField", f);
    return o;
}

// A buy button that checks the wallet itself, with its price.
J AutoButton(const std::string& name, const Place& p, const std::string& id, const std::string& color = Green) {
    J b = Button(name, p, color, id);
    // The price is the first node this function adds to the button, and CashPopup restyles it as
    // child 0. Its name "Price" is also the last part of the path used for `priceField`.
    Add(b, PriceNode("Price", Fill(14), id + "/Price", 40));
    J f;
    f["priceField"] = Ref(id + "/Price");
    f["button"] = Ref(id);
    AddComponent(b, "AutoCheckedButton", f);
    return b;
}

// A hold-to-repeat buy button with its price.
J HoldButton(const std::string& name, const Place& p, const std::string& id) {
    J b = Node(name, p, id);
    AddImage(b, "ui/glossy", Green, true);
    Add(b, PriceNode("Price", Fill(14), id + "/Price", 38));
    J f;
    // The component points at the node it sits on, whose image was added above, so the id must be
    // given and must be unique in the window.
    f["graphic"] = Ref(id);
    // The button's graphic takes the state's colour.
    f["normalStateColor"] = Green;
    f["pressedStateColor"] = "#15803D";
    f["disabledStateColor"] = "#CBD5E1";
    AddComponent(b, "HoldableButton", f);
    return b;
}

J TextButton(const std::string& name, const Place& p, const std::string& text, const std::string& id,
             const std::string& color = Blue) {
    // The text is written as it stands, without a translation key, which suits signs such as "<"
    // and ">". Words belong in KeyButton.
    J b = Button(name, p, color, id);
    Add(b, Label("Label", Fill(8), text, Style(52)));
    return b;
}

// A labelled value: a bar with a left text (translated by `leftKey` unless the code sets it, "-" for none),
// an icon (none for an empty sprite) and a right text.
J ParamBarNode(const std::string& name, const Place& p, const std::string& id, const std::string& leftKey,
               const std::string& icon = "", double textSize = 32) {
    J o = Node(name, p, id);
    AddImage(o, "ui/pill", "#E2E8F0");
    const bool hasLeft = leftKey != "-";
    // With a left text the bar is cut in the middle; without one the value gets the whole width
    // from 0.
    const double split = hasLeft ? 0.5 : 0;
    if (hasLeft) {
        Place left = Fill();
        left.anchorMax = {split, 1};
        // Only the left edge is set in: 24 narrower and 12 to the right. In a 330 wide bar the
        // text runs from 24 to the middle at 165.
        left.size = {-24, 0};
        left.pos = {12, 0};
        J label = Label("Left", left, "", Style(textSize, InkText, "MiddleLeft"));
        // An empty key leaves a plain empty label for the window's code to fill; any other key
        // ties the label to its translation.
        Add(o, leftKey.empty() ? label : Localized(label, leftKey));
    }
    Place right = Fill();
    right.anchorMin = {split, 0};
    right.size = {-16, 0};
    right.pos = {hasLeft ? -8.0 : 0.0, 0};
    // The bar is light, so the amount is drawn in the dark ink and not in PriceNode's default
    // white.
    J value = PriceNode("Value", right, id + "/Value", textSize, InkText);
    if (icon.empty()) {
        // The icon is switched off but not removed, so the amount stays child 1 and the reference
        // to "Icon" still has a target.
        value["children"][0]["active"] = false;
        // Without its icon the text takes the whole width.
        value["children"][1]["components"][0]["fields"]["sizeDelta"] = J::array({0, 0});
        value["children"][1]["components"][0]["fields"]["anchoredPosition"] = J::array({0, 0});
    } else {
        // In these nodes component 0 holds the rectangle and component 1 the graphic, so the
        // sprite is set on component 1. The same order is relied on wherever a font size or a
        // position is changed later.
        value["children"][0]["components"][1]["fields"]["sprite"] = icon;
    }
    Add(o, value);
    J f;
    f["barGraphic"] = Ref(id);
    // Set only when the label exists, so that the reference never points at a missing node.
    if (hasLeft) f["leftText"] = Ref(id + "/Left");
    f["priceField"] = Ref(id + "/Value");
    AddComponent(o, "ParamBar", f);
    return o;
}

// Takes the node by value and returns it with the extra component, so callers must use the result.
// Minimum and preferred height are equal, so the row asks for the same height in both.
J RowElement(J o, double height) {
    J f;
    f["preferredHeight"] = height;
    f["minHeight"] = height;
    AddComponent(o, "LayoutElement", f);
    return o;
}

// A column of rows from `top` below the parent's top edge to `bottom` above its bottom edge.
J Column(const std::string& name, double top, double bottom, const std::string& id, double spacing = 16) {
    Place p = Fill();
    // The height shrinks by both margins and the centre moves by half their difference. With top
    // 330 and bottom 190 it is 520 lower and moves by -70, which gives 260 + 70 = 330 above and
    // 260 - 70 = 190 below. The sides are set in by 20 each.
    p.size = {-40, -(top + bottom)};
    p.pos = {0, (bottom - top) / 2};
    J o = Node(name, p, id);
    AddLayoutGroup(o, "VerticalLayoutGroup", spacing, "UpperCenter", true, true);
    return o;
}

// The height of an upgrade line with a row of figures under its description: a description of two lines
// keeps clear of that row.
constexpr double RowUnderLine = 270;

// One upgrade line (upgrade type given by the field that shows it): icon, title, level, effect, text and
// the hold-to-buy button. `kind` is the line's component; `extra` its own fields.
J LineNode(const std::string& kind, const std::string& name, const std::string& id, J extra = J::object(),
           double height = 200) {
    J o = Node(name, At({0.5, 0.5}, {0, 0}, {920, height}), id);
    AddImage(o, "ui/rounded", Card, false);
    // The order of children is fixed from here on: Icon, Name, Level, Delta, Description, Buy.
    // Callers change the description as child 4, so new parts may only be added after these.
    Add(o, Icon("Icon", At({0, 0.5}, {24, 0}, {120, 120}), "icons/coin"));
    Add(o, Label("Name", At({0, 1}, {164, -14}, {450, 56}), "", Style(34, InkText, "MiddleLeft")));
    Add(o, Label("Level", At({0, 1}, {164, -72}, {200, 46}), "", Style(30, Muted, "MiddleLeft")));
    Add(o, Label("Delta", At({0, 1}, {370, -72}, {244, 46}), "", Style(30, "#16A34A", "MiddleLeft")));
    Add(o, Label("Description", At({0, 1}, {164, -120}, {450, 72}), "", Style(26, Muted, "UpperLeft", false, true)));
    Add(o, HoldButton("Buy", At({1, 0.5}, {-24, 0}, {270, 130}), id + "/Buy"));
    // Starts from the caller's fields and then sets the shared ones, so a key of the same name in
    // `extra` is overwritten. The references in `extra` may name parts the caller adds only
    // afterwards, since they are plain paths.
    J f = extra;
    f["icon"] = Ref(id + "/Icon");
    f["levelText"] = Ref(id + "/Level");
    f["nameText"] = Ref(id + "/Name");
    f["incomeDelta"] = Ref(id + "/Delta");
    f["incomeDecription"] = Ref(id + "/Description");
    f["price"] = Ref(id + "/Buy/Price");
    f["buyButton"] = Ref(id + "/Buy");
    AddComponent(o, kind, f);
    // The height is given twice, in the rectangle and in the layout element, so the line keeps its
    // size both inside a column and when it is placed freely on a page.
    return RowElement(o, height);
}

// The frame every window shares: a dimmed screen, the window with its header, title and close button.
struct Shell {
    J root;
    // Kept apart from the root until Finish, so the window functions can go on adding parts to it.
    J window;
    double height;
};

// Lays the parts down from back to front: the dimming goes to the root, then shadow, body, header,
// title and close button to the window. The building popups pass 41 and the other windows keep 40,
// so a popup sorts above a window that is open behind it.
Shell MakeShell(const std::string& name, double height, int sortingOrder = 40, const std::string& titleKey = "") {
    Shell s{CanvasRoot(name, sortingOrder, "root"), Node("Window", At({0.5, 0.5}, {0, 0}, {WindowWidth, height}), "window"),
            height};
    Add(s.root, Image("Dim", Fill(), "ui/white", "#0B122099", true));
    AddComponent(s.window, "CanvasGroup", J::object());
    Add(s.window, Shadow());
    Add(s.window, Panel("Body", Fill(), Paper, "", true));
    Place header = Fill();
    header.anchorMin = {0, 1};
    header.anchorMax = {1, 1};
    header.pivot = {0.5, 1};
    // The header hangs from the top edge and is 140 high; the title's centre at -70 is its middle.
    // Content of the windows starts below 140 for this reason.
    header.size = {0, 140};
    Add(s.window, Panel("Header", header, Header, "", false));
    J title = Label("Title", At({0.5, 1}, {0, -70}, {760, 100}, {0.5, 0.5}), "", Style(52), "title");
    // Without a key the title stays empty and the window's component gets a reference to it, to
    // set the text itself. The parking popup and the new-world window give a key and pass no title
    // field.
    if (!titleKey.empty()) title = Localized(title, titleKey, true);
    Add(s.window, title);
    Add(s.window, CloseButton(At({1, 1}, {-16, -16}, {108, 108}), "close"));
    return s;
}

// Nested parts are reached by name paths below their owner's id ("line/Buy/Price"), so they carry no id.
void DropPathIds(J& o) {
    // An id with a slash is only a building aid: "depLine0/Buy" is erased while "depLine0" stays
    // as the anchor of the path. The path then has to match the real node names, so renaming a
    // node such as "Buy" or "Price" breaks the references through it. The references themselves
    // are not touched.
    if (o.contains("id") && o["id"].get<std::string>().find('/') != std::string::npos) o.erase("id");
    if (o.contains("children"))
        for (J& child : o["children"]) DropPathIds(child);
}

// The last step of every window. It puts a copy of the window into the root, so anything added to
// `s.window` afterwards is lost, and it strips the path ids only once the whole tree is together.
// `fields` is a copy too, which lets the close button be added without changing the caller's
// table.
J Finish(Shell& s, const std::string& component, J fields) {
    fields["closeButton"] = Ref("close");
    Add(s.root, s.window);
    AddComponent(s.root, component, fields);
    J popup;
    // Both fields name the same node, since the window carries its own CanvasGroup from MakeShell.
    popup["mainWindow"] = Ref("window");
    popup["mainWindowCanvasGroup"] = Ref("window");
    popup["showTime"] = 0.25;
    popup["hideTime"] = 0.2;
    AddComponent(s.root, "BasePopup", popup);
    DropPathIds(s.root);
    return s.root;
}

// Two tabs with their data; the strip's refs are "<id>/Tab0" and "<id>/Tab1".
J Tabs(const std::string& id, double top, const std::string& data0, const std::string& key0, const std::string& data1,
       const std::string& key1) {
    J strip = Node("Tabs", At({0.5, 1}, {0, -top}, {920, 110}, {0.5, 1}), id);
    const std::pair<std::string, std::string> tabs[] = {{data0, key0}, {data1, key1}};
    for (int i = 0; i < 2; ++i) {
        const std::string tabId = id + "/Tab" + std::to_string(i);
        // The centres lie at a quarter and three quarters of the 920 wide strip, at 230 and 690.
        // At a width of 450 the tabs cover 5 to 455 and 465 to 915, which leaves a gap of 10.
        J tab = Button("Tab" + std::to_string(i), At({i == 0 ? 0.25 : 0.75, 0.5}, {0, 0}, {450, 110}, {0.5, 0.5}),
                       "#FFFFFF", tabId, "ui/rounded");
        Add(tab, Localized(Label("Label", Fill(10), "", Style(42)), tabs[i].second, true));
        J f;
        // The data is a list even for a single entry. The string is the key that tells the tabs
        // apart, so it must not be translated or reworded with the label.
        f["Data"] = J::array({tabs[i].first});
        f["textField"] = Ref(tabId + "/Label");
        f["image"] = Ref(tabId);
        AddComponent(tab, "WindowTab", f);
        Add(strip, tab);
    }
    J c;
    c["activeColor"] = Blue;
    c["inactiveColor"] = "#94A3B8";
    AddComponent(strip, "WindowTabsController", c);
    return strip;
}

// A page of a tabbed window that fades in and out.
J Page(const std::string& name, double top, double bottom, const std::string& id) {
    Place p = Fill();
    // The same margin sum as in Column but over the full width, because the rows inside bring
    // their own 920.
    p.size = {0, -(top + bottom)};
    p.pos = {0, (bottom - top) / 2};
    J o = Node(name, p, id);
    AddComponent(o, "CanvasGroup", J::object());
    J f;
    f["ShowType"] = "Alpha";
    f["HideType"] = "Alpha";
    f["ShowTime"] = 0.15;
    f["HideTime"] = 0.15;
    AddComponent(o, "ElementAnimator", f);
    return o;
}

// Previous and next buttons with the counter between them, at the window's foot.
void Stepper(J& parent, const std::string& prevId, const std::string& nextId, const std::string& counterId) {
    // The buttons reach 30 + 120 = 150 above the foot, so pages with a stepper leave 190 free
    // there. The counter's centre at 90 is level with theirs, and its 620 fit between them: 190 to
    // 810 against button edges at 180 and 820.
    Add(parent, TextButton("PrevButton", At({0, 0}, {30, 30}, {150, 120}), "<", prevId));
    Add(parent, TextButton("NextButton", At({1, 0}, {-30, 30}, {150, 120}), ">", nextId));
    Add(parent, Label("Counter", At({0.5, 0}, {0, 90}, {620, 80}, {0.5, 0.5}), "", Style(40, InkText), counterId));
}

// ---------------------------------------------------------------- the upgrade window

// A button with a fixed text translated by key.
J KeyButton(const std::string& name, const Place& p, const std::string& key, const std::string& id, double size) {
    J b = Button(name, p, Blue, id);
    Add(b, Localized(Label("Label", Fill(8), "", Style(size, "#FFFFFF", "MiddleCenter", true)), key, true));
    return b;
}

// The upgrade window's three modes sit under its header; each mode's page starts below them.
constexpr double ModesHeight = 120;
Place BelowModes() {
    Place p = Fill();
    // Takes 120 off the top only: 120 less height and a move down by 60 leave the bottom edge
    // where it was.
    p.size = {0, -ModesHeight};
    p.pos = {0, -ModesHeight / 2};
    return p;
}

J UpgradesWindow() {
    // The window grows by the height of the modes, so each page below them still has the 1640 that
    // the department and cash-desk popups have.
    Shell s = MakeShell("BuildingsUpgradesWindow", 1640 + ModesHeight);

    J modes = Node("Modes", At({0.5, 1}, {0, -150}, {920, 100}, {0.5, 1}), "mode");
    const char* const modeKeys[][2] = {{"ModeDepartments", "departments"}, {"ModeCashes", "cashes"}, {"ModeParking", "parking"}};
    // The anchors are the middles of three equal parts: 1/6, 3/6 and 5/6. The divisor must stay
    // 6.0, as whole-number division would put all three at 0. A part is about 307 wide, so buttons
    // of 296 leave a gap of about 11.
    for (int i = 0; i < 3; ++i)
        Add(modes, KeyButton(modeKeys[i][0], At({(1 + 2 * i) / 6.0, 0.5}, {0, 0}, {296, 100}, {0.5, 0.5}), modeKeys[i][1],
                             std::string("mode/") + modeKeys[i][0], 34));
    Add(s.window, modes);

    // Departments: one at a time with its three lines.
    J departments = Node("Departments", BelowModes(), "departments");
    {
        J field = Node("Field", Fill(), "depField");
        Add(field, Icon("Icon", At({0, 1}, {40, -170}, {130, 130}), "icons/coin"));
        Add(field, Label("Name", At({0, 1}, {190, -190}, {460, 70}), "", Style(44, InkText, "MiddleLeft")));
        Add(field, ParamBarNode("Capacity", At({1, 1}, {-40, -195}, {330, 80}), "depField/Capacity", "capacity", "", 28));
        // The column gets 1640 - 330 - 190 = 1120, and three lines of 200 with two gaps of 16 need
        // 632.
        J lines = Column("Lines", 330, 190, "depLines");
        for (int i = 0; i < 3; ++i) Add(lines, LineNode("UpgradeLine", "Line" + std::to_string(i), "depLine" + std::to_string(i)));
        Add(field, lines);
        J f;
        f["iconImage"] = Ref("depField/Icon");
        f["nameText"] = Ref("depField/Name");
        f["linesContainer"] = Ref("depLines");
        f["capacityBar"] = Ref("depField/Capacity");
        AddComponent(field, "UpgradeFieldWithCapacity", f);
        Add(departments, field);
        // The ids given here are the ones the DepartamentsScroll fields name just below; the
        // stepper itself sets no reference.
        Stepper(departments, "depPrev", "depNext", "depCounter");
        J f2;
        f2["prevBuildingButton"] = Ref("depPrev");
        f2["nextBuildingButton"] = Ref("depNext");
        f2["bottomTitle"] = Ref("depCounter");
        f2["upgradeField"] = Ref("depField");
        AddComponent(departments, "DepartamentsScroll", f2);
    }
    Add(s.window, departments);

    // Cash desks: every desk's line, then the row that hires the next.
    J cashes = Node("Cashes", BelowModes(), "cashes");
    {
        Add(cashes, Label("TopName", At({0, 1}, {40, -200}, {520, 70}, {0, 0.5}), "", Style(42, InkText, "MiddleLeft"), "cashTop"));
        Add(cashes, ParamBarNode("Rate", At({1, 1}, {-40, -200}, {330, 80}, {1, 0.5}), "cashRate", "capacity", "", 28));
        // Holds one line and the hire row, in that order. The component is given the column and
        // the hire row, but no reference to the line, so the line is reachable only through the
        // column.
        J lines = Column("Lines", 270, 40, "cashLines", 12);
        J extra;
        // These paths name parts added further down, so Speed, Queue and Circle with its Number
        // must keep those names.
        extra["capacityBar"] = Ref("cashLine/Speed");
        extra["queueBar"] = Ref("cashLine/Queue");
        extra["circleText"] = Ref("cashLine/Circle/Number");
        J line = LineNode("CashUpgradeLine", "CashLine", "cashLine", extra, 190);
        J circle = Image("Circle", At({0, 1}, {10, -10}, {64, 64}, {0, 1}), "ui/circle", Gold);
        Add(circle, Label("Number", Fill(), "1", Style(36)));
        Add(line, circle);
        // Both bars pass "-" and so have no left text, only an icon and a value. They run from 164
        // to 414 and from 430 to 600.
        Add(line, ParamBarNode("Speed", At({0, 0}, {164, 10}, {250, 52}, {0, 0}), "cashLine/Speed", "-", "icons/rocket", 28));
        // The bars and the circle come after the line's own parts, so index 4 below is still the
        // description.
        Add(line, ParamBarNode("Queue", At({0, 0}, {430, 10}, {170, 52}, {0, 0}), "cashLine/Queue", "-", "icons/cart", 28));
        // The line's description gives way to the two bars.
        line["children"][4]["active"] = false;
        Add(lines, line);
        // The parts of this row carry plain ids and are referenced by them, so unlike the line's
        // parts they keep their ids in the finished file and must be unique in the window.
        J buy = Node("HireRow", At({0.5, 0.5}, {0, 0}, {920, 170}), "hireRow");
        AddImage(buy, "ui/rounded", "#DCFCE7", false);
        Add(buy, Label("Title", At({0, 1}, {30, -20}, {560, 56}, {0, 1}), "", Style(40, InkText, "MiddleLeft"), "hireTitle"));
        Add(buy, Label("Description", At({0, 1}, {30, -80}, {560, 80}, {0, 1}), "", Style(26, Muted, "UpperLeft", false, true), "hireDescr"));
        Add(buy, AutoButton("Buy", At({1, 0.5}, {-24, 0}, {270, 130}, {1, 0.5}), "hireBuy"));
        J bf;
        bf["button"] = Ref("hireBuy");
        bf["title"] = Ref("hireTitle");
        bf["description"] = Ref("hireDescr");
        AddComponent(buy, "CashierBuyRow", bf);
        Add(lines, RowElement(buy, 170));
        Add(cashes, lines);
        J f;
        f["topName"] = Ref("cashTop");
        f["topParamBar"] = Ref("cashRate");
        f["linesContainer"] = Ref("cashLines");
        f["buyField"] = Ref("hireRow");
        AddComponent(cashes, "CashesScroll", f);
    }
    Add(s.window, cashes);

    // The parking: its two lines with the rate of cars and the occupancy.
    J parking = Node("Parking", BelowModes(), "parking");
    {
        J field = Node("Field", Fill(), "parkField");
        Add(field, Icon("Icon", At({0, 1}, {40, -170}, {130, 130}), "icons/coin"));
        Add(field, ParamBarNode("Rate", At({1, 1}, {-40, -170}, {330, 80}), "parkField/Rate", "cars_rate", "", 28));
        Add(field, ParamBarNode("Occupied", At({1, 1}, {-40, -260}, {330, 80}), "parkField/Occupied", "occupied", "", 28));
        Add(field, Label("Name", At({0, 1}, {190, -190}, {300, 70}), "", Style(44, InkText, "MiddleLeft")));
        J lines = Column("Lines", 380, 40, "parkLines");
        for (int i = 0; i < 2; ++i) {
            J extra;
            // Only the second line, index 1, has this set; the first gets false and not a missing
            // field.
            extra["showIncome"] = i == 1;
            Add(lines, LineNode("ParkingUpgradeLine", "Line" + std::to_string(i), "parkLine" + std::to_string(i), extra));
        }
        Add(field, lines);
        J f;
        f["iconImage"] = Ref("parkField/Icon");
        f["nameText"] = Ref("parkField/Name");
        f["linesContainer"] = Ref("parkLines");
        f["capacityBar"] = Ref("parkField/Rate");
        f["occupiedPlacesBar"] = Ref("parkField/Occupied");
        AddComponent(field, "TablesUpgradeField", f);
        Add(parking, field);
        J f2;
        f2["upgradeField"] = Ref("parkField");
        AddComponent(parking, "ParkingScroll", f2);
    }
    Add(s.window, parking);

    J f;
    f["title"] = Ref("title");
    f["departamentsScroll"] = Ref("departments");
    f["cashesScroll"] = Ref("cashes");
    // The field is called othersScroll, but it is given the parking page.
    f["othersScroll"] = Ref("parking");
    // These go by path: "mode" is the strip's id and the rest is the button's node name, so the
    // names in `modeKeys` and these three lines must change together.
    f["departmentsMode"] = Ref("mode/ModeDepartments");
    f["cashesMode"] = Ref("mode/ModeCashes");
    f["parkingMode"] = Ref("mode/ModeParking");
    return Finish(s, "BuildingsUpgradesWindow", f);
}

// ---------------------------------------------------------------- the department popup

J ProductCard(const std::string& name, const std::string& id) {
    J card = Node(name, At({0.5, 0.5}, {0, 0}, {700, 300}), id);
    AddImage(card, "ui/rounded", Card, true);
    Add(card, Icon("Icon", At({0, 0.5}, {30, 20}, {170, 170}, {0, 0.5}), "icons/coin"));
    // Has the same place and size as the icon and is added after it, so it covers the icon when it
    // is switched on.
    Add(card, Image("Hidden", At({0, 0.5}, {30, 20}, {170, 170}, {0, 0.5}), "ui/circle", "#94A3B8CC"));
    Add(card, Label("Name", At({0, 1}, {230, -24}, {440, 60}, {0, 1}), "", Style(42, InkText, "MiddleLeft")));
    Add(card, Label("Description", At({0, 1}, {230, -90}, {440, 80}, {0, 1}), "", Style(26, Muted, "UpperLeft", false, true)));
    Add(card, Label("Level", At({0, 0}, {230, 100}, {200, 44}, {0, 0.5}), "", Style(32, Muted, "MiddleLeft")));
    Add(card, PriceNode("Multiplier", At({1, 0}, {-30, 100}, {200, 50}, {1, 0.5}), id + "/Multiplier", 34, Gold));
    J bar = Image("Progress", At({0.5, 0}, {40, 40}, {420, 28}, {0.5, 0.5}), "ui/pill", "#E2E8F0");
    J fill = Image("Fill", Fill(), "ui/pill", Green);
    // The reference for progress goes to this inner image and not to the grey track. As a
    // horizontally filled image it shows a part of its width while its rectangle stays as wide as
    // the track.
    fill["components"][1]["fields"]["type"] = "Filled";
    fill["components"][1]["fields"]["fillMethod"] = "Horizontal";
    Add(bar, fill);
    Add(card, bar);
    Add(card, Label("NextLevel", At({1, 0}, {-30, 40}, {170, 44}, {1, 0.5}), "", Style(30, Muted, "MiddleRight")));
    // Done, Future and Current share one spot in the corner, so only one of them can be readable
    // at a time. Each has its own field in the component for that.
    Add(card, Localized(Label("Done", At({0, 1}, {30, -20}, {170, 40}, {0, 1}), "", Style(28, "#16A34A")), "product_done", true));
    Add(card, Localized(Label("Future", At({0, 1}, {30, -20}, {170, 40}, {0, 1}), "", Style(28, Muted)), "product_future", true));
    Add(card, Localized(Label("Current", At({0, 1}, {30, -20}, {170, 40}, {0, 1}), "", Style(28, Blue)), "product_current", true));
    J f;
    f["icon"] = Ref(id + "/Icon");
    f["level"] = Ref(id + "/Level");
    f["nameField"] = Ref(id + "/Name");
    f["description"] = Ref(id + "/Description");
    f["incomeMultiplier"] = Ref(id + "/Multiplier");
    f["progressBar"] = Ref(id + "/Progress/Fill");
    f["nextProductLevel"] = Ref(id + "/NextLevel");
    f["hiddenIcon"] = Ref(id + "/Hidden");
    f["doneField"] = Ref(id + "/Done");
    f["futureField"] = Ref(id + "/Future");
    f["currentField"] = Ref(id + "/Current");
    AddComponent(card, "DepartmentProductField", f);
    return card;
}

J DepartmentPopup() {
    Shell s = MakeShell("DepartmentsUpgradesPopup", 1640, 41);
    Add(s.window, Tabs("tabs", 160, "service", "tab_service", "workers", "tab_workers"));
    // An empty left key means the code writes the text here. The bar's centre is at 320, so it
    // covers 280 to 360: below the tabs, which end at 270, and above the pages, which start at
    // 380.
    Add(s.window, ParamBarNode("Income", At({0.5, 1}, {0, -320}, {920, 80}, {0.5, 0.5}), "income", "", "icons/coin", 28));

    J service = Page("Service", 380, 190, "service");
    J products = Node("Products", At({0.5, 1}, {0, -180}, {920, 320}, {0.5, 0.5}), "products");
    AddComponent(products, "RectMask2D", J::object());
    AddImage(products, "", "#00000000", true);
    // All three cards start at the same place in the middle, and the mask cuts off whatever leaves
    // the 920 wide list. The component tells them apart by these references, not by their order.
    Add(products, ProductCard("Current", "card0"));
    Add(products, ProductCard("Prev", "card1"));
    Add(products, ProductCard("Next", "card2"));
    J pf;
    pf["current"] = Ref("card0");
    pf["prev"] = Ref("card1");
    pf["next"] = Ref("card2");
    pf["moveSpeed"] = 2000;
    pf["swipeSensitive"] = 900;
    AddComponent(products, "DepartmentProductsList", pf);
    Add(service, products);
    J extra;
    extra["productPrice"] = Ref("serviceLine/Income");
    extra["capacity"] = Ref("serviceLine/Capacity");
    J line = LineNode("DepartmentUpgradeLine", "ServiceLine", "serviceLine", extra, RowUnderLine);
    // Overwrites the position LineNode gave, on component 0, the rectangle. The line is then 60
    // below the page's middle.
    line["components"][0]["fields"]["anchoredPosition"] = J::array({0, -60});
    // The figures take the lowest 54 of the line, 10 margin and 44 height, which is what the
    // taller line makes room for. Income ends at 334 and Capacity starts at 340.
    Add(line, PriceNode("Income", At({0, 0}, {164, 10}, {170, 44}, {0, 0}), "serviceLine/Income", 28, Gold));
    Add(line, Label("Capacity", At({0, 0}, {340, 10}, {280, 44}, {0, 0}), "", Style(22, Muted, "MiddleLeft")));
    line["children"][4]["components"][0]["fields"]["sizeDelta"] = J::array({450, 70});
    // Component 1 of the description is its text; 24 is a little smaller than the 26 from
    // LineNode.
    line["children"][4]["components"][1]["fields"]["fontSize"] = 24;
    Add(service, line);
    Add(s.window, service);

    J workers = Page("Workers", 380, 190, "workers");
    J list = Node("WorkersList", At({0.5, 1}, {0, -120}, {920, 200}, {0.5, 0.5}), "workersList");
    AddImage(list, "ui/rounded", Card, false);
    J icons = Node("Icons", Fill(20), "workerIcons");
    AddLayoutGroup(icons, "HorizontalLayoutGroup", 10, "MiddleLeft");
    J worker = Node("Worker", At({0.5, 0.5}, {0, 0}, {110, 110}), "worker");
    Add(worker, Icon("Icon", Fill(), "icons/worker"));
    J wf;
    wf["icon"] = Ref("worker/Icon");
    AddComponent(worker, "WorkerIcon", wf);
    Add(icons, worker);
    // The hire button stands in the same horizontal group as the worker icon and after it, so it
    // follows the icons in the row. It has to stay inside this container to move with them.
    Add(icons, AutoButton("Hire", At({0.5, 0.5}, {0, 0}, {240, 120}), "hireWorker"));
    Add(list, icons);
    J wl;
    wl["buyNextWorker"] = Ref("hireWorker");
    wl["iconsContainer"] = Ref("workerIcons");
    AddComponent(list, "DepartmentWorkersList", wl);
    Add(workers, list);
    J speed = LineNode("UpgradeLine", "SpeedLine", "speedLine");
    // Right under the staff row: a line lower down left a gap that read as a missing part.
    speed["components"][0]["fields"]["anchorMin"] = J::array({0.5, 1});
    speed["components"][0]["fields"]["anchorMax"] = J::array({0.5, 1});
    // Measured from the page's top after the anchors were changed. The staff row ends at 120 + 100
    // = 220 and this line, 200 high, starts at 340 - 100 = 240, so 20 remain between them.
    speed["components"][0]["fields"]["anchoredPosition"] = J::array({0, -340});
    Add(workers, speed);
    J dw;
    dw["workersList"] = Ref("workersList");
    dw["upgradeLine"] = Ref("speedLine");
    AddComponent(workers, "DepartmentWorkers", dw);
    Add(s.window, workers);

    // The buy button and the request text belong to the window and not to a page, so they do not
    // fade with the tabs.
    Add(s.window, AutoButton("BuyButton", At({0.5, 0}, {0, 260}, {420, 140}), "buyDepartment"));
    Add(s.window, Label("BuyRequest", At({0.5, 0}, {0, 280}, {900, 110}), "", Style(36, Red, "MiddleCenter", true, true), "buyRequest"));
    Stepper(s.window, "prev", "next", "counter");

    J f;
    f["tabsController"] = Ref("tabs");
    f["serviceField"] = Ref("service");
    f["workersField"] = Ref("workers");
    f["buildingBuyButton"] = Ref("buyDepartment");
    f["buildingBuyRequest"] = Ref("buyRequest");
    f["incomeBar"] = Ref("income");
    f["topTitle"] = Ref("title");
    f["prevBuildingButton"] = Ref("prev");
    f["nextBuildingButton"] = Ref("next");
    f["bottomTitle"] = Ref("counter");
    f["upgradeLine"] = Ref("serviceLine");
    f["productsList"] = Ref("products");
    // The workers page is named twice: here for its DepartmentWorkers component and above as the
    // page the tab shows. Both sit on the same node.
    f["departmentWorkers"] = Ref("workers");
    return Finish(s, "DepartmentsUpgradesPopup", f);
}

// ---------------------------------------------------------------- the cash-desk popup

J CashPopup() {
    Shell s = MakeShell("CashesUpgradesPopup", 1640, 41);
    Add(s.window, Localized(Label("NoCashiers", At({0.5, 1}, {0, -220}, {900, 100}), "", Style(36, Red, "MiddleCenter", true, true), "warning"), "no_cashiers_warning"));
    J column = Column("Fields", 300, 40, "fields", 14);
    J field = Node("Cashier", At({0.5, 0.5}, {0, 0}, {920, 180}), "cashier");
    AddImage(field, "ui/rounded", Card, false);
    Add(field, Icon("Icon", At({0, 0.5}, {24, 0}, {130, 130}, {0, 0.5}), "icons/coin"));
    Add(field, Image("Hidden", At({0, 0.5}, {24, 0}, {130, 130}, {0, 0.5}), "ui/circle", "#94A3B8CC"));
    // The text sits inside a field node of its own, and the component gets both: the label to
    // write to and the node around it.
    J levelField = Node("LevelField", At({0, 1}, {180, -24}, {380, 56}, {0, 1}), "cashier/LevelField");
    Add(levelField, Label("Text", Fill(), "", Style(40, InkText, "MiddleLeft")));
    Add(field, levelField);
    J speedField = Node("SpeedField", At({0, 0}, {180, 24}, {380, 56}, {0, 0}), "cashier/SpeedField");
    Add(speedField, Label("Text", Fill(), "", Style(30, Muted, "MiddleLeft")));
    Add(field, speedField);
    J button = AutoButton("Button", At({1, 0.5}, {-24, 0}, {300, 140}, {1, 0.5}), "cashier/Button");
    // The price sits below the word on the button.
    button["children"][0]["components"][0]["fields"] = Rect(At({0.5, 0}, {0, 10}, {290, 60}, {0.5, 0}));
    // Child 0 is the price and its child 1 the amount, so this lowers the amount's font from 40 to
    // 30 and leaves the icon as it was. The price takes 10 to 70 from the foot and the word 10 to
    // 66 from the top, which just fits into 140.
    button["children"][0]["children"][1]["components"][1]["fields"]["fontSize"] = 30;
    Add(button, Label("Word", At({0.5, 1}, {0, -10}, {280, 56}, {0.5, 1}), "", Style(34)));
    Add(field, button);
    J cf;
    cf["icon"] = Ref("cashier/Icon");
    cf["hideImage"] = Ref("cashier/Hidden");
    cf["levelText"] = Ref("cashier/LevelField/Text");
    cf["levelField"] = Ref("cashier/LevelField");
    cf["speedText"] = Ref("cashier/SpeedField/Text");
    cf["speedField"] = Ref("cashier/SpeedField");
    cf["button"] = Ref("cashier/Button");
    cf["buttonText"] = Ref("cashier/Button/Word");
    AddComponent(field, "CashierField", cf);
    Add(column, RowElement(field, 180));
    Add(s.window, column);
    J f;
    f["title"] = Ref("title");
    f["noCashiersWarning"] = Ref("warning");
    f["fieldsContainer"] = Ref("fields");
    return Finish(s, "CashesUpgradesPopup", f);
}

// ---------------------------------------------------------------- the parking popup

J ParkingPopup() {
    Shell s = MakeShell("ParkingUpgradesPopup", 1000, 41, "parking");
    Add(s.window, Tabs("tabs", 160, "parking", "tab_parking", "advert", "tab_advert"));
    // Both pages have the same margins, so they lie exactly over each other and take turns: 1000 -
    // 300 - 40 leaves 660 for each.
    J parking = Page("ParkingPage", 300, 40, "parkingPage");
    J pextra;
    pextra["infoText"] = Ref("parkingLine/Info");
    pextra["showIncome"] = false;
    J pline = LineNode("ParkingUpgradeLine", "ParkingLine", "parkingLine", pextra, RowUnderLine);
    // The line is moved 160 up from the page's middle. It is 270 high, so it covers 25 to 295
    // above the middle, inside the page's upper half of 330.
    pline["components"][0]["fields"]["anchoredPosition"] = J::array({0, 160});
    Add(pline, Label("Info", At({0, 0}, {164, 8}, {440, 44}, {0, 0}), "", Style(28, Blue, "MiddleLeft")));
    Add(parking, pline);
    Add(s.window, parking);
    J advert = Page("AdvertPage", 300, 40, "advertPage");
    J title = Node("Billboard", At({0.5, 0.5}, {0, 220}, {920, 200}), "billboard");
    AddImage(title, "ui/rounded", Card, false);
    Add(title, Icon("Icon", At({0, 0.5}, {24, 0}, {140, 140}, {0, 0.5}), "icons/coin"));
    Add(title, Label("Name", At({0, 1}, {190, -20}, {500, 60}, {0, 1}), "", Style(42, InkText, "MiddleLeft")));
    Add(title, Label("Description", At({0, 1}, {190, -86}, {500, 90}, {0, 1}), "", Style(28, Muted, "UpperLeft", false, true)));
    Add(title, Label("Level", At({1, 0.5}, {-30, 0}, {180, 50}, {1, 0.5}), "", Style(36, Muted, "MiddleRight")));
    J tf;
    tf["icon"] = Ref("billboard/Icon");
    tf["level"] = Ref("billboard/Level");
    tf["levelAdd"] = 0;
    tf["nameField"] = Ref("billboard/Name");
    tf["description"] = Ref("billboard/Description");
    AddComponent(title, "BaseTitle", tf);
    Add(advert, title);
    J aextra;
    aextra["infoText"] = Ref("advertLine/Info");
    aextra["showIncome"] = true;
    J aline = LineNode("ParkingUpgradeLine", "AdvertLine", "advertLine", aextra, RowUnderLine);
    // The billboard card covers 120 to 320 above the page's middle; the line reaches from 95 above
    // to 175 below it, which leaves a gap of 25. Changing either height means working out both
    // offsets again.
    aline["components"][0]["fields"]["anchoredPosition"] = J::array({0, -40});
    Add(aline, Label("Info", At({0, 0}, {164, 8}, {440, 44}, {0, 0}), "", Style(28, Blue, "MiddleLeft")));
    Add(advert, aline);
    Add(s.window, advert);
    J f;
    f["tabsController"] = Ref("tabs");
    f["parkingField"] = Ref("parkingPage");
    f["advertField"] = Ref("advertPage");
    f["parkingUpgradeLine"] = Ref("parkingLine");
    f["advertUpgradeLine"] = Ref("advertLine");
    f["advertTitle"] = Ref("billboard");
    return Finish(s, "ParkingUpgradesPopup", f);
}

// ---------------------------------------------------------------- the building list

J BuildingList() {
    // The rows, and under them the way to the upgrade window.
    Shell s = MakeShell("BuildingsBuyWindow", 1840);
    // The lower 170 keep the rows clear of the upgrade button, which ends at 30 + 120 = 150. The
    // 1500 in between hold eight rows: 8 × 170 + 7 × 12 = 1444.
    J column = Column("Fields", 170, 170, "fields", 12);
    J row = Node("Department", At({0.5, 0.5}, {0, 0}, {920, 170}), "row");
    AddImage(row, "ui/rounded", Card, false);
    Add(row, Icon("Icon", At({0, 0.5}, {24, 0}, {120, 120}, {0, 0.5}), "icons/coin"));
    Add(row, Label("Name", At({0, 1}, {170, -18}, {440, 56}, {0, 1}), "", Style(40, InkText, "MiddleLeft")));
    Add(row, Label("Description", At({0, 1}, {170, -78}, {440, 80}, {0, 1}), "", Style(26, Muted, "UpperLeft", false, true)));
    Add(row, AutoButton("Buy", At({1, 0.5}, {-24, 0}, {270, 120}, {1, 0.5}), "row/Buy"));
    // Takes the exact place of the buy button, so the two are meant to be shown in turn and must
    // be moved together.
    J bought = Node("Bought", At({1, 0.5}, {-24, 0}, {270, 120}, {1, 0.5}), "row/Bought");
    AddImage(bought, "ui/pill", "#DCFCE7", false);
    Add(bought, Localized(Label("Label", Fill(6), "", Style(38, "#16A34A")), "bought", true));
    Add(row, bought);
    J colors;
    // Groups and colours are matched by position: the first colour of a set goes to the row's
    // background, the second to the name. A new group needs a colour in every set. The "default"
    // set repeats the colours the row is built with.
    colors["graphicsGroups"] = J::array({J{{"Graphics", J::array({Ref("row")})}}, J{{"Graphics", J::array({Ref("row/Name")})}}});
    colors["sets"] = J::array({J{{"Key", "default"}, {"Colors", J::array({Card, InkText})}},
                               J{{"Key", "locked"}, {"Colors", J::array({"#E2E8F0", "#94A3B8"})}}});
    AddComponent(row, "ColorSetter", colors);
    J f;
    f["button"] = Ref("row/Buy");
    f["boughtFlag"] = Ref("row/Bought");
    f["nameText"] = Ref("row/Name");
    f["descriptionText"] = Ref("row/Description");
    f["icon"] = Ref("row/Icon");
    f["colorSetter"] = Ref("row");
    AddComponent(row, "BuildingsBuyField", f);
    Add(column, RowElement(row, 170));
    Add(s.window, column);
    J w;
    w["title"] = Ref("title");
    w["fieldsContainer"] = Ref("fields");
    // The button stands at the window's foot outside the column, so the layout of the rows does
    // not move it.
    Add(s.window, KeyButton("UpgradesButton", At({0.5, 0}, {0, 30}, {560, 120}, {0.5, 0}), "upgrades", "upgrades", 44));
    w["upgradesButton"] = Ref("upgrades");
    return Finish(s, "BuildingsBuyWindow", w);
}

// ---------------------------------------------------------------- the new-world window

J NewWorld() {
    Shell s = MakeShell("NewWorldWindow", 1300, 40, "new_world");
    Add(s.window, Icon("Icon", At({0.5, 1}, {0, -200}, {260, 260}, {0.5, 1}), "icons/coin", "icon"));
    Add(s.window, Label("Name", At({0.5, 1}, {0, -500}, {900, 80}, {0.5, 0.5}), "", Style(56, InkText), "name"));
    Add(s.window, Label("Description", At({0.5, 1}, {0, -590}, {860, 90}, {0.5, 0.5}), "", Style(34, Muted, "MiddleCenter", false, true), "descr"));
    // Here the left text has a key, so it is translated and the code only supplies the value. No
    // icon is given, so the amount fills its whole half.
    Add(s.window, ParamBarNode("Multiplier", At({0.5, 1}, {0, -700}, {600, 80}, {0.5, 0.5}), "multiplier", "income_multiplier"));
    Add(s.window, PriceNode("Price", At({0.5, 1}, {0, -800}, {500, 80}, {0.5, 0.5}), "price", 50, Gold));
    // The buy button, the bought mark and the "you are here" mark share one place and size. Each
    // has its own field in the component, which can so show the one that fits the world on
    // display.
    Add(s.window, AutoButton("BuyButton", At({0.5, 0}, {0, 200}, {480, 150}, {0.5, 0}), "buy"));
    J bought = Node("Bought", At({0.5, 0}, {0, 200}, {480, 150}, {0.5, 0}), "bought");
    AddImage(bought, "ui/pill", "#DCFCE7", false);
    Add(bought, Localized(Label("Label", Fill(6), "", Style(44, "#16A34A")), "bought", true));
    Add(s.window, bought);
    J here = Node("YouAreHere", At({0.5, 0}, {0, 200}, {480, 150}, {0.5, 0}), "here");
    AddImage(here, "ui/pill", "#DBEAFE", false);
    Add(here, Localized(Label("Label", Fill(6), "", Style(44, Blue)), "you_are_here", true));
    Add(s.window, here);
    // The stepper reaches 150 above the foot and the marks start at 200, so they do not touch.
    Stepper(s.window, "prev", "next", "number");
    J f;
    f["icon"] = Ref("icon");
    f["worldName"] = Ref("name");
    f["worldDescription"] = Ref("descr");
    f["incomeMultiplier"] = Ref("multiplier");
    f["worldPrice"] = Ref("price");
    f["buyButton"] = Ref("buy");
    f["boughtWorld"] = Ref("bought");
    f["urhereField"] = Ref("here");
    f["prevWorld"] = Ref("prev");
    f["nextWorld"] = Ref("next");
    f["worldNumber"] = Ref("number");
    return Finish(s, "NewWorldWindow", f);
}

}  // namespace

Tools::Files Build() {
    Tools::Files files;
    // The file name repeats the name given to MakeShell and Finish in each function; a window that
    // is renamed has to change in all three places.
    files["Game/BuildingsUpgradesWindow.json"] = FileText(UpgradesWindow());
    files["Game/DepartmentsUpgradesPopup.json"] = FileText(DepartmentPopup());
    files["Game/CashesUpgradesPopup.json"] = FileText(CashPopup());
    files["Game/ParkingUpgradesPopup.json"] = FileText(ParkingPopup());
    files["Game/BuildingsBuyWindow.json"] = FileText(BuildingList());
    files["Game/NewWorldWindow.json"] = FileText(NewWorld());
    return files;
}

}  // namespace WindowPrefabs

// Build needs no input and reports no failure of its own, so it is wrapped with FromCode and not
// written as a generator function that returns a result.
CARTS_GENERATOR(window_prefabs, "the upgrade window, the building popups, the building list and the new-world window (Game/)", Tools::FromCode(WindowPrefabs::Build));
