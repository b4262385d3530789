#include <filesystem>
#include <fstream>
#include <sstream>

#include "PopupFixture.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "ui/popups/NotePopup.h"
#include "ui/popups/PopupsComponents.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/WidgetsComponents.h"
#include "ui_prefabs.h"

using namespace PopupTest;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class UiPrefabs : public PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        Application::SetContentPath(CARTS_CONTENT_DIR_DEFAULT);
        Resources::Reload();
        Default::Icons::Unload();
    }
};

}  // namespace

// Every generated prefab and asset loads without a warning.
TEST_F(UiPrefabs, LoadCleanly) {
    LogCapture log;
    for (const auto& [path, text] : ::UiPrefabs::BuildUiPrefabs()) {
        const std::string asset = path.substr(0, path.size() - 5);
        if (asset == "Default/Icons") {
            Default::Icons::Instance();
            EXPECT_TRUE(Default::Icons::IsLoaded());
            continue;
        }
        GameObject* go = Resources::InstantiatePrefab(asset);
        ASSERT_NE(go, nullptr) << asset;
        Frame();
        GameObject::DestroyImmediate(go);
    }
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{});
}

TEST_F(UiPrefabs, NoteComesFromItsPrefabHiddenAndWired) {
    LogCapture log;
    Default::NotePopup* note = Default::NotePopup::Instance();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(log.Contains("NotePopup instanced from resource."));
    EXPECT_FALSE(note->gameObject()->activeSelf());
    ASSERT_TRUE(note->field && note->message && note->canvas);
    note->Show({540, 960, 0}, {0, 0, 0}, Default::Allow::Center, "Not enough money");
    Frames(10);
    EXPECT_TRUE(note->gameObject()->activeSelf());
    const Rect r = note->field->worldRect();
    EXPECT_NEAR(r.x + r.width / 2, 540, 1);
    EXPECT_GE(r.height, 96) << "readable: at least 48 dp high at the reference size";
}
