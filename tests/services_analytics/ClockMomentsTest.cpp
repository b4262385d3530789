// The moments the profile and the analytics events write are on the game's clock (the device's time with
// the time service's correction), as every other stored moment is, not on the device's own clock.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "core/persistence/Clock.h"
#include "core/persistence/JsonForms.h"
#include "core/persistence/ProfileSections.h"
#include "engine/core/Application.h"
#include "services/analytics/Kelvara.h"
#include "support/TestDir.h"

namespace fs = std::filesystem;

namespace {

// Reads the system clock directly, so the expected moment doesn't depend on the Data::Clock under
// test.
double DeviceNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST(ClockMomentsTest, TheProfileAndTheAnalyticsReadTheGamesClock) {
    const fs::path dir = TestSupport::TestDir("clock_moments");
    Engine::Application::SetPersistentDataPath(dir.string());
    Kelvara::Analytics::Reset();
    // No correction, three hours ahead and two days behind. A moment taken from the device's clock
    // would be off by at least 10800 s, far beyond the 2 s allowed.
    for (const double correction : {0.0, 3 * 3600.0, -2 * 86400.0}) {
        SCOPED_TRACE(correction);
        Data::Clock::SetDelta(correction);
        const double expected = DeviceNow() + correction;
        EXPECT_NEAR(Data::DateTime::Now().UnixSeconds(), expected, 2);
        const Data::MainInfo main;
        EXPECT_NEAR(main.LastActivity.UnixSeconds(), expected, 2) << "a new profile's last activity";
        // Removes the previous round's event, so the first line read below belongs to this
        // correction.
        fs::remove(dir / "analytics.jsonl");
        Kelvara::Analytics::SendEvent("app_start", nullptr);
        std::ifstream in(dir / "analytics.jsonl");
        std::string line;
        ASSERT_TRUE(std::getline(in, line));
        const nlohmann::json event = nlohmann::json::parse(line);
        EXPECT_NEAR(event.at("unix_time").get<double>(), expected, 2);
        std::tm tm{};
        const std::string iso = event.at("time").get<std::string>();
        ASSERT_NE(strptime(iso.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm), nullptr) << iso;
        // The trailing Z means UTC, so timegm is used; mktime would shift the result by the local
        // time zone. The text has whole seconds, and the lost fraction fits in the tolerance.
        EXPECT_NEAR(static_cast<double>(timegm(&tm)), expected, 2) << iso;
    }
    // The correction is static and would carry over to later tests in the same process.
    Data::Clock::SetDelta(0);
    fs::remove_all(dir);
}

}  // namespace
