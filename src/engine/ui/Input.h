#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Screen.h"

namespace Engine {

// Screen coordinates everywhere in the engine: pixels, origin at the bottom-left corner, y up.
// The platform flips its window coordinates (y down) before feeding them in and keeps Screen's size.

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// Letters and digits are their ASCII upper-case codes; the rest come after 256.
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = '0',
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 'A',
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    LeftArrow = 256,
    RightArrow,
    UpArrow,
    DownArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Back,  // the phone's back button
};

// "Escape", "Space", "A", "7", "F5", "LeftArrow"...: the enum's own names; an unknown name gives None.
std::string KeyCodeName(KeyCode key);
KeyCode KeyCodeFromName(const std::string& name);

// One backend-neutral input happening, as the platform reports it.
struct InputEvent {
    enum class Type {
        MouseDown,
        MouseUp,
        MouseMove,
        Wheel,  // scroll: +y is away from the user (scroll up)
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        KeyDown,
        KeyUp,
        FocusLost,  // everything held is released
    };
    Type type = Type::MouseMove;
    Vector2 position{0, 0};  // mouse and touch, screen pixels
    MouseButton button = MouseButton::Left;
    int fingerId = 0;      // touch: stable while the finger is down
    Vector2 scroll{0, 0};  // wheel
    KeyCode key = KeyCode::None;

    static InputEvent MouseDown(Vector2 p, MouseButton b = MouseButton::Left) {
        InputEvent e;
        e.type = Type::MouseDown;
        e.position = p;
        e.button = b;
        return e;
    }
    static InputEvent MouseUp(Vector2 p, MouseButton b = MouseButton::Left) {
        InputEvent e = MouseDown(p, b);
        e.type = Type::MouseUp;
        return e;
    }
    static InputEvent MouseMove(Vector2 p) {
        InputEvent e;
        e.type = Type::MouseMove;
        e.position = p;
        return e;
    }
    static InputEvent Wheel(Vector2 delta) {
        InputEvent e;
        e.type = Type::Wheel;
        e.scroll = delta;
        return e;
    }
    static InputEvent Touch(Type type, int fingerId, Vector2 p) {
        InputEvent e;
        e.type = type;
        e.fingerId = fingerId;
        e.position = p;
        return e;
    }
    static InputEvent Key(Type type, KeyCode key) {
        InputEvent e;
        e.type = type;
        e.key = key;
        return e;
    }
};

struct Touch {
    int fingerId = 0;
    Vector2 position{0, 0};
    Vector2 deltaPosition{0, 0};  // since the last frame
    Vector2 startPosition{0, 0};
    TouchPhase phase = TouchPhase::Began;
};

// The input queue and the polled state game code reads. The platform pushes events as they come; once a
// frame (the first time anything asks in a new frame, or explicitly through NewFrame) the queued events
// become the frame's events and the polled state is brought up to date.
class Input {
public:
    static void Push(const InputEvent& event);

    // Takes the queued events into a new input frame. Called by the frame loop's input step.
    static void NewFrame();
    // NewFrame once per loop frame; everything below calls it.
    static void Sync();
    // Counts input frames, so a consumer can tell whether it already saw this frame's events.
    static std::uint64_t frameIndex();
    // The events of the current input frame, in the order they happened.
    static const std::vector<InputEvent>& frameEvents();

    static Vector2 mousePosition();
    static bool mousePresent();  // a mouse event was seen (desktop)
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mouseScrollDelta();

    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();

    // The first finger also drives mouse button 0 and the mouse position of the polled state, so code
    // written for the mouse works on a phone (the event system keeps fingers and mouse apart).
    static bool simulateMouseWithTouches();
    static void SetSimulateMouseWithTouches(bool value);

    // Queues an event for the input frame taken in loop frame `frame` (Time::frameCount), behind what the
    // platform pushed for that frame; a frame already past delivers it in the next input frame. With
    // `windowPoint` the position is in window points from the top-left (as replays and the UI dump give
    // them) and becomes screen pixels when it is delivered.
    static void Schedule(std::uint64_t frame, const InputEvent& event, bool windowPoint = false);
    // Events still waiting for their frame.
    static std::size_t scheduledCount();

    // Sees every event as it becomes part of an input frame, with the loop frame it belongs to (recording).
    using Observer = std::function<void(std::uint64_t frame, const InputEvent& event)>;
    static void SetObserver(Observer observer);

    // Window points (origin top-left, y down) per screen pixel: the platform sets it (high-DPI windows
    // have fewer points than pixels); 1 without a window.
    static void SetPointsPerPixel(Vector2 scale);
    static Vector2 ToWindowPoint(Vector2 screen);
    static Vector2 FromWindowPoint(Vector2 point);

    // Hooks the input step into the frame loop's EarlyUpdate (idempotent; the platform calls it).
    static void Install();
    // Drops every queued event and all state (tests, focus loss).
    static void Reset();
};

}  // namespace Engine
