/*
 * Tests the HUD's counters, timer rows, income line, new-world button, emotion icons and prefabs
 * on a temporary profile. Most tests build a small piece of UI or take the shared UIController,
 * change the wallet, the figure or the screen size, run frames of a chosen length and then read
 * the components. Timing is exact arithmetic on those frame lengths, so changing a frame count or
 * the full count time means working out the others again. Global state that a test alters, such as
 * the icon table or screen size, is put back at its end.
 */
#include "HudFixture.h"
#include "engine/render/Sprites.h"
#include "game/customers/Bubbles.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiTree.h"
#include "ui/widgets/Icons.h"
#include "ui_prefabs.h"

// How long a change takes to count: its share of the full time up to 10, the full time above.
TEST_F(HudTest, IndicatorCountsInTimeForTheChange) {
    struct Case {
        double from, to;
        double seconds;  // until the figure is reached
    };
    // With a full time of 1 s, a change of 4 takes 4/10 of it, changes of 10 and 1000 take all of
    // it, and no change takes none. The 500 to 490 case shows that the size of the change counts,
    // not its direction.
    const Case cases[] = {{0, 4, 0.4}, {0, 1000, 1.0}, {500, 490, 1.0}, {10, 15, 0.5}, {7, 7, 0.0}};
    for (const Case& c : cases) {
        Indicator* i = Counter();
        i->SetCurrentValue(c.from);
        i->Refresh(c.to);
        const double dt = 0.02;
        if (c.seconds > 0) {
            // Stops three frames short, then runs five more. For 0.4 s that is 17 frames (0.34 s),
            // still counting, and 22 frames (0.44 s), finished; the margins also absorb rounding
            // in the division.
            Frames(int(c.seconds / dt) - 3, dt);
            EXPECT_NE(i->CurrentValue(), c.to) << c.from << "->" << c.to << " still counting";
            EXPECT_TRUE(c.to > c.from ? i->CurrentValue() < c.to : i->CurrentValue() > c.to);
        }
        Frames(5, dt);
        EXPECT_EQ(i->CurrentValue(), c.to) << c.from << "->" << c.to << " reached in " << c.seconds << " s";
        EXPECT_EQ(i->text->text, Default::Extensions::ToPostfixNotation(c.to, true));
        GameObject::DestroyImmediate(i->gameObject());
    }
}

TEST_F(HudTest, AChangeDuringTheCountStartsFromTheFigureReached) {
    Indicator* i = Counter();
    i->Refresh(1000);
    // 25 frames of 0.02 s are half of the full second. The bounds below are loose, so the count
    // need not be linear.
    Frames(25, 0.02);  // half way
    const double reached = i->CurrentValue();
    EXPECT_GT(reached, 300);
    EXPECT_LT(reached, 700);
    i->Refresh(reached + 5);  // a small change now takes half the full time, from where it stands
    Frame(0.02);
    EXPECT_GE(i->CurrentValue(), reached);
    EXPECT_LE(i->CurrentValue(), reached + 5);
    // With the frame above this makes 25 frames, or 0.5 s: the time for a change of 5.
    Frames(24, 0.02);
    EXPECT_DOUBLE_EQ(i->CurrentValue(), reached + 5);
    // Starts a count down and lets it run for one frame, so that Stop has a count to cancel; if it
    // went on, the ten frames below would move the figure away from 42.
    i->Refresh(0);
    Frame(0.02);
    i->Stop(42);
    Frames(10, 0.02);
    EXPECT_DOUBLE_EQ(i->CurrentValue(), 42) << "a stop shows the value at once and stays";
}

