/*
 * Opens an SDL window with an OpenGL context, turns SDL events into engine input and application
 * signals, and drives the frames. Opening also starts the renderer and adds it to the loop as a
 * system, so drawing happens inside the loop's frame. The run functions repeat the same three
 * steps in order: poll events, advance the loop, present. Presenting takes a due screenshot, waits
 * on the frame fence, adjusts the 3D scale and swaps the buffers. All of it shares one state
 * object, and a null window there means closed.
 */
#include "engine/platform/Desktop.h"

#include <SDL2/SDL.h>
#include <stb_image_write.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#endif

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/gl/FrameFence.h"
#include "engine/gl/Renderer.h"
#include "engine/gl/SceneTarget.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprites.h"
#include "engine/text/Fonts.h"
#include "engine/text/IconAtlas.h"
#include "engine/ui/Input.h"

namespace Engine::Desktop {

namespace {

// Everything that lives between opening and closing the window. Drawable sizes are in pixels and
// window sizes in points; the two differ on high-density displays.
struct State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<GL::Renderer> renderer;
    GL::FrameFence frames;
    bool gles = false;
    bool quitRaised = false;
    // When false, the render system and the frame fence are skipped, while events, updates and
    // buffer swaps go on.
    bool drawing = true;
    Loop::SystemId renderSystem = 0;
    std::map<SDL_FingerID, int> fingers;  // SDL finger → small stable id while down
    // An empty path means no screenshot is waiting; there is room for one request.
    std::string pendingShot;
    std::uint64_t pendingShotFrame = 0;
    int drawableW = 0, drawableH = 0;
    int windowW = 0, windowH = 0;
    // The 3D view's scale: fixed by the setting, or (auto) following the frame times of real-time runs.
    bool autoScale = true;
    // Set only by StartAdapting. While false, Present leaves the renderer's scale alone.
    bool adapting = false;
    GL::ResolutionScaler scaler;
    // Taken at the start of PollEvents; the update time and the scaler's frame time are both
    // measured from it.
    std::chrono::steady_clock::time_point frameStart = std::chrono::steady_clock::now();
    FrameTimes times;
};

double MsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Built on first use, so it does not depend on the order in which other globals are constructed.
State& S() {
    static State s;
    return s;
}

void* GetProc(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

// Reads both sizes afresh and passes them on. A window of 800x600 points with a drawable of
// 1600x1200 pixels gives 0.5 points per pixel on each axis. The lower bound of 1 keeps a zero size
// from dividing by zero.
void UpdateSizes() {
    auto& s = S();
    SDL_GL_GetDrawableSize(s.window, &s.drawableW, &s.drawableH);
    SDL_GetWindowSize(s.window, &s.windowW, &s.windowH);
    Screen::SetSize(s.drawableW, s.drawableH);
    Input::SetPointsPerPixel({float(std::max(1, s.windowW)) / float(std::max(1, s.drawableW)),
                              float(std::max(1, s.windowH)) / float(std::max(1, s.drawableH))});
    // The display's figure is scaled by pixels per point: 96 becomes 192 when the drawable is
    // twice as wide as the window. If the query fails, the earlier DPI stays.
    float ddpi = 0;
    if (SDL_GetDisplayDPI(std::max(0, SDL_GetWindowDisplayIndex(s.window)), &ddpi, nullptr, nullptr) == 0 &&
        ddpi > 0)
        Screen::SetDpi(ddpi * float(s.drawableW) / float(std::max(1, s.windowW)));
}

// Window points (y down) to screen pixels (y up).
Vector2 ToScreen(int x, int y) {
    // With an 800x600 window on a 1600x1200 drawable, the point (100, 50) becomes (200, 1100):
    // both axes are doubled, then y is counted from the bottom.
    auto& s = S();
    float sx = float(s.drawableW) / float(std::max(1, s.windowW)),
          sy = float(s.drawableH) / float(std::max(1, s.windowH));
    return {float(x) * sx, float(s.drawableH) - float(y) * sy};
}

MouseButton ToButton(Uint8 b) {
    if (b == SDL_BUTTON_RIGHT) return MouseButton::Right;
    if (b == SDL_BUTTON_MIDDLE) return MouseButton::Middle;
    // Any further button, such as a side button, also counts as the left one.
    return MouseButton::Left;
}

// Letters, digits and function keys are mapped by their offset within a run of consecutive codes:
// SDLK_c is two past SDLK_a and gives 'A' + 2, which is 'C'. Keys without a mapping give None, and
// Translate drops those.
KeyCode ToKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int('A') + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int('0') + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        case SDLK_AC_BACK:
            return KeyCode::Back;
        default:
            return KeyCode::None;
    }
}

