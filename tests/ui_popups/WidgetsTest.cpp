/*
 * Drives the small popup widgets on a real canvas with a real profile: price buttons, the icon
 * set, tab strips, colour sets, fading buttons and badges. Each test builds its objects in code,
 * changes the wallet or a widget's state, runs frames and reads back what the widget shows. The
 * frames matter, since price buttons compare price and wallet per frame and tab colours and alpha
 * reach their values over time.
 */
#include "PopupFixture.h"
#include "core/persistence/SavePrefs.h"
#include "core/persistence/User.h"
#include "engine/core/Settings.h"
#include "engine/resources/ChildPool.h"
#include "engine/resources/Resources.h"
#include "engine/storage/Preferences.h"
#include "engine/ui/UiTree.h"
#include "ui/popups/ButtonWithAlphaGroup.h"
#include "ui/popups/ColorSetter.h"
#include "ui/popups/NotePopup.h"
#include "ui/popups/WindowTabs.h"
#include "ui/widgets/AutoCheckedButton.h"
#include "ui/widgets/ButtonWithNotify.h"
#include "ui/widgets/Icons.h"

using namespace PopupTest;

namespace {

const Color Red{1, 0, 0, 1}, Grey{0.5f, 0.5f, 0.5f, 1}, Blue{0, 0, 1, 1};

class WidgetsTest : public ProfileFixture {
protected:
    // Icons loaded by an earlier test are dropped after the profile is open, so a test that asks
    // for them starts with a fresh load.
    void SetUp() override {
        ProfileFixture::SetUp();
        Default::Icons::Unload();
    }

    // Loads profile "0" only when no user is current, so repeated calls in one test reach the same
    // wallet. The reference points into the current user and must not be kept across a change of
    // user.
    Data::WalletInfo& Wallet() {
        if (!Data::User::Current) Data::User::LoadCurrent("0");
        return *Data::User::Current->UserInfo->Wallet;
    }

    // A buy button with its price field (icon and text).
    Default::AutoCheckedButton* BuyButton() {
        RectTransform* rt = Box("Buy", {0, -300}, {300, 120});
        rt->gameObject()->AddComponent<Image>();
        rt->gameObject()->AddComponent<Button>();
        RectTransform* field = Box("Price", {0, 0}, {280, 100}, rt->gameObject());
        auto* pf = field->gameObject()->AddComponent<Default::PriceField>();
        pf->icon = Ref<Image>(Box("Icon", {-100, 0}, {80, 80}, field->gameObject())->gameObject()->AddComponent<Image>());
        pf->value = Ref<Text>(Box("Value", {40, 0}, {180, 80}, field->gameObject())->gameObject()->AddComponent<Text>());
        // Added after the Button on the same object: nothing here assigns the widget's button
        // reference, it is looked up on the object. The price field sits on a child and has to be
        // assigned by hand.
        auto* b = rt->gameObject()->AddComponent<Default::AutoCheckedButton>();
        b->priceField = Ref<Default::PriceField>(pf);
        return b;
    }
};

}  // namespace