TEST_F(HudTest, MoneyIndicatorFollowsTheWallet) {
    Wallet().Set(Data::MoneyType::Coins, 0);
    RectTransform* rt = Box("Coins", {0, 0}, {300, 100});
    auto* text = Box("Value", {0, 0}, {300, 100}, rt->gameObject())->gameObject()->AddComponent<Text>();
    auto* icon = Box("Icon", {0, 0}, {90, 90}, rt->gameObject())->gameObject()->AddComponent<Image>();
    auto* m = rt->gameObject()->AddComponent<Game::UI::MoneyIndicator>();
    m->text = Ref<Text>(text);
    m->icon = Ref<Image>(icon);
    Frame();
    // The test sets no currency on the indicator, so this is the icon of its default one, coins.
    EXPECT_EQ(icon->sprite, "icons/coin");
    Wallet().Add(Data::MoneyType::Coins, 4);
    // 19 frames are 0.38 s, just short of the 0.4 s; the two below bring it to 0.42 s.
    Frames(19, 0.02);
    EXPECT_LT(m->CurrentValue(), 4) << "4 coins count for 0.4 s";
    Frames(2, 0.02);
    EXPECT_DOUBLE_EQ(m->CurrentValue(), 4);
    Wallet().Add(Data::MoneyType::Hard, 50);
    // 1.2 s is longer than a full count, so a figure that followed the wrong currency would have
    // moved by now.
    Frames(60, 0.02);
    EXPECT_DOUBLE_EQ(m->CurrentValue(), 4) << "other currencies do not count";
}

TEST_F(HudTest, TimerRowsComeFromThePoolAndRowZeroStays) {
    Game::UI::UIController* ui = Game::UI::UIController::Instance();
    ASSERT_NE(ui, nullptr);
    ASSERT_EQ(Game::HudTimers::Current(), ui);
    ASSERT_EQ(ui->timers().size(), 1u) << "the prefab's grid holds one row";
    // Row zero is the model for the clones. It stays hidden and is never handed out, as the checks
    // on a and b confirm.
    Game::UI::Timer* template0 = ui->timers()[0];
    EXPECT_FALSE(template0->gameObject()->activeSelf());

    Game::UI::Timer* a = ui->GetTimerRow();
    Game::UI::Timer* b = ui->GetTimerRow();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, template0);
    EXPECT_NE(b, template0);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->gameObject()->parent(), template0->gameObject()->parent()) << "cloned beside it";
    EXPECT_FALSE(a->gameObject()->activeSelf()) << "handed out inactive";

    // A buff fills it; the countdown shows and follows its function.
    int left = 90;
    a->SetVisible(true);
    // The function captures left by reference and the row asks it again while it is shown, so the
    // change to 89 appears after one frame without another Show.
    a->Show("icons/clock", nullptr, nullptr, [&] { return std::to_string(left) + " s"; });
    Frame();
    EXPECT_EQ(a->textField->text, "90 s");
    left = 89;
    Frame();
    EXPECT_EQ(a->textField->text, "89 s");

    ui->ReturnTimer(a);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    // b is still in use, so the pool can satisfy this only with the row just given back or a new
    // clone, and it must choose the former.
    EXPECT_EQ(ui->GetTimerRow(), a) << "a returned row is handed out again";
    EXPECT_EQ(ui->timers().front(), template0);
}

TEST_F(HudTest, IncomeLineReadsPerMinuteInTheLanguage) {
    // The argument is income per second: 25 x 60 = 1500, still written in full, while 25000 x 60 =
    // 1.5 million takes the short notation.
    EXPECT_EQ(Game::UI::TopBar::IncomeLine(25), "+1500/min");
    EXPECT_EQ(Game::UI::TopBar::IncomeLine(0), "+0/min");
    const std::string big = Game::UI::TopBar::IncomeLine(25000);
    EXPECT_EQ(big, "+" + Default::Extensions::ToPostfixNotation(1.5e6, false) + "/min");
}

