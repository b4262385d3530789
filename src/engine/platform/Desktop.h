#pragma once
#include <cstdint>
#include <string>

namespace Engine::GL {
class Renderer;
}

namespace Engine::Desktop {

struct Options {
    int width = 540;  // window size in screen points; portrait by default
    int height = 960;
    std::string title = "Carts & Coins";
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;
    int targetFrameRate = 60;  // -1: as fast as the machine goes
    // "auto": GL 3.3 core, else GLES 3.0 through EGL; "gl" or "es" forces one ($CARTS_GL overrides).
    std::string api = "auto";
    // Where the icon atlas is cached; empty: the profile folder's cache/.
    std::string cacheDir;
};

// Opens the window with its GL context, hooks the renderer into the frame loop's render phase and the
// window's input into Engine::Input. False, with the reason logged, when no window or context can be
// made (for example no display and no offscreen driver).
bool Open(const Options& options = {});
bool isOpen();
// While false the frame loop's render phase draws nothing (fast-forwarding a simulation between
// screenshots); Screenshot still draws. True after Open.
void SetDrawing(bool value);
// Closes the window (raises the application's quit first if it has not been raised).
void Close();

// The real-clock loop at the target frame rate until Application::Quit or the window closes;
// maxFrames 0 runs until then.
void Run(std::uint64_t maxFrames = 0);
// Exactly `frames` frames as fast as possible, each advancing time by one step of the target frame rate
// (1/60 s when uncapped), so a screenshot at frame N is the same on any machine; still pumps events.
void RunFrames(std::uint64_t frames);
// Frames of a fixed `step` of game time (0 frames: until quit), so a replay or a recording runs the same
// as headless; `paced` keeps them to the real clock for someone watching, else as fast as possible.
void RunFixed(std::uint64_t frames, double step, bool paced);
// Renders the current state once more, writes exactly that picture (drawable pixels) as a PNG and shows
// it. False, with a logged error, when there is no window or the file cannot be written.
bool Screenshot(const std::string& path);
// Writes the PNG after the given frame of Run / RunFrames has been drawn (frame numbers as Time::frameCount).
void ScreenshotAtFrame(const std::string& path, std::uint64_t frame);

int windowWidth();  // screen points
int windowHeight();
int drawableWidth();
int drawableHeight();
// Resizes the window (screen points).
void SetWindowSize(int width, int height);
GL::Renderer* renderer();

// Where the last frame's wall time went on the main thread, in milliseconds: the game's update (events
// to the render phase), issuing the draws (with a software renderer, its vertex work and binning), the
// wait for the frame's fence and the swap.
struct FrameTimes {
    double update = 0, draw = 0, wait = 0, swap = 0;
};
const FrameTimes& lastFrameTimes();
// "OpenGL 4.5 (Core Profile) Mesa ... | llvmpipe ..." once open.
std::string glInfo();
bool usingGles();

}  // namespace Engine::Desktop
