// The screens that bring the player back: the quest panel and the booster offers under the HUD, the quest reward, booster, VIP offer, money-box and talent-shop popups, and the advert break card.
#include <string>

#include "Generator.h"
#include "ui_json.h"

namespace ProgressionPrefabs {

using namespace UiJson;

namespace {

// Builds seven UI screens as JSON trees and returns each one as the text of a file. Parts that a
// component needs are given an id, and the component's fields point at them with Ref, so an id and
// its Ref must be spelled the same. The popups share a frame: PopupRoot makes the root and a loose
// card, the builder fills the card, and FinishPopup puts it into the root as the last step. The
// advert card and the HUD build their own roots. JSON nodes are values, so a node is finished
// before it is added to its parent.
constexpr const char* Ink = "#1F2937F2";
constexpr const char* Card = "#FFF8E7";
constexpr const char* Gold = "#F59E0B";
constexpr const char* Dark = "#334155";

// A button with a localized caption.
J CaptionButton(const std::string& name, const Place& p, const std::string& color, const std::string& key,
                const std::string& id, const std::string& captionId = "") {
    J b = Button(name, p, color, id);
    Add(b, Localized(Label("Caption", Fill(10), "", Style(52)), key));
    // The caption was added last, so back() finds it whatever children Button made before. The id
    // lets a component refer to the text.
    if (!captionId.empty()) b["children"].back()["id"] = captionId;
    return b;
}

// An icon and an amount side by side, centred.
J PriceFieldNode(const std::string& name, const Place& p, const std::string& id, double size) {
    // The id also names the two parts: "coins" gives "coinsIcon" and "coinsValue", so these must
    // not be used elsewhere in the tree.
    J o = Node(name, p, id);
    // The value starts 16 after the icon and takes the remaining width. A node 560 wide with size
    // 110 puts it at 126 with a width of 434, so p must be wider than size + 16.
    Add(o, Icon("Icon", At({0, 0.5}, {0, 0}, {size, size}, {0, 0.5}), "icons/coin", id + "Icon"));
    // A line of text stands a little taller than its letters.
    Add(o, Label("Value", At({0, 0.5}, {size + 16, 0}, {p.size.x - size - 16, size * 1.15}, {0, 0.5}), "0",
                 Style(size * 0.8, Dark, "MiddleLeft"), id + "Value"));
    AddComponent(o, "PriceField", J{{"icon", Ref(id + "Icon")}, {"value", Ref(id + "Value")}});
    return o;
}

// A popup: a canvas, a dimmed background, a card in the middle that fades with the popup.
J PopupRoot(const std::string& name, int order, double height, J& card, double width = 900) {
    // FinishPopup names this object by the id "root" as the popup's CanvasGroup, so the id and the
    // component belong together.
    J root = CanvasRoot(name, order, "root");
    AddComponent(root, "CanvasGroup", J::object());
    Add(root, Image("Dim", Fill(), "", "#0F172A99", true));
    // Handed back through the reference and not yet part of the root: the caller fills it first.
    // What the argument held before is overwritten.
    card = Node("Card", At({0.5, 0.5}, {0, 0}, {width, height}), "card");
    Add(card, Shadow());
    Add(card, Panel("Body", Fill(), Card));
    return root;
}

// Completes what PopupRoot began. The card goes in after the dim, so it draws above it. It is
// taken by value: parts added to the caller's card afterwards would not reach the popup.
void FinishPopup(J& root, J card, const std::string& component, J fields) {
    Add(root, std::move(card));
    AddComponent(root, "BasePopup", J{{"mainWindowCanvasGroup", Ref("root")}, {"showTime", 0.25}, {"hideTime", 0.2}});
    AddComponent(root, component, std::move(fields));
}

// Stays outside the popup frame: the backdrop's colour has no alpha part, so it covers the game
// completely, and there is no BasePopup to fade it. The card's parts hang from its top edge. The
// countdown starts 760 down and is 120 high, so it ends 20 above the bottom of the 900 high card.
J AdvertBreakCard() {
    J root = CanvasRoot("AdvertBreakCard", 100, "root");
    Add(root, Image("Backdrop", Fill(), "", "#0B1220", true));
    J card = Node("Card", At({0.5, 0.5}, {0, 80}, {900, 900}));
    Add(card, Icon("Screen", At({0.5, 1}, {0, -40}, {320, 320}, {0.5, 1}), "icons/ad"));
    Add(card, Localized(Label("Title", At({0.5, 1}, {0, -396}, {860, 100}, {0.5, 1}), "", Style(72)), "advert_break"));
    Add(card, Localized(Label("Descr", At({0.5, 1}, {0, -500}, {820, 120}, {0.5, 1}), "", Style(44, "#CBD5E1", "MiddleCenter", true, true)),
                        "advert_break_descr"));
    J bar = Node("Bar", At({0.5, 1}, {0, -680}, {760, 44}, {0.5, 1}));
    Add(bar, Panel("Track", Fill(), "#334155", "", false, "ui/pill"));
    J fill = Image("Fill", Fill(), "", Gold, false, "timeBar");
    // back() finds the right fields because the Image component is the last one on the object. The
    // change comes before Add, since the bar receives a copy.
    fill["components"].back()["fields"]["type"] = "Filled";
    fill["components"].back()["fields"]["fillMethod"] = "Horizontal";
    fill["components"].back()["fields"]["fillAmount"] = 0;
    Add(bar, fill);
    Add(card, bar);
    Add(card, Label("Countdown", At({0.5, 1}, {0, -760}, {400, 120}, {0.5, 1}), "5 s", Style(84, Gold), "countdown"));
    Add(root, card);
    // Added to the root and not to the card, so it sits in the corner of the screen.
    Add(root, CaptionButton("CloseButton", At({1, 1}, {-40, -60}, {300, 130}, {1, 1}), "#475569", "close", "close"));
    AddComponent(root, "AdvertBreakCard", J{{"countdown", Ref("countdown")}, {"timeBar", Ref("timeBar")}, {"closeButton", Ref("close")}});
    return root;
}

// The upper parts hang from the top of the 1100 high card and the two buttons stand on its bottom.
// The time bar ends 690 down; the ad button's top edge is 360 above the bottom, which is 740 down.
// A taller part or a lower card eats into those 50 units.
J MoneyBox() {
    J card;
    J root = PopupRoot("MoneyBox", 60, 1100, card);
    Add(card, Icon("Piggy", At({0.5, 1}, {0, 110}, {260, 260}, {0.5, 1}), "icons/moneybag"));
    Add(card, Localized(Label("Title", At({0.5, 1}, {0, -166}, {820, 100}, {0.5, 1}), "", Style(72, Dark)), "money_box"));
    Add(card, Localized(Label("Descr", At({0.5, 1}, {0, -270}, {820, 120}, {0.5, 1}), "", Style(44, "#64748B", "MiddleCenter", true, true)),
                        "money_box_descr"));
    Add(card, PriceFieldNode("Coins", At({0.5, 1}, {-150, -420}, {560, 120}, {0.5, 1}), "coins", 110));
    Add(card, Localized(Label("TimeTitle", At({0, 1}, {70, -550}, {420, 60}, {0, 1}), "", Style(40, "#64748B", "MiddleLeft")),
                        "money_box_time"));
    // The number at the bar's right end is the box's capacity in minutes.
    Add(card, Localized(Label("MaxTitle", At({1, 1}, {-70, -550}, {320, 60}, {1, 1}), "", Style(40, "#64748B", "MiddleRight")),
                        "money_box_capacity"));
    J bar = Node("TimeBar", At({0.5, 1}, {0, -620}, {760, 70}, {0.5, 1}));
    Add(bar, Panel("Track", Fill(), "#E2E8F0", "", false, "ui/pill"));
    J fill = Image("Fill", Fill(), "", Green, false, "timeFill");
    fill["components"].back()["fields"]["type"] = "Filled";
    fill["components"].back()["fields"]["fillMethod"] = "Horizontal";
    Add(bar, fill);
    Add(bar, Label("Remain", At({0, 0.5}, {24, 0}, {360, 60}, {0, 0.5}), "0 min", Style(40, Dark, "MiddleLeft"), "timeRemain"));
    Add(bar, Label("Max", At({1, 0.5}, {-24, 0}, {200, 60}, {1, 0.5}), "120", Style(40, Dark, "MiddleRight"), "maxTime"));
    Add(card, bar);
    J ad = CaptionButton("AdButton", At({0.5, 0}, {0, 220}, {640, 140}, {0.5, 0}), Blue, "money_box_x2", "adButton");
    Add(ad, Icon("AdIcon", At({0, 0.5}, {24, 0}, {90, 90}, {0, 0.5}), "icons/ad"));
    Add(card, ad);
    Add(card, CaptionButton("CloseButton", At({0.5, 0}, {0, 60}, {640, 130}, {0.5, 0}), Green, "collect", "close"));
    // maxTimeBar receives the Max label, not a bar; timeFillBar is the filled image. coinsField
    // refers to the whole price node, whose PriceField knows its icon and value.
    FinishPopup(root, card, "MoneyBox",
                J{{"adButton", Ref("adButton")}, {"coinsField", Ref("coins")}, {"timeRemain", Ref("timeRemain")},
                  {"maxTimeBar", Ref("maxTime")}, {"timeFillBar", Ref("timeFill")}, {"closeButton", Ref("close")}});
    return root;
}

// The description has an id and no localization key, so its words have to come through the
// component, while the title and button have keys. Collect is the one button; there is no close
// button to refer to.
J QuestRewardPopup() {
    J card;
    J root = PopupRoot("QuestRewardPopup", 60, 860, card);
    Add(card, Icon("TopIcon", At({0.5, 1}, {0, 120}, {260, 260}, {0.5, 1}), "icons/coin", "topIcon"));
    Add(card, Localized(Label("Title", At({0.5, 1}, {0, -166}, {820, 100}, {0.5, 1}), "", Style(68, Dark)), "quest_reward"));
    Add(card, Label("Descr", At({0.5, 1}, {0, -276}, {820, 140}, {0.5, 1}), "", Style(48, "#475569", "MiddleCenter", true, true), "descr"));
    Add(card, PriceFieldNode("Reward", At({0.5, 1}, {-130, -450}, {520, 120}, {0.5, 1}), "reward", 110));
    Add(card, CaptionButton("CollectButton", At({0.5, 0}, {0, 70}, {640, 140}, {0.5, 0}), Green, "collect", "collect"));
    FinishPopup(root, card, "QuestRewardPopup",
                J{{"description", Ref("descr")}, {"priceField", Ref("reward")}, {"topIcon", Ref("topIcon")},
                  {"collectButton", Ref("collect")}});
    return root;
}

// The reward line keeps clear of the watch button below it.
J BoosterPopup() {
    J card;
    J root = PopupRoot("BoosterPopup", 60, 940, card);
    Add(card, Icon("TopIcon", At({0.5, 1}, {0, 120}, {240, 240}, {0.5, 1}), "icons/ad"));
    Add(card, Label("Title", At({0.5, 1}, {0, -150}, {820, 100}, {0.5, 1}), "", Style(68, Dark), "title"));
    Add(card, Label("Message", At({0.5, 1}, {0, -260}, {820, 180}, {0.5, 1}), "", Style(44, "#475569", "MiddleCenter", true, true), "message"));
    // Spans 470 to 560 below the card's top. The accept button's top edge is 340 above the bottom
    // of the 940 high card, which is 600 down, so 40 units stay free.
    Add(card, Label("Reward", At({0.5, 1}, {0, -470}, {860, 90}, {0.5, 1}), "", Style(48, Gold), "reward"));
    J accept = Button("AcceptButton", At({0.5, 0}, {0, 200}, {640, 140}, {0.5, 0}), Blue, "accept");
    Add(accept, Icon("AdIcon", At({0, 0.5}, {24, 0}, {90, 90}, {0, 0.5}), "icons/ad"));
    // Has both a key and an id: the key gives the starting text, the id lets the component refer
    // to it.
    Add(accept, Localized(Label("Caption", Fill(10), "", Style(52), "acceptText"), "watch"));
    Add(card, accept);
    Add(card, CaptionButton("CloseButton", At({0.5, 0}, {0, 50}, {640, 120}, {0.5, 0}), "#94A3B8", "close", "close"));
    FinishPopup(root, card, "BoosterPopup",
                J{{"title", Ref("title")}, {"message", Ref("message")}, {"rewardText", Ref("reward")},
                  {"acceptText", Ref("acceptText")}, {"acceptButton", Ref("accept")}, {"closeButton", Ref("close")}});
    return root;
}

// Follows BoosterPopup, but the top icon has an id so the component can reach it, and the reward
// is a price node. The card is 40 higher to fit that: the price ends 600 down and the accept
// button begins at 640.
J DeliveryBoyPopup() {
    J card;
    J root = PopupRoot("DeliveryBoyPopup", 60, 980, card);
    Add(card, Icon("Icon", At({0.5, 1}, {0, 130}, {260, 260}, {0.5, 1}), "icons/star", "icon"));
    Add(card, Label("Title", At({0.5, 1}, {0, -156}, {820, 100}, {0.5, 1}), "", Style(68, Dark), "title"));
    Add(card, Label("Message", At({0.5, 1}, {0, -270}, {820, 180}, {0.5, 1}), "", Style(44, "#475569", "MiddleCenter", true, true), "message"));
    Add(card, PriceFieldNode("Reward", At({0.5, 1}, {-130, -480}, {520, 120}, {0.5, 1}), "reward", 110));
    J accept = Button("AcceptButton", At({0.5, 0}, {0, 200}, {640, 140}, {0.5, 0}), Blue, "accept");
    Add(accept, Icon("AdIcon", At({0, 0.5}, {24, 0}, {90, 90}, {0, 0.5}), "icons/ad"));
    // Without a key, unlike in BoosterPopup, so the caption stays empty until it is set through
    // acceptText.
    Add(accept, Label("Caption", Fill(10), "", Style(52), "acceptText"));
    Add(card, accept);
    Add(card, CaptionButton("CloseButton", At({0.5, 0}, {0, 50}, {640, 120}, {0.5, 0}), "#94A3B8", "close", "close"));
    FinishPopup(root, card, "DeliveryBoyPopup",
                J{{"icon", Ref("icon")}, {"title", Ref("title")}, {"message", Ref("message")},
                  {"rewardMoney", Ref("reward")}, {"acceptText", Ref("acceptText")}, {"acceptButton", Ref("accept")},
                  {"closeButton", Ref("close")}});
    return root;
}

// Three columns in 940 units: icon and level at the left, texts and bar from 210 to 650, the buy
// button from 676 to 916. The ids are fixed, so a second row built here in the same tree would
// repeat them.
J TalentRow() {
    J row = Node("Row", At({0.5, 1}, {0, 0}, {940, 250}, {0.5, 1}), "row");
    AddComponent(row, "LayoutElement", J{{"preferredHeight", 250}});
    Add(row, Panel("Body", Fill(), "#FFFFFF", "", false));
    Add(row, Icon("Icon", At({0, 0.5}, {30, 10}, {150, 150}, {0, 0.5}), "icons/moneybag", "rowIcon"));
    Add(row, Label("Level", At({0, 0}, {30, 18}, {150, 50}, {0, 0}), "Lvl 0", Style(34, "#64748B"), "rowLevel"));
    // The description may take two lines (Russian does).
    Add(row, Label("Name", At({0, 1}, {210, -16}, {440, 60}, {0, 1}), "", Style(42, Dark, "MiddleLeft"), "rowName"));
    // Ends 146 below the row's top, while the value line, placed from the bottom, starts at 148.
    // Neither can grow without moving the other.
    Add(row, Label("Descr", At({0, 1}, {210, -78}, {440, 68}, {0, 1}), "", Style(24, "#64748B", "UpperLeft", true, true), "rowDescr"));
    Add(row, Label("Value", At({0, 0}, {210, 54}, {440, 48}, {0, 0}), "", Style(32, Green, "MiddleLeft"), "rowValue"));
    J bar = Node("Bar", At({0, 0}, {210, 26}, {440, 24}, {0, 0}));
    Add(bar, Panel("Track", Fill(), "#E2E8F0", "", false, "ui/pill"));
    J fill = Image("Fill", Fill(), "", Gold, false, "rowBar");
    fill["components"].back()["fields"]["type"] = "Filled";
    fill["components"].back()["fields"]["fillMethod"] = "Horizontal";
    Add(bar, fill);
    Add(row, bar);
    J buy = Button("Buy", At({1, 0.5}, {-24, 0}, {240, 150}, {1, 0.5}), Green, "rowBuy");
    Add(buy, PriceFieldNode("Price", At({0.5, 0.5}, {-10, 0}, {200, 80}), "rowPrice", 70));
    AddComponent(buy, "AutoCheckedButton", J{{"priceField", Ref("rowPrice")}, {"button", Ref("rowBuy")}});
    buy["id"] = "rowBuy";
    Add(row, buy);
    AddComponent(row, "HardUpgradeRow",
                 J{{"level", Ref("rowLevel")}, {"value", Ref("rowValue")}, {"upgradeName", Ref("rowName")},
                   {"upgradeDescription", Ref("rowDescr")}, {"icon", Ref("rowIcon")}, {"progressBar", Ref("rowBar")},
                   {"upgradeButton", Ref("rowBuy")}});
    return row;
}

// Order 55 lies between the HUD's 10 and the other popups' 60. The row list ends 170 + 1150 = 1320
// down, exactly where the close button begins (1500 - 50 - 130).
J HardUpgradesWindow() {
    J card;
    // Wide enough for the rows: the name and description beside the buy button.
    J root = PopupRoot("HardUpgradesWindow", 55, 1500, card, 1000);
    Add(card, Localized(Label("Title", At({0.5, 1}, {0, -36}, {820, 110}, {0.5, 1}), "", Style(76, Dark)), "talents"));
    J rows = Node("Rows", At({0.5, 1}, {0, -170}, {960, 1150}, {0.5, 1}), "rows");
    AddLayoutGroup(rows, "VerticalLayoutGroup", 24, "UpperCenter");
    // The component is given the container, not this row. Four rows of 250 take 1000 of the list's
    // 1150 before any spacing; a fifth would not fit.
    Add(rows, TalentRow());
    Add(card, rows);
    Add(card, CaptionButton("CloseButton", At({0.5, 0}, {0, 50}, {560, 130}, {0.5, 0}), "#94A3B8", "close", "close"));
    FinishPopup(root, card, "HardUpgradesWindow", J{{"upgradeRows", Ref("rows")}, {"closeButton", Ref("close")}});
    return root;
}

// The component refers to its own button by id, so each offer needs a different one. pos counts
// from the middle of the container's right edge.
J OfferButton(const std::string& name, V2 pos, const std::string& kind, const std::string& icon, const std::string& id) {
    J o = Button(name, At({1, 0.5}, pos, {190, 190}, {1, 0.5}), "#FFFFFF", id, "ui/rounded");
    Add(o, Icon("Icon", Fill(22), icon));
    Add(o, Icon("Ad", At({1, 0}, {10, -10}, {80, 80}, {1, 0}), "icons/ad"));
    AddComponent(o, "BoostersOffer", J{{"kind", kind}, {"button", Ref(id)}});
    return o;
}

// A canvas without dim or BasePopup, at the lowest order of these screens. The quest panel and the
// offers each carry their own controller, and the component on the root refers to both by id.
J ProgressionHud() {
    J root = CanvasRoot("ProgressionHud", 10, "root");
    // The quest panel: below the top bar, on the left.
    J panel = Node("QuestPanel", At({0, 1}, {24, -290}, {700, 170}, {0, 1}), "questPanel");
    Add(panel, Shadow(20, 8));
    Add(panel, Panel("Body", Fill(), Ink, "", false));
    Add(panel, Icon("Reward", At({0, 0.5}, {20, 0}, {100, 100}, {0, 0.5}), "icons/coin", "questCurrency"));
    Add(panel, Label("Description", At({0, 1}, {140, -12}, {520, 96}, {0, 1}), "", Style(34, "#FFFFFF", "MiddleLeft", true, true), "questDescr"));
    // The bar runs from 140 to 470, the count from 478 to 678, and the reward button starts at
    // 680, reaching 20 into the panel. Widening one means moving the next.
    J bar = Node("Bar", At({0, 0}, {140, 22}, {330, 36}, {0, 0}));
    Add(bar, Panel("Track", Fill(), "#475569", "", false, "ui/pill"));
    J fill = Image("Fill", Fill(), "", Green, false, "questBar");
    fill["components"].back()["fields"]["type"] = "Filled";
    fill["components"].back()["fields"]["fillMethod"] = "Horizontal";
    Add(bar, fill);
    Add(panel, bar);
    // Room for a count of five digits each side ("29999/30000").
    Add(panel, Label("Progress", At({0, 0}, {478, 18}, {200, 44}, {0, 0}), "0/1", Style(28, "#E2E8F0", "MiddleLeft"), "questProgress"));
    J reward = Button("RewardButton", At({1, 0.5}, {150, 0}, {170, 170}, {1, 0.5}), Gold, "questReward");
    Add(reward, Icon("Currency", Fill(26), "icons/coin", "questRewardCurrency"));
    J badge = Image("Badge", At({1, 1}, {16, 16}, {70, 70}, {1, 1}), "ui/pill", "#EF4444");
    Add(badge, Label("Count", Fill(), "1", Style(40), "questRewardCount"));
    Add(reward, badge);
    Add(panel, reward);
    // rewardCurrency is the icon inside the panel, rewardButtonCurrency the one on the button.
    AddComponent(panel, "QuestsController",
                 J{{"progressBar", Ref("questBar")}, {"description", Ref("questDescr")}, {"progressText", Ref("questProgress")},
                   {"rewardCurrency", Ref("questCurrency")}, {"rewardButton", Ref("questReward")},
                   {"rewardButtonCurrency", Ref("questRewardCurrency")}, {"rewardsWait", Ref("questRewardCount")},
                   {"panel", Ref("questPanel")}});
    Add(root, panel);
    // The offers: on the right edge, under the top bar.
    J offers = Node("BoosterOffers", At({1, 1}, {-24, -440}, {200, 420}, {1, 1}), "offers");
    // A landscape window is short: the offers move up under the pause button, clear of the corner buttons.
    AddComponent(offers, "LandscapePlacement", J{{"anchor", Arr(V2{1, 1})}, {"position", Arr(V2{-24, -200})}});
    // The buttons are 190 high and centred at 100 and -110, so they cover 195 to 5 and -15 to
    // -205: 20 apart and within the container's 210 each way.
    Add(offers, OfferButton("ServiceOffer", {0, 100}, "service", "icons/energy", "serviceOffer"));
    Add(offers, OfferButton("CustomersOffer", {0, -110}, "customers", "icons/bus", "customersOffer"));
    AddComponent(offers, "BoostersOffersController", J::object());
    Add(root, offers);
    AddComponent(root, "ProgressionHud", J{{"quests", Ref("questPanel")}, {"boosters", Ref("offers")}});
    return root;
}

}  // namespace

// A screen is written through its entry in this list, and each file is named after its root
// object.
Tools::Files Build() {
    return {{"Game/AdvertBreakCard.json", FileText(AdvertBreakCard())},
            {"Game/MoneyBox.json", FileText(MoneyBox())},
            {"Game/QuestRewardPopup.json", FileText(QuestRewardPopup())},
            {"Game/BoosterPopup.json", FileText(BoosterPopup())},
            {"Game/DeliveryBoyPopup.json", FileText(DeliveryBoyPopup())},
            {"Game/HardUpgradesWindow.json", FileText(HardUpgradesWindow())},
            {"Game/ProgressionHud.json", FileText(ProgressionHud())}};
}

}  // namespace ProgressionPrefabs

CARTS_GENERATOR(progression_prefabs, "the quest, booster, money-box, talent and advert screens (Game/)", Tools::FromCode(ProgressionPrefabs::Build));