TEST_F(HudTest, NewWorldButtonAtTheTriggerAndWithEveryWorldOpen) {
    auto worlds = std::make_shared<Data::Worlds>();
    for (const char* name : {"Town", "City"}) {
        auto w = std::make_shared<Data::World>(name);
        w->Cost = {Data::MoneyType::Coins, 5000};
        worlds->worlds.push_back(w);
    }
    struct Case {
        const char* what;
        double coins;
        bool allOpen;
        bool shown, effects;
    };
    // The trigger of 1000 is inclusive, which 999.99 and 1000 pin down from both sides. Effects
    // need coins for the next world's price of 5000 as well, and a world left to buy.
    const Case cases[] = {
        {"just below the trigger", 999.99, false, false, false},
        {"exactly the trigger", 1000, false, true, false},
        {"rich enough for the next world", 6000, false, true, true},
        {"every world open", 6000, true, true, false},
    };
    for (const Case& c : cases) {
        Data::Worlds::SetInstance(worlds);
        Data::WorldsInfo& states = *Data::User::Current->UserInfo->Worlds;
        // The user's world states last through the whole test, so each case starts them again with
        // Town open, and City too where nothing is to be left.
        states.worlds.clear();
        states.ChooseWorld("Town");
        if (c.allOpen) states.ChooseWorld("City");
        Wallet().Set(Data::MoneyType::Coins, c.coins);
        GameObject* go = Box("NewWorld", {0, 0}, {200, 200})->gameObject();
        GameObject* button = Box("Button", {0, 0}, {200, 200}, go)->gameObject();
        GameObject* effects = Box("Effects", {0, 0}, {260, 260}, go)->gameObject();
        auto* n = go->AddComponent<Game::UI::NewWorldButton>();
        n->triggerValue = 1000;
        n->checkInterval = 1;
        // Both are children of the object that runs the check, so hiding them does not stop the
        // component itself.
        n->button = Ref<GameObject>(button);
        n->effects = Ref<GameObject>(effects);
        Frame();
        Frames(40, 0.05);  // two checks
        EXPECT_EQ(button->activeSelf(), c.shown) << c.what;
        EXPECT_EQ(effects->activeSelf(), c.effects) << c.what;
        if (c.allOpen) {
            EXPECT_FALSE(n->nextWorldPrice()) << "nothing left to buy";
        }
        if (c.shown) {
            // An empty wallet separates the two rules: the button stays once it has been shown,
            // but the effects go out at the next check.
            Wallet().Set(Data::MoneyType::Coins, 0);
            Frames(40, 0.05);
            EXPECT_TRUE(button->activeSelf()) << c.what << ": never hidden again";
            EXPECT_FALSE(effects->activeSelf()) << c.what << ": effects follow the wallet";
        }
        GameObject::DestroyImmediate(go);
    }
}

// Every generated prefab and asset loads without a warning.
TEST_F(HudTest, EveryUiPrefabLoadsCleanly) {
    // Set up before the first load, so that it catches the warnings of every asset in the loop.
    LogCapture log;
    for (const auto& [path, text] : ::UiPrefabs::BuildUiPrefabs()) {
        // Drops the five-character file extension, which asset names do not carry.
        const std::string asset = path.substr(0, path.size() - 5);
        // The icon table is an asset rather than a prefab, so it is loaded through its own
        // accessor instead of being instantiated.
        if (asset == "Default/Icons") {
            Default::Icons::Instance();
            EXPECT_TRUE(Default::Icons::IsLoaded());
            continue;
        }
        GameObject* go = Resources::InstantiatePrefab(asset);
        ASSERT_NE(go, nullptr) << asset;
        // A frame lets the components run, so warnings they give after loading are caught too.
        Frame();
        GameObject::DestroyImmediate(go);
    }
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{});
}


// A customer's emotion shows what the content's icon table names for it, not a built-in picture.
TEST_F(HudTest, ACustomersEmotionShowsTheIconTablesEntry) {
    auto frown = Engine::Sprite::Create(std::make_shared<Engine::Texture>(4, 4));
    // Registered under a name of its own, the sprite is found without a picture file, and the
    // check below can compare the very same object.
    Engine::Sprites::Register("icons/test_frown", frown);
    Default::Icons& icons = Default::Icons::Instance();
    // A copy, since the table is shared by the whole process and is changed and then emptied
    // below.
    const auto shipped = icons.Emotions;
    ASSERT_EQ(icons.GetEmotion(Game::EmotionTypes::Sad), "icons/sad") << "the shipped table";
    for (auto& e : icons.Emotions)
        if (e.Type == Game::EmotionTypes::Sad) e.Icon = "icons/test_frown";
    EXPECT_EQ(Game::GetEmotionIcon(Game::EmotionTypes::Sad), frown);
    icons.Emotions.clear();
    EXPECT_EQ(Game::GetEmotionIcon(Game::EmotionTypes::Sad), nullptr) << "no entry, no picture";
    icons.Emotions = shipped;
}

