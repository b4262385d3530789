#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What `carts` was asked to do.
struct CommandLine {
    bool headless = false;
    bool help = false;
    std::optional<std::uint64_t> frames;
    double dt = 1.0 / 30.0;
    std::optional<std::uint64_t> seed;
    std::string profileDir;
    std::string screenshot;
    std::uint64_t screenshotFrame = 60;
    std::string scene;
    // A scenario name (content/scenarios) or .json file that starts a new profile.
    std::string scenario;
    // Writes the visible UI as JSON after frame --at-frame.
    std::string uiDump;
    // Input events to play (JSON lines) and where to write the window's events.
    std::string replay;
    std::string record;
    // Window (or headless layout) size in points; 0: the default portrait 540x960.
    int width = 0;
    int height = 0;
    bool autoplay = false;
    bool autoplayUi = false;  // with autoplay: through the screen only
    bool debugOverlay = false;

    // Parses argv; on error fills `error` and returns false.
    bool Parse(const std::vector<std::string>& args, std::string& error);
    static const char* Usage();
};
