#pragma once
// A profile folder of its own for a test, with the shipped content: the block every suite that touches the
// store, the settings or the resources starts and ends with.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/persistence/Clock.h"
#include "core/persistence/SavePrefs.h"
#include "engine/core/Application.h"
#include "engine/core/Settings.h"
#include "engine/resources/Resources.h"
#include "engine/storage/Preferences.h"
#include "support/ContentDir.h"

namespace TestSupport {

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Makes an empty folder below /tmp named after `name`; the test fails when it cannot.
inline std::string MakeTempDir(const std::string& name) {
    std::string tmpl = "/tmp/carts-" + name + "-XXXXXX";
    if (!mkdtemp(tmpl.data())) {
        ADD_FAILURE() << "no temporary folder for " << name;
        return std::string();
    }
    return tmpl;
}

// A new empty profile folder with the shipped content and settings; the store and the clock as a new
// process finds them.
inline void OpenProfile(const std::string& dir) {
    Engine::Application::SetContentPath(ContentDir());
    Engine::Application::SetPersistentDataPath(dir);
    Engine::Settings::ClearOverrides();
    Engine::Settings::Reload();
    Engine::Resources::Reload();
    Engine::Preferences::Close();
    Data::SavePrefs::Reset();
    Data::Clock::SetDelta(0);
}

// Closes what the store holds open, forgets the setting overrides and removes the folder.
inline void CloseProfile(const std::string& dir) {
    Engine::Preferences::Close();
    Data::SavePrefs::Reset();
    Engine::Settings::ClearOverrides();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

}  // namespace TestSupport
