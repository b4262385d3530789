#pragma once
// Reading what the built game's --ui-dump wrote, and writing the --replay lines that tap on it.
#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "GameRun.h"

namespace TestSupport {

// The dump the game wrote; an empty list when it wrote none.
inline nlohmann::json ReadUiDump(const std::filesystem::path& file) {
    std::ifstream in(file);
    return in ? nlohmann::json::parse(in) : nlohmann::json::array();
}

// The `nth` visible element of that name (and parent, when given).
inline std::optional<nlohmann::json> Find(const nlohmann::json& ui, const std::string& name,
                                          const std::string& parent = "", int nth = 0) {
    for (const auto& e : ui)
        if (e["name"] == name && (parent.empty() || e["parent"] == parent) && nth-- == 0) return e;
    return std::nullopt;
}

// Whether some element shows exactly `text`.
inline bool Shows(const nlohmann::json& ui, const std::string& text) {
    for (const auto& e : ui)
        if (e["text"].is_string() && e["text"].get<std::string>() == text) return true;
    return false;
}

// The centre of an element's rectangle, in whole points.
inline std::array<int, 2> Centre(const nlohmann::json& e) {
    const auto& r = e["rect"];
    return {int(r[0].get<double>() + r[2].get<double>() / 2), int(r[1].get<double>() + r[3].get<double>() / 2)};
}

// One replay line: "tap", "press" or "release" at a point.
inline std::string InputLine(int frame, const std::string& type, int x, int y) {
    return "{\"frame\": " + std::to_string(frame) + ", \"type\": \"" + type + "\", \"x\": " + std::to_string(x) +
           ", \"y\": " + std::to_string(y) + "}";
}

// A replay file of taps (frame, x, y).
inline void WriteTaps(const std::filesystem::path& file, const std::vector<std::array<int, 3>>& taps) {
    std::ofstream out(file);
    for (const auto& t : taps) out << InputLine(t[0], "tap", t[1], t[2]) << "\n";
}

// What a headless run of the built game printed, and the screen it dumped.
struct UiDumpRun : GameRun {
    nlohmann::json ui = nlohmann::json::array();
};

// The built game run headless on `profile` to `frame` with these taps (frame, x, y) replayed, and its screen
// dumped at that frame; the replay and the dump are written in `dir`. `args` adds options right after
// --headless (size, scenario, seed); `env` goes before the program.
inline UiDumpRun RunToUiDump(const std::filesystem::path& dir, const std::filesystem::path& profile, int frame,
                             const std::vector<std::array<int, 3>>& taps, const std::string& args = "",
                             const std::string& env = "") {
    const std::filesystem::path replay = dir / "taps.jsonl", dump = dir / "ui.json";
    WriteTaps(replay, taps);
    std::filesystem::remove(dump);
    UiDumpRun run;
    static_cast<GameRun&>(run) =
        RunGame("--headless " + args + " --frames " + std::to_string(frame + 2) + " --at-frame " +
                    std::to_string(frame) + (taps.empty() ? "" : " --replay " + replay.string()) + " --ui-dump " +
                    dump.string() + " --profile-dir " + profile.string(),
                env);
    run.ui = ReadUiDump(dump);
    return run;
}

}  // namespace TestSupport