TEST_F(WidgetsTest, PriceButtonFollowsTheWalletUnlessLockedOrAtTheLastLevel) {
    Wallet().Set(Data::MoneyType::Coins, 1000);
    Default::AutoCheckedButton* b = BuyButton();
    Button* button = b->button.get();
    ASSERT_NE(button, nullptr) << "found on its object";
    int bought = 0;
    struct Case {
        const char* what;
        double price, coins;
        bool maxLevel, locked;
        bool interactable;
        const char* text;
        bool iconShown;
        int boughtAfterClick;
    };
    // The price text stays visible when the button is off: a price of 1500 against 1000 coins
    // still reads "1500". The last level wins over money, so even a price of 1 with 1e9 coins
    // leaves the button off, and the text replaces both number and icon.
    const Case cases[] = {
        {"affordable", 500, 1000, false, false, true, "500", true, 1},
        {"too dear", 1500, 1000, false, false, false, "1500", true, 0},
        {"locked with enough money", 500, 1000, false, true, false, "500", true, 0},
        // The shipped translation of "Max Level".
        {"at the last level", 500, 1000, true, false, false, "Max Level", false, 0},
        {"at the last level, rich", 1, 1e9, true, false, false, "Max Level", false, 0},
    };
    for (const Case& c : cases) {
        // Wallet and counter are set anew for each case, so a purchase in one row of the table
        // cannot count in the next.
        Wallet().Set(Data::MoneyType::Coins, c.coins);
        bought = 0;
        b->Show({Data::MoneyType::Coins, c.price}, [&] { ++bought; }, c.maxLevel, c.locked);
        Frame();
        EXPECT_EQ(button->interactable, c.interactable) << c.what;
        EXPECT_EQ(b->priceField->value->text, c.text) << c.what;
        EXPECT_EQ(b->priceField->icon->gameObject()->activeSelf(), c.iconShown) << c.what;
        // Click() is called on the widget whatever the button's state, so a count of 0 means the
        // widget itself refused the purchase.
        b->Click();
        EXPECT_EQ(bought, c.boughtAfterClick) << c.what;
    }
    EXPECT_EQ(b->priceField->icon->gameObject()->activeSelf(), false);

    // The wallet is checked every frame.
    b->Show({Data::MoneyType::Coins, 500}, [&] { ++bought; }, false, false);
    // Show is not called again here: a frame alone has to notice the wallet. Against the price of
    // 500, 100 coins switch the button off and 600 switch it back on.
    Wallet().Set(Data::MoneyType::Coins, 100);
    Frame();
    EXPECT_FALSE(button->interactable);
    Wallet().Set(Data::MoneyType::Coins, 600);
    Frame();
    EXPECT_TRUE(button->interactable);
    EXPECT_EQ(b->priceField->icon->sprite, "icons/coin") << "the coin icon of the Icons asset";
}

// A list's rows are copies of its first: each copy's button buys what that row shows, and only that.
TEST_F(WidgetsTest, ACopiedRowsPriceButtonCallsOnlyItsOwnAction) {
    Wallet().Set(Data::MoneyType::Coins, 1000);
    Default::AutoCheckedButton* first = BuyButton();
    GameObject* list = first->gameObject()->parent();
    ASSERT_NE(list, nullptr);
    // Starts without a value and is handed to each call below, which fills it with the rows; the
    // tap loop then reads the buttons from it.
    std::optional<std::vector<Default::AutoCheckedButton*>> rows;
    std::vector<int> bought(3, 0);
    // Row 0 is the button built above and later rows are cloned from it. Row 0 already has its
    // action by the time row 1 is made, so a clone that carried that action along would raise
    // bought[0] when tapped.
    for (int i = 0; i < 3; ++i) {
        Default::AutoCheckedButton* row = Engine::GetChildOrClone<Default::AutoCheckedButton>(list, i, rows);
        ASSERT_NE(row, nullptr) << i;
        // The index is captured by value because the loop variable is gone when the button is
        // tapped; the counters are captured by reference and outlive the taps.
        row->Show({Data::MoneyType::Coins, 10}, [&bought, i] { ++bought[static_cast<std::size_t>(i)]; }, false, false);
    }
    Frame();
    for (int tapped = 0; tapped < 3; ++tapped) {
        std::fill(bought.begin(), bought.end(), 0);
        Button* button = (*rows)[static_cast<std::size_t>(tapped)]->button.get();
        ASSERT_NE(button, nullptr) << tapped;
        // Goes through the button's own event instead of the widget's Click(), because the
        // listeners on that event are what copying a row could duplicate or leave pointing at
        // another row.
        button->onClick.Invoke();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(bought[static_cast<std::size_t>(i)], i == tapped ? 1 : 0) << "tapped " << tapped << ", row " << i;
    }
}

TEST_F(WidgetsTest, AClickWithoutMoneyExplainsItself) {
    Wallet().Set(Data::MoneyType::Coins, 10);
    Default::AutoCheckedButton* b = BuyButton();
    bool bought = false;
    // The price is in Hard, so the 10 coins in the wallet do not help.
    b->Show({Data::MoneyType::Hard, 5}, [&] { bought = true; }, false, false);
    b->Click();
    EXPECT_FALSE(bought) << "no gems";
    Default::NotePopup* note = Default::NotePopup::ExistingInstance();
    ASSERT_NE(note, nullptr) << "the note came from its prefab";
    ASSERT_TRUE(note->message);
    EXPECT_TRUE(note->isActive());
    EXPECT_EQ(note->message->text, "Not enough money");
}

