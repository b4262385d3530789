/*
 * Checks that the note popup can be built from its prefab in the content folder. The fixture
 * points the engine at that folder, then the test takes the popup instance, checks its references
 * and shows it in the middle of the screen.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "PopupFixture.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "support/Paths.h"
#include "ui/popups/NotePopup.h"
#include "ui/popups/PopupsComponents.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/WidgetsComponents.h"

using namespace PopupTest;
namespace fs = std::filesystem;

namespace {

class UiPrefabs : public PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        // The content path is set before the reload so that the reload works from it.
        Application::SetContentPath(TestSupport::ContentDirDefault);
        Resources::Reload();
        Default::Icons::Unload();
    }
};

}  // namespace

TEST_F(UiPrefabs, NoteComesFromItsPrefabHiddenAndWired) {
    // The capture starts before Instance(), because the message is logged while the popup is being
    // created.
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
