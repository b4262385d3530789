// While the first tutorial runs the store has no surprises: the drive-thru shows no bonus and no VIP car
// comes, through the built game over two minutes that would see several of them otherwise.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/GameRun.h"
#include "support/SummaryLine.h"

namespace fs = std::filesystem;

TEST(VisitorsWaitTest, NoDriveThruBonusNorVipWhileTheTutorialRuns) {
    const fs::path dir = fs::temp_directory_path() / ("carts-visitors-wait-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // The starter store earns, yet its fifth quest is still open: the tutorial stays at its last step.
    const TestSupport::GameRun r = TestSupport::RunGame("--headless --scenario starter --frames 2400 --dt 0.05 --seed 7 "
                                                        "--profile-dir " + dir.string());
    fs::remove_all(dir);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::size_t at = r.output.find("summary: ");
    ASSERT_NE(at, std::string::npos) << r.output;
    const std::string summary = r.output.substr(at, r.output.find('\n', at) - at);
    const std::string step = TestSupport::SummaryWord(summary, "tutorial_step");
    ASSERT_NE(step, "done") << summary;
    ASSERT_NE(step, "none") << summary;
    EXPECT_EQ(r.output.find("DriveThru: a bonus"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("VIP visit"), std::string::npos);
    EXPECT_NE(summary.find(" vip=0 drive_thru=0 "), std::string::npos) << summary;
}
