/*
 * Gives the customer tests a shared base that registers the render, world and customers components
 * and steps the game without a window in fixed frames of 0.02 seconds, so that equal runs take
 * equal numbers of frames.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/render/Renderers.h"
#include "engine/resources/Resources.h"
#include "game/customers/CustomersComponents.h"
#include "game/world/WorldComponents.h"
#include "support/PrefabFolder.h"

namespace CustomersTest {

namespace fs = std::filesystem;

constexpr double Step = 1.0 / 50.0;

// A fresh loop, the components registered, a temporary profile and content folder for prefab files.
class Fixture : public TestSupport::PrefabFolderFixture {
protected:
    Fixture() : PrefabFolderFixture("customers") {}
    void RegisterComponents() override {
        Engine::RegisterRenderComponents();
        Game::RegisterWorldComponents();
        Game::RegisterCustomersComponents();
    }
    static void Run(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame, so a quotient of 9.999 for 0.2
        // seconds still runs 10 frames.
        Engine::HeadlessRunner(Step).RunFrames(static_cast<std::uint64_t>(seconds / Step + 0.5));
    }
};

}  // namespace CustomersTest
