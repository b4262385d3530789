#pragma once
// A real window for the tests that look at what is drawn.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Loop.h"
#include "engine/platform/Desktop.h"
#include "support/Picture.h"
#include "support/TestDir.h"

namespace TestSupport {

// An offscreen window of `width` x `height` points that draws as fast as it can, its icon atlas cached in
// `cacheDir`; false when no GL context can be made on this machine.
inline bool OpenTestWindow(const std::string& cacheDir, int width = 540, int height = 960) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Engine::Desktop::Options options;
    options.width = width;
    options.height = height;
    options.vsync = false;
    options.targetFrameRate = -1;
    options.cacheDir = cacheDir;
    return Engine::Desktop::Open(options);
}

// After `frames` more frames, the window's picture written to dir/name.png and read into `pic`. Where the
// environment variable `keepVariable` names a folder, a copy goes there as keepPrefix + name.png, to look at.
inline void Shoot(const std::string& dir, const std::string& name, Picture& pic, std::uint64_t frames,
                  const char* keepVariable = nullptr, const std::string& keepPrefix = "") {
    Engine::Desktop::RunFrames(frames);
    const std::string path = dir + "/" + name + ".png";
    ASSERT_TRUE(Engine::Desktop::Screenshot(path)) << path;
    if (const char* keep = keepVariable ? std::getenv(keepVariable) : nullptr)
        std::filesystem::copy_file(path, std::filesystem::path(keep) / (keepPrefix + name + ".png"),
                                   std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(pic.Load(path)) << path;
}

// A test with its own profile folder (named after `kind`), a fresh frame loop and an offscreen window, all
// gone again after it. `open_` is false when no GL context can be made: such tests skip.
class WindowTest : public ::testing::Test {
protected:
    explicit WindowTest(std::string kind, int width = 540, int height = 960)
        : kind_(std::move(kind)), width_(width), height_(height) {}
    void SetUp() override {
        dir_ = TestDir(kind_);
        Engine::Application::SetPersistentDataPath(dir_.string());
        Engine::Loop::ResetAll();
        open_ = OpenTestWindow((dir_ / "cache").string(), width_, height_);
    }
    void TearDown() override {
        Engine::Desktop::Close();
        Engine::Loop::ResetAll();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::filesystem::path dir_;
    bool open_ = false;

private:
    std::string kind_;
    int width_, height_;
};

}  // namespace TestSupport
