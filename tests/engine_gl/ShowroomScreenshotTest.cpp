#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/gl/Renderer.h"
#include "engine/platform/Desktop.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneLoader.h"
#include "engine/showroom/Showroom.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "support/Paths.h"
#include "support/Picture.h"
#include "support/TestWindow.h"

using namespace Engine;

namespace {

struct Picture : TestSupport::Picture {
    // Fraction of the pixels of a screen rect that satisfy `pred`.
    template <class P>
    float Share(Rect r, P pred) const {
        int n = 0, hit = 0;
        for (int y = int(r.y) + 1; y < int(r.yMax()) - 1; ++y)
            for (int x = int(r.x) + 1; x < int(r.xMax()) - 1; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                ++n;
                if (pred(At(x, y))) ++hit;
            }
        return n ? float(hit) / float(n) : 0.f;
    }
};

bool Near(const Color& a, const Color& b, float tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// A temporary profile folder and a window closed again after each test.
class WindowTest {
protected:
    void Prepare(const std::string& name) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        dir_ =
            std::filesystem::temp_directory_path() / ("carts-gl-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::create_directories(dir_);
        Application::SetPersistentDataPath(dir_.string());
        Application::SetContentPath(std::string(TestSupport::SourceDir) + "/content");
        Loop::ResetAll();
    }
    void Finish() {
        Desktop::Close();
        Loop::ResetAll();
        unsetenv("CARTS_GL");
        std::error_code ec;
        if (!std::getenv("CARTS_KEEP_SHOTS")) std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
};

class ShowroomScreenshot : public ::testing::TestWithParam<const char*>, protected WindowTest {
protected:
    void SetUp() override { Prepare(GetParam()); }
    void TearDown() override { Finish(); }
};

class ShowroomFile : public ::testing::Test, protected WindowTest {
protected:
    void SetUp() override { Prepare("file"); }
    void TearDown() override { Finish(); }
};

}  // namespace

// The showroom drawn through the whole pipeline and read back from the window: a broken shader, a lost
// texture, a mirrored projection or a UI drawn in the wrong place changes these pixels.
TEST_P(ShowroomScreenshot, ShowsPanelLitBoxTextAndIconWhereTheyAre) {
    setenv("CARTS_GL", GetParam(), 1);
    if (!TestSupport::OpenTestWindow((dir_ / "cache").string()))
        GTEST_SKIP() << "No " << GetParam() << " context can be created on this machine (no GL driver)";
    ASSERT_EQ(Desktop::drawableWidth(), 540);
    ASSERT_EQ(Desktop::drawableHeight(), 960);

    Showroom::Scene scene = Showroom::Build(400);
    ASSERT_TRUE(scene.complete());
    EXPECT_EQ(scene.crowd.size(), 400u);
    Picture pic;
    ASSERT_NO_FATAL_FAILURE(TestSupport::Shoot(dir_.string(), "showroom", pic, 3));
    ASSERT_EQ(pic.width, 540);
    ASSERT_EQ(pic.height, 960);

    // The HUD panel's plain part, between the gem counter and the level ring.
    Rect panel = scene.hudPanel->rectTransform()->worldRect();
    ASSERT_GT(panel.width, 100.f);
    Color panelPixel = pic.At(int(panel.x + panel.width * 0.75f), int(panel.center().y));
    EXPECT_TRUE(Near(panelPixel, scene.panelColor, 0.05f))
        << "panel pixel " << panelPixel.r << "," << panelPixel.g << "," << panelPixel.b;

    // The top of the red cash desk, found through the camera: lit, and red.
    Transform& desk = scene.redBox->transform();
    Vector3 top = desk.TransformPoint({0, 0.5f, 0});
    Vector3 s = scene.camera->WorldToScreenPoint(top);
    ASSERT_GT(s.z, 0);
    Color box = pic.At(int(s.x), int(s.y));
    EXPECT_GT(box.r, 0.55f) << "the desk is lit";
    EXPECT_GT(box.r, 2.f * box.g);
    EXPECT_GT(box.r, 2.f * box.b);
    // Its left and right ends are where the camera says (the picture is not mirrored).
    Vector3 left = scene.camera->WorldToScreenPoint(desk.TransformPoint({-0.4f, 0.5f, 0}));
    Vector3 right = scene.camera->WorldToScreenPoint(desk.TransformPoint({0.4f, 0.5f, 0}));
    EXPECT_LT(left.x, right.x);
    EXPECT_GT(pic.At(int(left.x), int(left.y)).r, 0.5f);
    EXPECT_GT(pic.At(int(right.x), int(right.y)).r, 0.5f);

    // The coins text: white glyphs on the panel.
    Rect text = scene.coinsText->rectTransform()->worldRect();
    float white = pic.Share(text, [](const Color& c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; });
    EXPECT_GT(white, 0.04f) << "glyphs are drawn";
    EXPECT_LT(white, 0.6f) << "glyphs, not a white block";

    // The coin icon from the emoji atlas: golden.
    Rect icon = scene.coinIcon->rectTransform()->worldRect();
    float gold = pic.Share(icon, [](const Color& c) { return c.r > 0.75f && c.g > 0.55f && c.b < 0.45f; });
    EXPECT_GT(gold, 0.3f);

    // The horizontal fill: gold up to its amount, the dark track after it.
    Rect fill = scene.progressFill->rectTransform()->worldRect();
    auto isGold = [](const Color& c) { return c.r > 0.85f && c.g > 0.65f && c.b < 0.4f; };
    EXPECT_TRUE(isGold(pic.At(int(fill.x + fill.width * 0.1f), int(fill.center().y + 3))));
    EXPECT_FALSE(isGold(pic.At(int(fill.x + fill.width * 0.9f), int(fill.center().y + 3))));

    const auto& stats = Desktop::renderer()->stats();
    EXPECT_GT(stats.instances, 100);
    EXPECT_LT(stats.drawCalls, 200) << "instancing batches the crowd";
}

INSTANTIATE_TEST_SUITE_P(Backends, ShowroomScreenshot, ::testing::Values("gl", "es"));

// The same showroom as a scene file: every component type and field is known, and it draws.
TEST_F(ShowroomFile, LoadsWithoutWarningsAndDraws) {
    if (!TestSupport::OpenTestWindow((dir_ / "cache").string()))
        GTEST_SKIP() << "No GL context can be created on this machine (no GL driver)";
    RegisterRenderComponents();
    UI::RegisterComponents();
    Showroom::RegisterComponents();
    LogCapture log;
    ASSERT_TRUE(SceneLoader::LoadScene("showroom"));
    Picture pic;
    ASSERT_NO_FATAL_FAILURE(TestSupport::Shoot(dir_.string(), "showroom-file", pic, 3));
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{});

    Scene& scene = SceneManager::ActiveScene();
    GameObject* bar = scene.Find("Canvas/Top Bar");
    ASSERT_NE(bar, nullptr);
    Rect panel = bar->GetComponent<UI::RectTransform>()->worldRect();
    EXPECT_TRUE(Near(pic.At(int(panel.x + panel.width * 0.75f), int(panel.center().y)), Colors::Hex(0x24304F),
                     0.05f));
    GameObject* desk = scene.Find("World/Store/Cash Desk");
    ASSERT_NE(desk, nullptr);
    Vector3 s = Camera::main()->WorldToScreenPoint(desk->transform().TransformPoint({0, 0.5f, 0}));
    Color box = pic.At(int(s.x), int(s.y));
    EXPECT_GT(box.r, 0.55f);
    EXPECT_GT(box.r, 2.f * box.g);
    Rect icon = scene.Find("Canvas/Top Bar/Coins/Icon")->GetComponent<UI::RectTransform>()->worldRect();
    EXPECT_GT(pic.Share(icon, [](const Color& c) { return c.r > 0.75f && c.g > 0.55f && c.b < 0.45f; }),
              0.3f);
    EXPECT_GE(Engine::Renderer::All<MeshRenderer>().size(), 4000u) << "the crowd and its shadow discs";
    EXPECT_GT(Desktop::renderer()->stats().instances, 500);
    EXPECT_LT(Desktop::renderer()->stats().drawCalls, 200);
}

// The showroom is what its file says: a desk painted blue and a shorter fog in a copy of the content show
// in what Build returns and in the picture.
TEST_F(ShowroomFile, BuildTakesTheSceneFromTheFile) {
    if (!TestSupport::OpenTestWindow((dir_ / "cache").string()))
        GTEST_SKIP() << "No GL context can be created on this machine (no GL driver)";
    // A content folder of links to the real one, with its own copy of the showroom.
    const std::filesystem::path real = std::filesystem::path(TestSupport::SourceDir) / "content";
    const std::filesystem::path content = dir_ / "content";
    std::filesystem::create_directories(content / "scenes");
    for (const auto& entry : std::filesystem::directory_iterator(real))
        if (entry.path().filename() != "scenes")
            std::filesystem::create_directory_symlink(entry.path(), content / entry.path().filename());
    std::ifstream in(real / "scenes/showroom.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first `from` after `after`.
    auto replace = [&](const std::string& after, const std::string& from, const std::string& to) {
        size_t at = text.find(from, text.find(after));
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("\"Render Settings\"", "\"fogEnd\":90", "\"fogEnd\":64");
    replace("{\"name\":\"Cash Desk\"", "\"color\":\"#E63946\"", "\"color\":\"#2040E0\"");
    std::ofstream(content / "scenes/showroom.json") << text;
    Application::SetContentPath(content.string());
    Resources::Reload();

    LogCapture log;
    Showroom::Scene scene = Showroom::Build(30);
    ASSERT_TRUE(scene.complete());
    EXPECT_EQ(scene.crowd.size(), 30u);
    for (MeshRenderer* shopper : scene.crowd) {
        ASSERT_EQ(shopper->gameObject()->childCount(), 1u);
        EXPECT_NE(shopper->gameObject()->GetChild(0)->GetComponent<MeshRenderer>(), nullptr) << "its disc";
    }
    EXPECT_FLOAT_EQ(RenderSettings::fogEnd, 64.f);
    EXPECT_TRUE(Near(scene.boxColor, Colors::Hex(0x2040E0), 0.01f));
    Picture pic;
    ASSERT_NO_FATAL_FAILURE(TestSupport::Shoot(dir_.string(), "showroom-blue", pic, 3));
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{});
    Vector3 s = scene.camera->WorldToScreenPoint(scene.redBox->transform().TransformPoint({0, 0.5f, 0}));
    Color box = pic.At(int(s.x), int(s.y));
    EXPECT_GT(box.b, 2.f * box.r) << "the desk is blue";
    EXPECT_GT(box.b, 1.5f * box.g);
}

// Without its file the showroom is an error and nothing is found, not a crash.
TEST_F(ShowroomFile, BuildWithoutTheFileReportsItAndFindsNothing) {
    Application::SetContentPath((dir_ / "no-content").string());
    Resources::Reload();
    LogCapture log;
    Showroom::Scene scene = Showroom::Build(10);
    EXPECT_FALSE(scene.complete());
    EXPECT_EQ(scene.camera, nullptr);
    EXPECT_TRUE(scene.crowd.empty());
    EXPECT_FALSE(log.Texts(LogLevel::Error).empty());
}
