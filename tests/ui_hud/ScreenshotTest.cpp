// The HUD and the note popup drawn over the shipped store in a real (offscreen) window, English and Russian.
#include <cstdint>

#include "HudFixture.h"
#include "data/localization/Localizator.h"
#include "engine/platform/Desktop.h"
#include "engine/resources/SceneLoader.h"
#include "game/world/WorldController.h"
#include "support/Picture.h"
#include "ui/hud/UIController.h"
#include "ui/progression/Boosters.h"
#include "ui/progression/ProgressionHud.h"
#include "ui/popups/NotePopup.h"
#include "ui/widgets/AutoCheckedButton.h"
#include "support/TestWindow.h"
#include "engine/ui/UiTree.h"
#include "game/progression/quests/Quests.h"

using Data::Localization::Localizator;

namespace {

// The shipped store with its HUD in an offscreen window (540x960 unless told); false when no GL context can
// be made.
bool OpenStore(const std::string& dir, int width = 540, int height = 960) {
    if (!TestSupport::OpenTestWindow(dir + "/cache", width, height)) return false;
    Data::Worlds::SetInstance(nullptr);
    EXPECT_TRUE(Engine::SceneLoader::LoadScene("world_1"));
    auto* world = Engine::SceneManager::ActiveScene().Find("World")->GetComponent<Game::WorldController>();
    EXPECT_TRUE(world);
    if (!world) return true;
    auto& profile = *Data::User::Current->UserInfo;
    world->Show(profile.Worlds->CurrentWorldsState(), profile.Bonuses.get());
    Game::UI::UIController* ui = Game::UI::UIController::Instance();
    EXPECT_TRUE(ui);
    if (ui) ui->Show(world);
    return true;
}

// The shots wait a few frames for the HUD to settle; $CARTS_HUD_SHOTS keeps a copy to look at.
constexpr std::uint64_t SettleFrames = 12;
constexpr const char* KeepShots = "CARTS_HUD_SHOTS";

}  // namespace

TEST_F(HudTest, TheNoteShowsOverTheHudInBothLanguages) {
    if (!OpenStore(dir)) GTEST_SKIP() << "No GL context can be created on this machine";
    auto shoot = [&](const std::string& name, TestSupport::Picture& pic) {
        TestSupport::Shoot(dir, name, pic, SettleFrames, KeepShots);
    };
    TestSupport::Picture plain, english, russian;
    shoot("hud", plain);
    // Where a buy button would sit: the note stands on it, its bottom edge on the point.
    const Engine::Vector3 at{float(plain.width) / 2, float(plain.height) * 0.4f, 0};
    for (auto [language, pic, name] : {std::tuple{Data::Localization::SystemLanguage::English, &english, "note-en"},
                                       std::tuple{Data::Localization::SystemLanguage::Russian, &russian, "note-ru"}}) {
        Localizator::SetLanguage(language);
        Default::NotePopup::Instance()->Show(at, {0, 0, 0}, Default::Allow::CenterBottom,
                                             Localizator::localized(Default::AutoCheckedButton::NoMoneyKey));
        shoot(name, *pic);
        // every note the game shows stays inside its pill
        for (const char* key : {Default::AutoCheckedButton::NoMoneyKey, "no_money", "ad_not_ready"}) {
            Default::NotePopup::Instance()->Show(at, {0, 0, 0}, Default::Allow::CenterBottom, Localizator::localized(key));
            Engine::Desktop::RunFrames(2);
            bool shown = false;
            for (const Engine::UI::UiElement& e : Engine::UI::ReadUiTree()) {
                EXPECT_TRUE(e.fits) << key << ": \"" << e.text.value_or("") << "\" (" << e.name << ") runs out of its box";
                shown = shown || e.text == Localizator::localized(key);
            }
            EXPECT_TRUE(shown) << key;
        }
    }
    const int x0 = int(at.x) - 100, x1 = int(at.x) + 100, y0 = int(at.y) + 5, y1 = int(at.y) + 60;
    EXPECT_GT(english.Differing(plain, x0, y0, x1, y1), 2000) << "the note covers the point's top";
    EXPECT_GT(english.Differing(russian, x0, y0, x1, y1), 100) << "the words differ";
    EXPECT_LT(english.Differing(plain, 0, 0, plain.width, int(at.y) - 20), plain.width * 40)
        << "the rest of the screen keeps its look";
    Engine::Desktop::Close();
}