// Gives a finger the lowest number not in use. With 0 and 1 down, lifting 0 and touching again
// yields 0, while the other finger stays 1. An unknown finger gives -1 unless create is set.
int FingerId(SDL_FingerID id, bool create) {
    auto& f = S().fingers;
    auto it = f.find(id);
    if (it != f.end()) return it->second;
    if (!create) return -1;
    int next = 0;
    while (std::any_of(f.begin(), f.end(), [&](auto& p) { return p.second == next; })) ++next;
    f[id] = next;
    return next;
}

// Sends one SDL event on, either to Application for lifecycle changes or to the Input queue.
// Positions are converted with the sizes last stored by UpdateSizes, so a resize has to be handled
// before the pointer events that follow it.
void Translate(const SDL_Event& e) {
    auto& s = S();
    switch (e.type) {
        case SDL_QUIT:
            Application::Quit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            Application::RaisePause(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            Application::RaisePause(false);
            break;
        case SDL_APP_TERMINATING:
            Application::Quit();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    Application::RaiseFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST: {
                    InputEvent ev;
                    ev.type = InputEvent::Type::FocusLost;
                    Input::Push(ev);
                    // Fingers still down are forgotten here, so their later moves and releases
                    // find no id and are dropped.
                    s.fingers.clear();
                    Application::RaiseFocus(false);
                    break;
                }
                case SDL_WINDOWEVENT_MINIMIZED:
                    Application::RaisePause(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    Application::RaisePause(false);
                    break;
                // One resize can bring both events. UpdateSizes reads the current sizes each time,
                // so the second only repeats the work.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateSizes();
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    Application::Quit();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry it
            Input::Push(
                e.type == SDL_MOUSEBUTTONDOWN
                    ? InputEvent::MouseDown(ToScreen(e.button.x, e.button.y), ToButton(e.button.button))
                    : InputEvent::MouseUp(ToScreen(e.button.x, e.button.y), ToButton(e.button.button)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Input::Push(InputEvent::MouseMove(ToScreen(e.motion.x, e.motion.y)));
            break;
        case SDL_MOUSEWHEEL: {
            // SDL marks the wheel as flipped when the system reverses scrolling; the factor of -1
            // undoes that.
            float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            Input::Push(InputEvent::Wheel(Vector2(e.wheel.preciseX, e.wheel.preciseY) * dir));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window with y down, so they need the
            // drawable size and not ToScreen. A y of 0.25 on 1200 pixels becomes 900.
            Vector2 p{e.tfinger.x * float(s.drawableW), (1.f - e.tfinger.y) * float(s.drawableH)};
            if (e.type == SDL_FINGERDOWN) {
                Input::Push(
                    InputEvent::Touch(InputEvent::Type::TouchDown, FingerId(e.tfinger.fingerId, true), p));
            } else if (e.type == SDL_FINGERMOTION) {
                // A move never creates an id: a finger whose press was not seen, or was cleared
                // with the focus, stays ignored.
                int id = FingerId(e.tfinger.fingerId, false);
                if (id >= 0) Input::Push(InputEvent::Touch(InputEvent::Type::TouchMove, id, p));
            } else {
                int id = FingerId(e.tfinger.fingerId, false);
                if (id >= 0) Input::Push(InputEvent::Touch(InputEvent::Type::TouchUp, id, p));
                // Erased only after the release is pushed, because the lookup needs the entry.
                // From here its number is free for the next finger.
                s.fingers.erase(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key makes SDL repeat the press; only the first one goes through.
            if (e.key.repeat) break;
            KeyCode k = ToKey(e.key.keysym.sym);
            if (k != KeyCode::None)
                Input::Push(InputEvent::Key(
                    e.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, k));
            break;
        }
        default:
            break;
    }
}

void PollEvents() {
    // The clock starts before the events are read, so handling them counts towards the frame's
    // time.
    S().frameStart = std::chrono::steady_clock::now();
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e);
}

// Saves the current framebuffer at drawable size. It has to run after drawing and before the swap,
// since the back buffer's content is undefined once swapped.
bool WritePng(const std::string& path) {
    auto& s = S();
    std::vector<std::uint8_t> rgba;
    if (!s.renderer->ReadPixels(s.drawableW, s.drawableH, rgba)) {
        Debug::LogError("Screenshot cannot read the framebuffer.");
        return false;
    }
    // Opaque, as the window shows it.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    // An error in creating the folder is not reported here; it shows up as a failed write below.
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // OpenGL counts rows from the bottom and PNG from the top. The flag is global to
    // stb_image_write, so it is set back right after the write.
    stbi_flip_vertically_on_write(1);
    int ok = stbi_write_png(path.c_str(), s.drawableW, s.drawableH, 4, rgba.data(), s.drawableW * 4);
    stbi_flip_vertically_on_write(0);
    if (!ok) {
        Debug::LogError("Screenshot cannot be written: " + path);
        return false;
    }
    Debug::Log("Screenshot written: " + path);
    return true;
}

// Every ten seconds of drawing the log says how fast the window went: the figure a slow device reports.
void LogFrameRate() {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point start = Clock::now();
    static int frames = 0;
    // While drawing is off the count starts over, otherwise the idle time would pull the next
    // figure down.
    if (!S().drawing) {
        start = Clock::now();
        frames = 0;
        return;
    }
    ++frames;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (seconds < 10.0) return;
    char line[96];
    // 600 frames in 10 seconds are logged as 60.0 fps.
    std::snprintf(line, sizeof line, "Frame rate: %.1f fps over %.0f s", double(frames) / seconds, seconds);
    Debug::Log(line);
    start = Clock::now();
    frames = 0;
}

// The driver's per-frame blocks and a scene load's temporaries leave freed pages inside the heap that
// the allocator keeps; handing them back every few seconds keeps the resident size to what is in use.
void GiveBackFreedMemory() {
#if defined(__GLIBC__)
    using Clock = std::chrono::steady_clock;
    // Trimming walks the heap and costs time, so it runs at most once in three seconds.
    static Clock::time_point last = Clock::now();
    if (Clock::now() - last < std::chrono::seconds(3)) return;
    last = Clock::now();
    malloc_trim(0);
#endif
}

// Ends a frame, after the loop has drawn it. The order matters: the screenshot needs the back
// buffer before the swap, and the scaler's time is taken before the swap so that waiting for the
// display does not count as work.
void Present() {
    auto& s = S();
    if (!s.window) return;
    // The comparison is "at or after", so a request for a frame that has already passed is met at
    // the next present. The path is cleared even if writing fails, so there is one attempt.
    if (!s.pendingShot.empty() && Time::frameCount() >= s.pendingShotFrame) {
        WritePng(s.pendingShot);
        s.pendingShot.clear();
    }
    auto t = std::chrono::steady_clock::now();
    if (s.renderer && s.drawing) {
        s.frames.EndFrame();
        s.times.wait = MsSince(t);
        // The frame's work, its last draw done included and the wait for the display left out.
        if (s.adapting) {
            const int fps = Time::targetFrameRate();
            // The budget in milliseconds: 30 fps gives 33.3, and a target of zero or less counts
            // as 60 and gives 16.7.
            s.scaler.SetBudget(1000.0 / (fps > 0 ? fps : 60));
            // This frame is already drawn, so the new scale takes effect with the next one.
            s.renderer->resolutionScale = s.scaler.AddFrame(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s.frameStart).count());
        }
    }
    t = std::chrono::steady_clock::now();
    SDL_GL_SwapWindow(s.window);
    s.times.swap = MsSince(t);
    LogFrameRate();
    GiveBackFreedMemory();
}

// "render.scale": "auto" (the default) starts the 3D view at full size and lets real-time runs lower it
// step by step, down to "render.scale_floor", while frames run over the target frame rate's budget;
// a number from 0.25 to 1 fixes it. Runs at a fixed step (screenshots, replays) keep the start scale, so
// their pictures do not depend on the machine.
void ReadScaleSettings() {
    // Needs the renderer to exist, as it writes the scale straight into it.
    auto& s = S();
    const std::string value = Settings::GetString("render.scale", "auto");
    s.autoScale = value.empty() || value == "auto";
    const double fixed = s.autoScale ? 1.0 : Settings::GetNumber("render.scale", 1.0);
    // Out-of-range numbers are pulled in: 0.1 becomes 0.25 and 2 becomes 1.
    s.renderer->resolutionScale = float(std::clamp(fixed, 0.25, 1.0));
    s.adapting = false;
}

// Called by Run alone, which is why the fixed-step runs keep the scale they started with. It does
// nothing when the setting fixes the scale.
void StartAdapting() {
    auto& s = S();
    if (!s.renderer || !s.autoScale) return;
    GL::ResolutionScaler::Config c;
    c.floor = float(std::clamp(Settings::GetNumber("render.scale_floor", 0.6), 0.25, 1.0));
    // A fresh scaler, so frame times from an earlier run do not influence this one.
    s.scaler = GL::ResolutionScaler(c);
    s.renderer->resolutionScale = s.scaler.scale();
    s.adapting = true;
}

// Makes a window and a context for one kind of OpenGL, ES 3.0 or 3.3 core. On failure it leaves
// the window and context null, so the caller can try the other kind.
bool CreateWindowAndContext(const Options& o, bool es) {
    auto& s = S();
    // Attributes must be set before the window is created. The reset clears what an earlier failed
    // attempt left behind.
    SDL_GL_ResetAttributes();
    if (es) {
        SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "0");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | (o.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                   (o.highDpi ? SDL_WINDOW_ALLOW_HIGHDPI : 0);
    s.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, o.width), std::max(1, o.height), flags);
    if (!s.window) {
        Debug::LogWarning(std::string("Window cannot be created: ") + SDL_GetError());
        return false;
    }
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context) {
        Debug::LogWarning(std::string(es ? "OpenGL ES 3.0" : "OpenGL 3.3 core") +
                          " context cannot be created: " + SDL_GetError());
        // The window goes too, since its pixel format was chosen for the attributes of this
        // attempt.
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(s.window, s.context);
    s.gles = es;
    return true;
}

}  // namespace

#ifdef __EMSCRIPTEN__
namespace {
// Zero means no frame has run yet, which gives the first frame a step of 0 instead of the time
// since the page loaded.
double g_lastFrameMs = 0;
// One frame a browser animation frame: the page paces it and stops it while hidden.
void WebFrame() {
    const double now = emscripten_get_now();
    const double dt = g_lastFrameMs > 0 ? (now - g_lastFrameMs) / 1000.0 : 0.0;
    g_lastFrameMs = now;
    PollEvents();
    Loop::Frame(dt);
    Present();
}
// A hidden page gets no frames, so its pause (and the save that follows) is raised right here.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    Application::RaisePause(e->hidden != 0);
    return EM_TRUE;
}
}  // namespace
#endif

// Sets everything up in order of need: video, window and context, sizes, renderer, then the parts
// that draw through them. An already open window returns true and the new options are ignored.
// Each failure takes down what was made so far, so a later call can start again.
bool Open(const Options& given) {
    auto& s = S();
    if (s.window) return true;
    Options o = given;
#ifdef __EMSCRIPTEN__
    // The canvas fills the page: the window takes the page's size in CSS points.
    o.width = EM_ASM_INT({ return window.innerWidth; });
    o.height = EM_ASM_INT({ return window.innerHeight; });
    // WebGL 2 corresponds to OpenGL ES 3.0, so the desktop profile is not tried first.
    o.api = "es";
    if (o.cacheDir.empty()) o.cacheDir = "/icons";  // the atlas the native game drew, shipped with the page
#endif
    // Keeps SDL from making touch events out of mouse input. Translate drops the reverse case, so
    // one press does not arrive twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Keeps a fullscreen window from minimising when it loses focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Debug::LogError(std::string("Video cannot be initialised: ") + SDL_GetError());
        return false;
    }
    std::string api = o.api;
    // The environment variable takes precedence over the option.
    if (const char* env = std::getenv("CARTS_GL")) api = env;
    bool made = false;
    // "es" tries only ES and "gl" only the core profile; any other value tries core first and
    // falls back to ES.
    if (api != "es") made = CreateWindowAndContext(o, false);
    if (!made && api != "gl") made = CreateWindowAndContext(o, true);
    if (!made) {
        Debug::LogError(
            "No OpenGL 3.3 core or OpenGL ES 3.0 context can be created; the game cannot show a window.");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    UpdateSizes();
    s.renderer = std::make_unique<GL::Renderer>();
    // The renderer is released while its context still exists, and the context before its window.
    if (!s.renderer->Initialize(&GetProc, s.gles)) {
        Debug::LogError("The renderer cannot start on this OpenGL context.");
        s.renderer.reset();
        SDL_GL_DeleteContext(s.context);
        SDL_DestroyWindow(s.window);
        s.context = nullptr;
        s.window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    Debug::Log("Window " + std::to_string(s.drawableW) + "x" + std::to_string(s.drawableH) + ", " +
               s.renderer->info());
    // A software renderer shares the cores with the game: a second frame in flight there only holds another
    // frame of binned triangles; a GPU works beside the CPU, so it gets one frame ahead.
    const std::string info = s.renderer->info();
    // These two names are Mesa's software rasterisers.
    const bool software =
        info.find("llvmpipe") != std::string::npos || info.find("softpipe") != std::string::npos;
    s.frames = GL::FrameFence(software ? 1 : 2);
    Time::SetTargetFrameRate(o.targetFrameRate);
    // Has to follow the renderer's creation, which it dereferences.
    ReadScaleSettings();
    Fonts::InstallMeasurer();
    Sprites::InstallBuiltins();
    std::string cache = o.cacheDir.empty()
                            ? (std::filesystem::path(Application::persistentDataPath()) / "cache").string()
                            : o.cacheDir;
    IconAtlas::Load(cache);
    Input::Install();
    s.quitRaised = false;
    s.drawing = true;
    // Runs inside Loop::Frame, between PollEvents and Present. Clearing the times first leaves
    // wait and swap at zero until Present fills them in, so a frame that is not drawn does not
    // show an old wait.
    s.renderSystem = Loop::AddSystem(Loop::Phase::Render, "renderer", [] {
        auto& st = S();
        const auto t = std::chrono::steady_clock::now();
        st.times = FrameTimes{};
        // The time from the start of polling to here, which covers events and the loop's work
        // before rendering.
        st.times.update = MsSince(st.frameStart);
        if (st.renderer && st.window && st.drawing) st.renderer->Render(st.drawableW, st.drawableH);
        st.times.draw = MsSince(t);
    });
    return true;
}

void SetDrawing(bool value) {
    S().drawing = value;
}

bool isOpen() {
    return S().window != nullptr;
}

// Takes things down in the reverse order of Open. Calling it without a window does nothing.
void Close() {
    auto& s = S();
    if (!s.window) return;
    // Quit is raised while the window and renderer still exist, so handlers can use them. The flag
    // and isQuitting keep it from being raised twice.
    if (!s.quitRaised && !Application::isQuitting()) Application::RaiseQuit();
    s.quitRaised = true;
    // The system goes before the renderer, so the loop keeps no callback for a closed window.
    if (s.renderSystem) Loop::RemoveSystem(s.renderSystem);
    s.renderSystem = 0;
    // The fences and the renderer hold OpenGL objects, so both are released before the context is
    // deleted.
    s.frames.Reset();
    if (s.renderer) s.renderer->Shutdown();
    s.renderer.reset();
    SDL_GL_DeleteContext(s.context);
    SDL_DestroyWindow(s.window);
    s.context = nullptr;
    s.window = nullptr;
    s.fingers.clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Runs in real time, with steps that follow the clock; the only mode in which the 3D scale may
// adapt. In the browser maxFrames is not used, since the page drives the frames.
void Run(std::uint64_t maxFrames) {
    if (!S().window) return;
    StartAdapting();
#ifdef __EMSCRIPTEN__
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    emscripten_set_main_loop(WebFrame, 0, 1);  // hands the frames to the browser; does not return
#endif
    RealtimeRunner runner;
    runner.Run(&PollEvents, &Present, maxFrames);
    S().adapting = false;
}

// Runs exactly the given number of frames unless a quit is requested, as fast as presenting
// allows. Zero frames runs none, unlike RunFixed, where zero means until quit.
void RunFrames(std::uint64_t frames) {
    if (!S().window) return;
    // A fixed step: the picture at frame N is the same on a fast and on a slow machine.
    int fps = Time::targetFrameRate();
    // Read once, so changing the target rate during the run does not alter the step.
    double step = 1.0 / (fps > 0 ? fps : 60);
    for (std::uint64_t i = 0; i < frames && !Application::quitRequested(); ++i) {
        PollEvents();
        // Polling may itself have brought the quit; this check keeps another frame from running
        // after it.
        if (Application::quitRequested()) break;
        Loop::Frame(step);
        Present();
    }
}

// Advances the loop by the same step each frame, whatever the real time. With paced set it also
// sleeps to match the clock; otherwise it goes on at once.
void RunFixed(std::uint64_t frames, double step, bool paced) {
    if (!S().window) return;
    // Written as a negation so that NaN falls back to 1/60 as well as zero and negative steps.
    if (!(step > 0)) step = 1.0 / 60.0;
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    for (std::uint64_t i = 0; (frames == 0 || i < frames) && !Application::quitRequested(); ++i) {
        PollEvents();
        if (Application::quitRequested()) break;
        Loop::Frame(step);
        Present();
        if (paced) {
            // The deadline moves on from the previous deadline, not from now, so small sleep
            // errors do not add up. At 1/60 a frame that took 10 ms sleeps about 6.7 ms.
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(step));
            const auto now = Clock::now();
            // When late by up to 250 ms the next frames skip the sleep until they have caught up;
            // beyond that the schedule restarts from now.
            if (next > now)
                std::this_thread::sleep_until(next);
            else if (now - next > std::chrono::milliseconds(250))
                next = now;  // a slow frame does not make the next ones rush
        }
    }
}

// Draws the present state at once without advancing the loop, so no game time passes.
bool Screenshot(const std::string& path) {
    auto& s = S();
    if (!s.window || !s.renderer) {
        Debug::LogError("Screenshot needs an open window: " + path);
        return false;
    }
    // Drawn anew because the back buffer cannot be relied on after the last swap.
    s.renderer->Render(s.drawableW, s.drawableH);
    bool ok = WritePng(path);
    SDL_GL_SwapWindow(s.window);
    return ok;
}

// Only stores the request; Present fulfils it when Time::frameCount reaches the frame. A second
// call before then replaces the first.
void ScreenshotAtFrame(const std::string& path, std::uint64_t frame) {
    S().pendingShot = path;
    S().pendingShotFrame = frame;
}

int windowWidth() {
    return S().windowW;
}
int windowHeight() {
    return S().windowH;
}
int drawableWidth() {
    return S().drawableW;
}
int drawableHeight() {
    return S().drawableH;
}
void SetWindowSize(int w, int h) {
    if (!S().window) return;
    SDL_SetWindowSize(S().window, std::max(1, w), std::max(1, h));
    // Updated here as well as on the resize event, so the new sizes can be read as soon as this
    // returns.
    UpdateSizes();
}
// Null while no window is open. The state keeps ownership, so the pointer must not be used after
// Close.
GL::Renderer* renderer() {
    return S().renderer.get();
}
// Refers to the live record, which the next frame overwrites; copy it to keep the values.
const FrameTimes& lastFrameTimes() {
    return S().times;
}
std::string glInfo() {
    return S().renderer ? S().renderer->info() : std::string();
}
// Tells which kind of context was made last; Close does not reset it.
bool usingGles() {
    return S().gles;
}

}  // namespace Engine::Desktop