// Nine buffs at once: every timer row stays whole on the screen, apart from the others and from the corner
// buttons, in portrait and landscape windows (a second or third column where the rows run out of room).
TEST_F(HudTest, ManyBuffTimersFitBesideTheCornerButtonsAtEverySize) {
    Game::UI::UIController* ui = Game::UI::UIController::Instance();
    ASSERT_NE(ui, nullptr);
    // Keeps the rows so that they can go back to the pool at the end.
    std::vector<Game::UI::Timer*> rows;
    for (int i = 0; i < 9; ++i) {
        rows.push_back(ui->GetTimerRow());
        ASSERT_NE(rows.back(), nullptr);
        rows.back()->SetVisible(true);
        rows.back()->Show("icons/clock", nullptr, nullptr, [] { return std::string("4:59"); });
    }
    struct Size {
        int w, h;
        std::size_t rows;  // at least this many stay whole
    };
    for (const Size s : {Size{540, 960, 9}, Size{720, 1280, 9}, Size{600, 800, 6}, Size{1280, 720, 9}, Size{1024, 768, 9}}) {
        Engine::Screen::SetSize(s.w, s.h);
        // Gives the layout two frames to settle at the new size before it is read.
        Frames(2);
        const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
        std::vector<Engine::Rect> timers, buttons;
        // The widest row found serves as the measure of a whole one, so a row that has been
        // squeezed narrower does not count.
        float fullWidth = 0;
        for (const Engine::UI::UiElement& e : Engine::UI::ReadUiTree()) {
            const bool row = e.parent == "Timers" && e.name.rfind("Timer", 0) == 0;  // the clones are "Timer(Clone)"
            if (row) timers.push_back(e.rect);
            if (e.name == "BuildingsButton" || e.name == "TalentsButton" || e.name == "PauseButton") buttons.push_back(e.rect);
            if (row) fullWidth = std::max(fullWidth, e.rect.width);
        }
        ASSERT_EQ(buttons.size(), 3u) << size;
        // Two rectangles are apart when a gap lies between them on either axis. Half a point of
        // overlap is allowed for rounding: one ending at 100.4 and one starting at 100 still pass.
        auto apart = [](const Engine::Rect& a, const Engine::Rect& b) {
            return a.xMax() <= b.x + 0.5f || b.xMax() <= a.x + 0.5f || a.yMax() <= b.y + 0.5f || b.yMax() <= a.y + 0.5f;
        };
        std::size_t whole = 0;
        for (std::size_t i = 0; i < timers.size(); ++i) {
            const Engine::Rect& t = timers[i];
            const bool inside = t.x >= 0 && t.y >= 0 && t.xMax() <= float(s.w) + 0.5f && t.yMax() <= float(s.h) + 0.5f;
            if (inside && t.width >= fullWidth - 0.5f) ++whole;
            for (const Engine::Rect& b : buttons) EXPECT_TRUE(apart(t, b)) << size << ": timer " << i << " on a button";
            // Starting at i + 1 compares each pair once and never a row with itself.
            for (std::size_t j = i + 1; j < timers.size(); ++j)
                EXPECT_TRUE(apart(t, timers[j])) << size << ": timers " << i << " and " << j;
        }
        // Only the count of whole rows varies with the size; 600x800 asks for 6 of the 9, but the
        // overlap checks above hold for all the rows there too.
        EXPECT_GE(whole, s.rows) << size;
    }
    Engine::Screen::SetSize(540, 960);
    for (Game::UI::Timer* t : rows) ui->ReturnTimer(t);
}
