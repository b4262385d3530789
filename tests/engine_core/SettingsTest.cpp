/*
 * Gives number settings their text through overrides and through an environment variable, and
 * checks that GetNumber returns either the parsed number or the caller's default. LogCapture
 * collects the warnings that a refusal leaves. Overrides outlive a single test, so the fixture
 * clears them after each one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

using Engine::Settings;

namespace {
class SettingsTest : public ::testing::Test {
protected:
    void TearDown() override { Settings::ClearOverrides(); }
};
}  // namespace

// A number setting is one whole finite number; anything else keeps the default and says so once, naming the
// key but not the value.
TEST_F(SettingsTest, ANumberSettingThatIsNotOneFiniteNumberKeepsItsDefault) {
    struct Case {
        const char* text;
        double expected;  // 7 is the default
    };
    int n = 0;
    for (const Case& c : {Case{"12.5", 12.5}, Case{" 3 ", 3}, Case{"-2e3", -2000}, Case{"0", 0},
                          Case{"inf", 7}, Case{"-infinity", 7}, Case{"nan", 7}, Case{"NAN(1)", 7},
                          Case{"1e999", 7}, Case{"", 7}, Case{"12abc", 7}, Case{"ten", 7}}) {
        SCOPED_TRACE(c.text);
        // Each row needs a key of its own: the warning comes once per key, so a shared key would
        // silence the later refusals.
        const std::string key = "test.number" + std::to_string(n++);
        Settings::Override(key, c.text);
        Engine::LogCapture log;
        EXPECT_EQ(Settings::GetNumber(key, 7.0), c.expected);
        // No accepted row is worth 7, so getting 7 back can only mean that the default was used.
        const bool refused = c.expected == 7;
        EXPECT_EQ(log.Count("Setting " + key + " is not a finite number; its default 7 applies.",
                            Engine::LogLevel::Warning),
                  refused ? 1u : 0u);
        if (refused && *c.text) {
            EXPECT_FALSE(log.Contains(c.text)) << "the value is not quoted";
        }
        // Once per key is enough.
        EXPECT_EQ(Settings::GetNumber(key, 7.0), c.expected);
        EXPECT_EQ(log.Count("is not a finite number"), refused ? 1u : 0u);
    }
}

TEST_F(SettingsTest, AnInfiniteTimeoutFromTheEnvironmentIsRefusedToo) {
    ::setenv("CARTS_TEST_TIMEOUT", "INF", 1);
    Engine::LogCapture log;
    // The key maps to the variable by a CARTS_ prefix, capitals and an underscore for the dot.
    EXPECT_EQ(Settings::GetNumber("test.timeout", 10.0), 10.0);
    EXPECT_TRUE(log.Contains("Setting test.timeout is not a finite number; its default 10 applies."));
    ::setenv("CARTS_TEST_TIMEOUT", "2.5", 1);
    // The variable is read again on each call, so the earlier refusal does not stick to the key.
    EXPECT_EQ(Settings::GetNumber("test.timeout", 10.0), 2.5);
    ::unsetenv("CARTS_TEST_TIMEOUT");
}