// The booster popup over the store, as a crowded store offers it, in both languages.
TEST_F(HudTest, TheBoosterPopupShowsOverTheStoreInBothLanguages) {
    Game::RegisterProgressionUi();
    if (!OpenStore(dir)) GTEST_SKIP() << "No GL context can be created on this machine";
    TestSupport::Picture plain, english, russian;
    TestSupport::Shoot(dir, "store", plain, SettleFrames, KeepShots);
    Game::ServiceBoosterOffer offer;
    offer.buffName = "service_buff";
    offer.rewardMessage = "service_booster_reward";
    for (auto [language, pic, name] : {std::tuple{Data::Localization::SystemLanguage::English, &english, "booster-en"},
                                       std::tuple{Data::Localization::SystemLanguage::Russian, &russian, "booster-ru"}}) {
        Localizator::SetLanguage(language);
        Game::BoosterPopup* popup = Game::BoosterPopup::Instance();
        ASSERT_TRUE(popup);
        popup->Show(offer.Title(), offer.Message(), offer.RewardText(), nullptr, nullptr);
        TestSupport::Shoot(dir, name, *pic, SettleFrames, KeepShots);
        popup->InstantHide();
    }
    // Every offer's texts stay inside their boxes, in both languages.
    Game::BuffBoosterOffer income;
    income.buffName = "income_buff";
    income.rewardMessage = "income_booster_reward";
    Game::CustomersBoosterOffer bus;
    for (const auto language : {Data::Localization::SystemLanguage::English, Data::Localization::SystemLanguage::Russian})
        for (Game::BoosterOffer* o : std::initializer_list<Game::BoosterOffer*>{&offer, &income, &bus}) {
            Localizator::SetLanguage(language);
            Game::BoosterPopup::Instance()->Show(o->Title(), o->Message(), o->RewardText(), nullptr, nullptr);
            Engine::Desktop::RunFrames(12);
            for (const Engine::UI::UiElement& e : Engine::UI::ReadUiTree())
                EXPECT_TRUE(e.fits) << o->Title() << ": \"" << e.text.value_or("") << "\" (" << e.name << ") runs out of its box";
            Game::BoosterPopup::Instance()->InstantHide();
        }
    const int w = plain.width, h = plain.height;
    EXPECT_GT(english.Differing(plain, w / 4, h / 3, 3 * w / 4, 2 * h / 3), w * h / 8) << "the card covers the middle";
    EXPECT_GT(english.Differing(russian, w / 6, h / 4, 5 * w / 6, 3 * h / 4), 500) << "the words differ";
    Engine::Desktop::Close();
}

// Nine buffs at once in a landscape window: the timers stand in three columns of three above the bottom row
// of buttons, every pill drawn.
TEST_F(HudTest, NineBuffTimersDrawInColumnsInALandscapeWindow) {
    if (!OpenStore(dir, 1280, 720)) GTEST_SKIP() << "No GL context can be created on this machine";
    TestSupport::Picture plain, timers;
    TestSupport::Shoot(dir, "timers-none", plain, SettleFrames, KeepShots);
    Game::UI::UIController* ui = Game::UI::UIController::Instance();
    ASSERT_TRUE(ui);
    std::vector<Game::UI::Timer*> rows;
    for (int i = 0; i < 9; ++i) {
        rows.push_back(ui->GetTimerRow());
        rows.back()->SetVisible(true);
        rows.back()->Show(i % 2 ? "icons/rocket" : "icons/coin", nullptr, nullptr, [i] { return std::to_string(9 - i) + ":00"; });
    }
    TestSupport::Shoot(dir, "timers-landscape", timers, SettleFrames, KeepShots);
    // the grid's cells in window pixels: 270x96 at a 2/3 scale, 16 apart, from (36, 490)
    const float scale = 720.0f / 1080.0f;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) {
            const int x0 = int((36 + column * 286) * scale), y0 = int((490 + row * 112) * scale);
            // the picture's rows run from the bottom
            const int y1 = timers.height - y0, yTop = timers.height - int(y0 + 96 * scale);
            EXPECT_GT(timers.Differing(plain, x0 + 4, yTop + 4, x0 + int(270 * scale) - 4, y1 - 4), 1500)
                << "column " << column << ", row " << row;
        }
    for (Game::UI::Timer* t : rows) ui->ReturnTimer(t);
    Engine::Desktop::Close();
}

// Every quest of the table on the HUD's panel, nearly done, and in its reward popup, in both languages: its
// texts stay inside their boxes (measured with the window's font).
TEST_F(HudTest, EveryQuestFitsThePanelInBothLanguages) {
    Game::RegisterProgressionUi();
    if (!OpenStore(dir)) GTEST_SKIP() << "No GL context can be created on this machine";
    Engine::Desktop::RunFrames(2);
    Game::ProgressionHud* hud = Game::ProgressionHud::Instance();
    ASSERT_TRUE(hud && hud->quests);
    Game::QuestsController& panel = *hud->quests;
    ASSERT_TRUE(panel.description && panel.progressText);
    const auto& quests = Data::Quests::Instance().AllQuests();
    ASSERT_FALSE(quests.empty());
    for (const auto language : {Data::Localization::SystemLanguage::English, Data::Localization::SystemLanguage::Russian}) {
        Localizator::SetLanguage(language);
        for (const auto& q : quests) {
            const auto* counted = dynamic_cast<const Data::ValueQuestInfo*>(q.get());
            panel.ShowQuest(*q, counted ? counted->Value - 1 : 0);
            EXPECT_TRUE(panel.description->FitsRect()) << "quest " << q->ID << ": " << panel.description->text;
            EXPECT_TRUE(panel.progressText->FitsRect()) << "quest " << q->ID << ": " << panel.progressText->text;
            // and its reward popup
            Game::QuestRewardPopup* popup = Game::QuestRewardPopup::Instance();
            ASSERT_TRUE(popup);
            popup->Show(q, nullptr);
            Engine::Desktop::RunFrames(1);
            bool shown = false;
            for (const Engine::UI::UiElement& e : Engine::UI::ReadUiTree()) {
                EXPECT_TRUE(e.fits) << "quest " << q->ID << ": \"" << e.text.value_or("") << "\" (" << e.name << ") runs out of its box";
                shown = shown || (e.name == "Descr" && e.text == popup->description->text);
            }
            EXPECT_TRUE(shown) << "quest " << q->ID << ": the popup shows its description";
            popup->InstantHide();
        }
    }
    Engine::Desktop::Close();
}
