#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Loop.h"

using namespace Engine;

namespace {
using Clock = FramePacer::Clock;
using Ms = std::chrono::duration<double, std::milli>;

double At(Clock::time_point t, Clock::time_point zero) {
    return Ms(t - zero).count();
}
}  // namespace

// Each row: how long each frame's work takes (ms) at 25 fps (a 40 ms step), and when each next frame may
// start. A frame that ran over is made up after the next one, as long as the schedule is less than a step
// behind; further behind it starts over from the late frame's end instead of rushing frames out.
TEST(FramePacerTest, KeepsAFixedScheduleAndMakesUpForAFrameThatRanOver) {
    struct Case {
        const char* what;
        std::vector<double> work;
        std::vector<double> starts;
    };
    const std::vector<Case> cases = {
        {"frames that fit", {10, 30, 39}, {40, 80, 120}},
        {"one over, then made up", {10, 55, 10, 10}, {40, 95, 120, 160}},
        {"two over in a row", {50, 50, 10}, {50, 100, 120}},
        {"more than a step behind", {10, 130, 10}, {40, 170, 210}},
        {"exactly on time", {40, 40}, {40, 80}},
    };
    const auto zero = Clock::time_point{} + std::chrono::hours(1);
    for (const Case& c : cases) {
        FramePacer pacer;
        pacer.Restart(zero);
        auto start = zero;
        for (size_t i = 0; i < c.work.size(); ++i) {
            const auto end = start + std::chrono::duration_cast<Clock::duration>(Ms(c.work[i]));
            const auto next = pacer.After(end, Ms(40));
            const auto begins = next > end ? next : end;
            EXPECT_NEAR(At(begins, zero), c.starts[i], 1e-3) << c.what << ", frame " << i;
            start = begins;
        }
    }
}
