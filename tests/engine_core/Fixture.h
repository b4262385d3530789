/*
 * Base fixture that resets the global loop around a test and steps it by hand, 30 frames a second
 * by default.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/core/Loop.h"

// Every test starts from an empty engine.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Loop::ResetAll(); }
    void TearDown() override { Engine::Loop::ResetAll(); }
    void Frames(int n, double dt = 1.0 / 30.0) {
        for (int i = 0; i < n; ++i) Engine::Loop::Frame(dt);
    }
};
