/*
 * Brackets each derived test with resets of the engine's static services, which would otherwise
 * carry state from one test to the next. SetUp points the engine at folders under root before it
 * reloads resources and opens the preferences there. TearDown resets and closes the same services,
 * then deletes root. In between, tests add files with WriteContent and let time run with Pump.
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Loop.h"
#include "engine/core/Settings.h"
#include "engine/resources/Resources.h"
#include "engine/storage/Preferences.h"
#include "support/TestDir.h"

// Every test gets an empty engine, its own content folder and profile folder.
class TablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Loop::ResetAll();
        root = TestSupport::TestDir("tables");
        std::filesystem::create_directories(root / "content");
        std::filesystem::create_directories(root / "profile");
        Engine::Application::SetContentPath((root / "content").string());
        Engine::Application::SetPersistentDataPath((root / "profile").string());
        Engine::Resources::Reload();
        Engine::Settings::ClearOverrides();
        Engine::Preferences::Close();
        Engine::Preferences::Open((root / "profile" / "prefs.sqlite3").string());
    }
    void TearDown() override {
        Engine::Loop::ResetAll();
        Engine::Settings::ClearOverrides();
        Engine::Preferences::Close();
        Engine::Resources::Reload();
        // Comes after Close because prefs.sqlite3 lies inside root.
        std::filesystem::remove_all(root);
    }

    // Writes content/<relative> (folders created).
    void WriteContent(const std::string& relative, const std::string& text) {
        auto path = root / "content" / relative;
        std::filesystem::create_directories(path.parent_path());
        // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
        // the file closed before Reload runs.
        std::ofstream(path, std::ios::binary) << text;
        Engine::Resources::Reload();
    }

    // Real frames with short real sleeps until `done` holds or `limit` seconds passed; the seconds taken.
    static double Pump(const std::function<bool()>& done, double limit = 10) {
        const auto start = std::chrono::steady_clock::now();
        double seconds = 0;
        // The condition is asked before the first frame, so one that already holds returns 0. A
        // timeout raises no failure here: the caller has to check.
        while (!done() && seconds < limit) {
            Engine::Loop::Frame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        return seconds;
    }

    std::filesystem::path root;
};