TEST_F(WidgetsTest, IconsNameTheAtlasSprites) {
    // SetUp unloaded the icons, so this call has to load them, which the next line confirms.
    const Default::Icons& icons = Default::Icons::Instance();
    EXPECT_TRUE(Default::Icons::IsLoaded());
    EXPECT_EQ(icons.Get(Data::MoneyType::Coins), "icons/coin");
    EXPECT_EQ(icons.Get(Data::MoneyType::Hard), "icons/gem");
    EXPECT_EQ(icons.Get(Data::MoneyType::Energy), "icons/energy");
    EXPECT_EQ(icons.GetEmotion(Game::EmotionTypes::Sad), "icons/sad");
    EXPECT_FALSE(icons.VideoAd.empty());
    Default::Icons empty;
    EXPECT_EQ(empty.Get(Data::MoneyType::Coins), "") << "no pair, no icon";
}

TEST_F(WidgetsTest, TabsSkipLockedOnesAndIgnoreClicksOnThem) {
    GameObject* strip = Box("Tabs", {0, 600}, {900, 120})->gameObject();
    auto* tabs = strip->AddComponent<Default::WindowTabsController>();
    tabs->activeColor = Red;
    tabs->inactiveColor = Grey;
    tabs->activeScale = {1, 1, 1};
    tabs->inactiveScale = {0.8f, 0.9f, 1};
    std::vector<Default::WindowTab*> tab;
    for (int i = 0; i < 3; ++i) {
        GameObject* go = Box(("Tab" + std::to_string(i)).c_str(), {-300.f + 300 * i, 0}, {280, 110}, strip)->gameObject();
        go->AddComponent<Image>();
        go->AddComponent<Button>();
        auto* t = go->AddComponent<Default::WindowTab>();
        t->Data = {"kind" + std::to_string(i)};
        t->textField = Ref<Text>(Box("Label", {0, 0}, {200, 80}, go)->gameObject()->AddComponent<Text>());
        tab.push_back(t);
    }
    // Locks go by tab index and are set before Init, which needs them to choose the opening tab.
    tabs->LockedTabs = {true, false, true};
    std::vector<std::vector<std::string>> clicks;
    // Init returns the data of the tab it opened and does not report it through the callback: the
    // list of clicks is still empty further down.
    auto data = tabs->Init(0, [&](const std::vector<std::string>& d) { clicks.push_back(d); });
    EXPECT_EQ(tabs->CurrentTab(), 1) << "the locked first tab gives way to the first open one";
    EXPECT_EQ(data, std::vector<std::string>{"kind1"});
    EXPECT_EQ(tab[1]->image->color, Red);
    EXPECT_EQ(tab[0]->image->color, Grey);
    // The inactive tab is scaled 0.8 across and 0.9 down. A label scale of 0.8 / 0.9, about 0.889,
    // brings the label's height to 0.9 x 0.889 = 0.8, the same as its width, so letters are not
    // stretched.
    EXPECT_FLOAT_EQ(tab[0]->textField->transform().localScale().y, 0.8f / 0.9f) << "the text keeps its shape";

    // Both ways in are tried, the tab's own Click() and a press of its Button, since a lock must
    // hold for either.
    tab[2]->Click();
    tab[2]->gameObject()->GetComponent<Button>()->Press();
    Frames(10);
    EXPECT_TRUE(clicks.empty()) << "a locked tab calls nothing";
    // The screen tree (--ui-dump, the tap player) reads the same.
    const auto tree = ReadUiTree();
    EXPECT_FALSE(FindUiElement(tree, "Tab0")->interactable);
    EXPECT_TRUE(FindUiElement(tree, "Tab1")->interactable);
    EXPECT_FALSE(FindUiElement(tree, "Tab2")->interactable);
    EXPECT_EQ(tabs->CurrentTab(), 1);

    // Assigning the list is enough to unlock the first tab; Init is not run again before the
    // press.
    tabs->LockedTabs = {false, false, true};
    tab[0]->gameObject()->GetComponent<Button>()->Press();
    // Ten frames of 1/30 s, a third of a second, let the colours finish changing before they are
    // compared.
    Frames(10);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::vector<std::string>{"kind0"});
    EXPECT_EQ(tab[0]->image->color, Red) << "animated to active";
    EXPECT_EQ(tab[1]->image->color, Grey);

    tabs->SetCurrentTab(7);
    tabs->SetCurrentTab(-1);
    EXPECT_EQ(tabs->CurrentTab(), 0) << "out of range is ignored";
    tabs->SetCurrentTab(1);
    Frames(10);
    EXPECT_EQ(tabs->CurrentTab(), 1);
    EXPECT_EQ(clicks.size(), 1u) << "setting the tab calls nothing";
    // Index 9 is clamped to 2, which is still locked, so the choice falls to the first open tab,
    // 0. A null callback is accepted.
    EXPECT_EQ(tabs->Init(9, nullptr), std::vector<std::string>{"kind0"}) << "clamped to the last, locked: the first open one";
}

