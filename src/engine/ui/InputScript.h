#pragma once
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Input.h"

namespace Engine {

// Input written down as JSON lines, one happening a line, positions in window points from the top-left:
//   {"frame": 120, "type": "tap", "x": 270, "y": 480}
// Types and their fields ("finger": N makes press, release and move a touch, else they are the mouse's
// "button": "left" | "right" | "middle"):
//   tap      x, y [, finger]                  a finger down and up in the same frame
//   press    x, y [, button | finger]
//   release  x, y [, button | finger]
//   move     x, y [, finger]
//   drag     x, y, x2, y2 [, frames=10] [, button | finger]   press, one move a frame, release after
//   pinch    x, y, from, to [, frames=10] [, angle=0] [, turn=0]   two fingers about (x, y), their
//            distance going from `from` to `to` points and their line turning by `turn` degrees
//   wheel    dy [, dx] [, x, y]              notches, +dy away from the user; x, y move the mouse first
//   key      key [, action = "tap" | "down" | "up"]   key names as KeyCodeName gives them
// Frames count from 1 (Time::frameCount) and never go back from one line to the next; blank lines and
// lines starting with # are skipped.
struct ScriptedInput {
    std::uint64_t frame = 0;
    InputEvent event;  // positions in window points
};

class InputScript {
public:
    // Every line read into events in frame order; false with `error` naming the line ("line 3: ...").
    static bool Parse(std::istream& in, std::vector<ScriptedInput>& out, std::string& error);
    static bool Load(const std::string& path, std::vector<ScriptedInput>& out, std::string& error);
    // Queues the events on Input (Input::Schedule, window points).
    static void Schedule(const std::vector<ScriptedInput>& events);
    // A tap at a window point in `frame`, as a "tap" line plays it (a scripted player tapping what
    // ReadUiTree shows: ScheduleTap(frame, CentreOf(element))).
    static void ScheduleTap(std::uint64_t frame, Vector2 windowPoint, int finger = 0);
    // The last frame that holds an event (0 when none).
    static std::uint64_t LastFrame(const std::vector<ScriptedInput>& events);

    // One recorded event as a line of the same format (positions given in screen pixels are written as
    // window points); nullopt for what a replay cannot carry (focus loss).
    static std::optional<std::string> Line(std::uint64_t frame, const InputEvent& screenEvent);
};

}  // namespace Engine
