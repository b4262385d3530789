// The HUD and the note popup drawn over the shipped store in a real (offscreen) window, English and Russian.
#include <cstdlib>
#include <filesystem>

#include "HudFixture.h"
#include "data/localization/Localizator.h"
#include "engine/platform/Desktop.h"
#include "engine/resources/SceneLoader.h"
#include "game/world/WorldController.h"
#include "support/Picture.h"
#include "ui/hud/UIController.h"
#include "ui/popups/NotePopup.h"
#include "ui/widgets/AutoCheckedButton.h"

using Data::Localization::Localizator;

TEST_F(HudTest, TheNoteShowsOverTheHudInBothLanguages) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Engine::Desktop::Options options;
    options.width = 540;
    options.height = 960;
    options.vsync = false;
    options.targetFrameRate = -1;
    options.cacheDir = dir + "/cache";
    if (!Engine::Desktop::Open(options)) GTEST_SKIP() << "No GL context can be created on this machine";
    Data::Worlds::SetInstance(nullptr);
    ASSERT_TRUE(Engine::SceneLoader::LoadScene("world_1"));
    auto* world = Engine::SceneManager::ActiveScene().Find("World")->GetComponent<Game::WorldController>();
    ASSERT_TRUE(world);
    auto& profile = *Data::User::Current->UserInfo;
    world->Show(profile.Worlds->CurrentWorldsState(), profile.Bonuses.get());
    Game::UI::UIController* ui = Game::UI::UIController::Instance();
    ASSERT_TRUE(ui);
    ui->Show(world);

    auto shoot = [&](const std::string& name, TestSupport::Picture& pic) {
        Engine::Desktop::RunFrames(12);
        const std::string path = dir + "/" + name + ".png";
        ASSERT_TRUE(Engine::Desktop::Screenshot(path));
        if (const char* keep = std::getenv("CARTS_HUD_SHOTS"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / (name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(pic.Load(path));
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
    }
    const int x0 = int(at.x) - 100, x1 = int(at.x) + 100, y0 = int(at.y) + 5, y1 = int(at.y) + 60;
    EXPECT_GT(english.Differing(plain, x0, y0, x1, y1), 2000) << "the note covers the point's top";
    EXPECT_GT(english.Differing(russian, x0, y0, x1, y1), 100) << "the words differ";
    EXPECT_LT(english.Differing(plain, 0, 0, plain.width, int(at.y) - 20), plain.width * 40)
        << "the rest of the screen keeps its look";
    Engine::Desktop::Close();
}