TEST_F(WidgetsTest, ColorSetsApplyByKeyIgnoringCase) {
    auto* a = Box("A", {0, 0}, {10, 10})->gameObject()->AddComponent<Image>();
    auto* b = Box("B", {0, 0}, {10, 10})->gameObject()->AddComponent<Image>();
    auto* c = Box("C", {0, 0}, {10, 10})->gameObject()->AddComponent<Text>();
    auto* setter = Box("Setter", {0, 0}, {10, 10})->gameObject()->AddComponent<Default::ColorSetter>();
    // Colours go to groups by position: the first colour of a set paints both a and b, the second
    // paints c.
    setter->graphicsGroups = {{{Ref<Graphic>(a), Ref<Graphic>(b)}}, {{Ref<Graphic>(c)}}};
    setter->sets = {{"Locked", {Grey, Grey}}, {"open", {Red, Blue, Grey}}};
    // "open" holds three colours for two groups. Red goes to the first, Blue to the second, and
    // the spare Grey is ignored.
    EXPECT_TRUE(setter->Set("OPEN"));
    EXPECT_EQ(a->color, Red);
    EXPECT_EQ(b->color, Red);
    EXPECT_EQ(c->color, Blue);
    EXPECT_FALSE(setter->Set("missing"));
    EXPECT_EQ(a->color, Red) << "an unknown key changes nothing";
    setter->Set(std::vector<Color>{Blue});
    EXPECT_EQ(a->color, Blue);
    EXPECT_EQ(c->color, Blue) << "only as many groups as colours";
}

TEST_F(WidgetsTest, AlphaGroupButtonFadesWithItsState) {
    RectTransform* rt = Box("Button", {0, 0}, {300, 120});
    rt->gameObject()->AddComponent<Image>();
    auto* b = rt->gameObject()->AddComponent<Default::ButtonWithAlphaGroup>();
    // The disabled colour's alpha is the level the whole group fades to, here 0.3.
    b->colors.disabledColor = {1, 1, 1, 0.3f};
    Frame();
    ASSERT_TRUE(b->canvasGroup);
    b->interactable = false;
    // The fade takes time, so the alpha is read only after a third of a second.
    Frames(10);
    EXPECT_NEAR(b->GroupAlpha(), 0.3f, 1e-4);
    b->interactable = true;
    Frames(10);
    EXPECT_NEAR(b->GroupAlpha(), 1.0f, 1e-4);
    rt->gameObject()->SetActive(false);
    EXPECT_NEAR(b->GroupAlpha(), 1.0f, 1e-4) << "cleared when hidden";
}

TEST_F(WidgetsTest, NotifyButtonShowsItsBadge) {
    GameObject* go = Box("Quests", {0, 0}, {120, 120})->gameObject();
    go->AddComponent<Image>();
    go->AddComponent<Button>();
    GameObject* badge = Box("Badge", {50, 50}, {30, 30}, go)->gameObject();
    auto* n = go->AddComponent<Default::ButtonWithNotify>();
    n->notif = Ref<GameObject>(badge);
    ASSERT_NE(n->button(), nullptr);
    n->SetInteractable(false);
    EXPECT_FALSE(n->interactable());
    // The first argument switches the button's object and the second its badge.
    n->SetActive(true, false);
    EXPECT_TRUE(go->activeSelf());
    EXPECT_FALSE(badge->activeSelf());
    n->SetActive(false);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_FALSE(badge->activeSelf()) << "one argument leaves the badge";
}
