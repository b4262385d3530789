/*
 * Turns a stream of mouse, touch, key and focus events into state that game code can poll, with
 * the same answers for a whole frame. Events wait in a queue guarded by a mutex until NewFrame
 * swaps them out, appends scripted events that are due, shows them to the observer and applies
 * them in order. The frame's pollers call Sync first, so whichever runs first in a loop frame
 * triggers that work and later ones read the result. Settings, scheduling and coordinate
 * conversion act on the shared state at once, without Sync.
 */
#include "engine/ui/Input.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"

namespace Engine {

namespace {
struct State {
    // Guards only queue and overflowReported. The rest is read and written without a lock, so it
    // belongs to the thread that runs the frame.
    std::mutex queueMutex;  // the platform may push from its event thread
    std::vector<InputEvent> queue;
    std::vector<InputEvent> frame;
    std::uint64_t frameIndex = 0;
    // The all-ones start value matches no real frame count, so the first Sync takes a frame even
    // when the count is still 0.
    std::uint64_t syncedLoopFrame = ~0ull;

    Vector2 mouse{0, 0};
    bool mousePresent = false;
    // Held state lasts across frames, while the Down and Up arrays cover one input frame. A press
    // and release within one frame leaves buttons false with both Down and Up true.
    bool buttons[3] = {false, false, false};
    bool buttonsDown[3] = {false, false, false};
    bool buttonsUp[3] = {false, false, false};
    Vector2 scroll{0, 0};

    std::vector<Touch> touches;
    std::set<int> keys, keysDown, keysUp;
    bool installed = false;
    bool simulateMouse = true;
    int mouseFinger = -1;  // the finger standing in for the mouse
    bool overflowReported = false;

    // An event waiting for its loop frame; order keeps events of the same frame in the sequence
    // they were scheduled.
    struct Scheduled {
        std::uint64_t frame;
        std::uint64_t order;
        InputEvent event;
        bool windowPoint;
    };
    std::vector<Scheduled> scheduled;  // sorted by frame, then order
    std::uint64_t scheduleOrder = 0;
    Input::Observer observer;
    Vector2 pointsPerPixel{1, 1};
};

// Built on first use, and C++ makes that initialisation thread-safe, so a Push from another thread
// may be the first call.
State& S() {
    static State s;
    return s;
}

// Gives -1 for anything outside 0 to 2, which callers must test before indexing the button arrays.
int ButtonIndex(int b) {
    return b >= 0 && b < 3 ? b : -1;
}

bool FindAnyDown(const std::vector<Touch>& touches) {
    for (auto& t : touches)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return true;
    return false;
}

// Skips finished touches, because a finger id can be reused while its ended touch is still listed
// for the frame.
Touch* FindTouch(std::vector<Touch>& touches, int id) {
    for (auto& t : touches)
        if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
    return nullptr;
}
}  // namespace

void Input::Push(const InputEvent& event) {
    auto& s = S();
    std::lock_guard lock(s.queueMutex);
    // A runaway backend must not grow the queue without bound.
    if (s.queue.size() < 4096) {
        s.queue.push_back(event);
        s.overflowReported = false;
    } else if (!s.overflowReported) {
        // One warning per run of drops: the flag is cleared again by the next event that fits.
        s.overflowReported = true;
        Debug::LogWarning("Input: more than 4096 events in one frame, the rest are dropped");
    }
}

void Input::NewFrame() {
    auto& s = S();
    // Set before the observer runs, so an observer that polls Input finds the frame already synced
    // and does not re-enter NewFrame.
    s.syncedLoopFrame = Time::frameCount();
    {
        std::lock_guard lock(s.queueMutex);
        // Swapping keeps the lock short and lets the two vectors reuse each other's storage; the
        // old frame's events land in queue and are cleared there.
        s.frame.swap(s.queue);
        s.queue.clear();
    }
    // Scripted events join behind the platform's, exactly as if the window had sent them.
    size_t due = 0;
    while (due < s.scheduled.size() && s.scheduled[due].frame <= s.syncedLoopFrame) ++due;
    for (size_t i = 0; i < due; ++i) {
        InputEvent e = s.scheduled[i].event;
        // Converted at delivery rather than in Schedule, so the screen height and scale of this
        // frame apply.
        if (s.scheduled[i].windowPoint) e.position = FromWindowPoint(e.position);
        s.frame.push_back(e);
    }
    s.scheduled.erase(s.scheduled.begin(), s.scheduled.begin() + std::ptrdiff_t(due));
    if (s.observer)
        for (const auto& e : s.frame) s.observer(s.syncedLoopFrame, e);
    ++s.frameIndex;
    // One-frame state must be cleared before the new events are applied, or last frame's presses
    // would be reported again.
    std::fill(std::begin(s.buttonsDown), std::end(s.buttonsDown), false);
    std::fill(std::begin(s.buttonsUp), std::end(s.buttonsUp), false);
    s.scroll = {0, 0};
    s.keysDown.clear();
    s.keysUp.clear();

    // Fingers that ended last frame are gone; the others are stationary until they move.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }

    using T = InputEvent::Type;
    for (const auto& e : s.frame) {
        switch (e.type) {
            case T::MouseDown:
            case T::MouseUp: {
                s.mouse = e.position;
                s.mousePresent = true;
                int b = ButtonIndex(static_cast<int>(e.button));
                // An unknown button still moved the mouse above; only its press or release is
                // ignored.
                if (b < 0) break;
                if (e.type == T::MouseDown) {
                    s.buttons[b] = true;
                    s.buttonsDown[b] = true;
                } else {
                    s.buttons[b] = false;
                    s.buttonsUp[b] = true;
                }
                break;
            }
            case T::MouseMove:
                s.mouse = e.position;
                s.mousePresent = true;
                break;
            case T::Wheel:
                s.scroll += e.scroll;
                break;
            case T::TouchDown: {
                // A second down for a finger still listed as held means its up never arrived, so
                // the old touch is cancelled and at most one live touch has that id.
                if (Touch* old = FindTouch(s.touches, e.fingerId)) old->phase = TouchPhase::Canceled;
                // Checked before the new touch is added, since it would otherwise count itself as
                // a finger already down. mousePresent is left alone, so it reports real mouse
                // events only.
                if (s.simulateMouse && s.mouseFinger < 0 && !FindAnyDown(s.touches)) {
                    s.mouseFinger = e.fingerId;
                    s.mouse = e.position;
                    s.buttons[0] = s.buttonsDown[0] = true;
                }
                Touch t;
                t.fingerId = e.fingerId;
                t.position = t.startPosition = e.position;
                t.phase = TouchPhase::Began;
                s.touches.push_back(t);
                break;
            }
            case T::TouchMove:
                if (Touch* t = FindTouch(s.touches, e.fingerId)) {
                    // Moves within a frame add up: from x 10 to 15 to 22 gives a delta of 5 + 7 =
                    // 12.
                    t->deltaPosition += e.position - t->position;
                    t->position = e.position;
                    // A finger that lands and moves in the same frame stays Began, so the start of
                    // the touch is not hidden.
                    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                }
                if (e.fingerId == s.mouseFinger) s.mouse = e.position;
                break;
            case T::TouchUp:
            case T::TouchCancel:
                if (Touch* t = FindTouch(s.touches, e.fingerId)) {
                    t->deltaPosition += e.position - t->position;
                    t->position = e.position;
                    t->phase = e.type == T::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
                }
                if (e.fingerId == s.mouseFinger) {
                    s.mouse = e.position;
                    s.buttons[0] = false;
                    s.buttonsUp[0] = true;
                    s.mouseFinger = -1;
                }
                break;
            case T::KeyDown:
                // A repeated KeyDown for a held key adds nothing to keysDown, so auto-repeat does
                // not look like a new press.
                if (!s.keys.count(static_cast<int>(e.key))) s.keysDown.insert(static_cast<int>(e.key));
                s.keys.insert(static_cast<int>(e.key));
                break;
            case T::KeyUp:
                if (s.keys.erase(static_cast<int>(e.key))) s.keysUp.insert(static_cast<int>(e.key));
                break;
            case T::FocusLost:
                // Held buttons and keys go through the Up state, so code waiting for a release
                // still sees one.
                for (int b = 0; b < 3; ++b)
                    if (s.buttons[b]) {
                        s.buttons[b] = false;
                        s.buttonsUp[b] = true;
                    }
                for (int k : s.keys) s.keysUp.insert(k);
                s.keys.clear();
                for (auto& t : s.touches)
                    if (t.phase != TouchPhase::Ended) t.phase = TouchPhase::Canceled;
                s.mouseFinger = -1;
                break;
        }
    }
}

// Comparing for inequality means skipped loop frames are not made up one by one; a single input
// frame takes everything queued since.
void Input::Sync() {
    if (S().syncedLoopFrame != Time::frameCount()) NewFrame();
}

std::uint64_t Input::frameIndex() {
    Sync();
    return S().frameIndex;
}
// The reference is to the live buffer, whose contents are replaced by the next input frame; copy
// what must last longer.
const std::vector<InputEvent>& Input::frameEvents() {
    Sync();
    return S().frame;
}

Vector2 Input::mousePosition() {
    Sync();
    return S().mouse;
}
bool Input::mousePresent() {
    Sync();
    return S().mousePresent;
}
bool Input::GetMouseButton(int button) {
    Sync();
    int b = ButtonIndex(button);
    return b >= 0 && S().buttons[b];
}
bool Input::GetMouseButtonDown(int button) {
    Sync();
    int b = ButtonIndex(button);
    return b >= 0 && S().buttonsDown[b];
}
bool Input::GetMouseButtonUp(int button) {
    Sync();
    int b = ButtonIndex(button);
    return b >= 0 && S().buttonsUp[b];
}
Vector2 Input::mouseScrollDelta() {
    Sync();
    return S().scroll;
}

int Input::touchCount() {
    Sync();
    return static_cast<int>(S().touches.size());
}
// An index out of range gives a default Touch, whose phase is Began, so check touchCount first.
Touch Input::GetTouch(int index) {
    Sync();
    auto& t = S().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
    return t[static_cast<size_t>(index)];
}
const std::vector<Touch>& Input::touches() {
    Sync();
    return S().touches;
}

bool Input::GetKey(KeyCode key) {
    Sync();
    return S().keys.count(static_cast<int>(key)) > 0;
}
bool Input::GetKeyDown(KeyCode key) {
    Sync();
    return S().keysDown.count(static_cast<int>(key)) > 0;
}
bool Input::GetKeyUp(KeyCode key) {
    Sync();
    return S().keysUp.count(static_cast<int>(key)) > 0;
}
bool Input::anyKey() {
    Sync();
    auto& s = S();
    return !s.keys.empty() || s.buttons[0] || s.buttons[1] || s.buttons[2];
}
bool Input::anyKeyDown() {
    Sync();
    auto& s = S();
    return !s.keysDown.empty() || s.buttonsDown[0] || s.buttonsDown[1] || s.buttonsDown[2];
}

bool Input::simulateMouseWithTouches() {
    return S().simulateMouse;
}
// Switching this off during a touch does not release button 0; the finger already acting as the
// mouse keeps doing so until it lifts or is cancelled.
void Input::SetSimulateMouseWithTouches(bool value) {
    S().simulateMouse = value;
}

void Input::Schedule(std::uint64_t frame, const InputEvent& event, bool windowPoint) {
    auto& s = S();
    State::Scheduled entry{frame, s.scheduleOrder++, event, windowPoint};
    // Keeps the sort that NewFrame's prefix scan relies on. With frames 10 and 12 waiting, another
    // event for 10 goes between them, after the earlier 10.
    auto at = std::upper_bound(s.scheduled.begin(), s.scheduled.end(), entry,
                               [](const State::Scheduled& a, const State::Scheduled& b) {
                                   return a.frame < b.frame || (a.frame == b.frame && a.order < b.order);
                               });
    s.scheduled.insert(at, entry);
}

std::size_t Input::scheduledCount() {
    return S().scheduled.size();
}

void Input::SetObserver(Observer observer) {
    S().observer = std::move(observer);
}

void Input::SetPointsPerPixel(Vector2 scale) {
    // Zero or negative scales become 1, because FromWindowPoint divides by them.
    S().pointsPerPixel = {scale.x > 0 ? scale.x : 1.f, scale.y > 0 ? scale.y : 1.f};
}

// Flips y around the screen height, then scales. With height 1080 and scale 0.5, screen (200, 880)
// becomes window (100, 100), and FromWindowPoint turns that back into (200, 880).
Vector2 Input::ToWindowPoint(Vector2 screen) {
    const Vector2 k = S().pointsPerPixel;
    return {screen.x * k.x, (float(Screen::height()) - screen.y) * k.y};
}

Vector2 Input::FromWindowPoint(Vector2 point) {
    const Vector2 k = S().pointsPerPixel;
    return {point.x / k.x, float(Screen::height()) - point.y / k.y};
}

namespace {
struct KeyName {
    KeyCode key;
    const char* name;
};
constexpr KeyName kKeyNames[] = {
    {KeyCode::Backspace, "Backspace"},   {KeyCode::Tab, "Tab"},
    {KeyCode::Return, "Return"},         {KeyCode::Escape, "Escape"},
    {KeyCode::Space, "Space"},           {KeyCode::Delete, "Delete"},
    {KeyCode::LeftArrow, "LeftArrow"},   {KeyCode::RightArrow, "RightArrow"},
    {KeyCode::UpArrow, "UpArrow"},       {KeyCode::DownArrow, "DownArrow"},
    {KeyCode::LeftShift, "LeftShift"},   {KeyCode::RightShift, "RightShift"},
    {KeyCode::LeftControl, "LeftControl"}, {KeyCode::RightControl, "RightControl"},
    {KeyCode::LeftAlt, "LeftAlt"},       {KeyCode::RightAlt, "RightAlt"},
    {KeyCode::Back, "Back"},
};
}  // namespace

std::string KeyCodeName(KeyCode key) {
    const int k = static_cast<int>(key);
    // These codes equal their ASCII characters, so the code itself is the name.
    if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) return std::string(1, char(k));
    if (k >= int(KeyCode::F1) && k <= int(KeyCode::F12)) return "F" + std::to_string(k - int(KeyCode::F1) + 1);
    for (const auto& n : kKeyNames)
        if (n.key == key) return n.name;
    return "None";
}

// A single letter is accepted in either case, but longer names must match exactly. "None" and
// unknown names both give None.
KeyCode KeyCodeFromName(const std::string& name) {
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return KeyCode(int(c));
    }
    // A lone "F" was already taken as the letter above. "F12" reads as 1, then 12, giving F1 + 11,
    // while "F0" and "F13" give None. Returning early is fine because no name in the table starts
    // with F.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        int n = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return KeyCode::None;
            n = n * 10 + (name[i] - '0');
        }
        return n >= 1 && n <= 12 ? KeyCode(int(KeyCode::F1) + n - 1) : KeyCode::None;
    }
    for (const auto& n : kKeyNames)
        if (name == n.name) return n.key;
    return KeyCode::None;
}

void Input::Install() {
    auto& s = S();
    if (s.installed) return;
    s.installed = true;
    Loop::AddSystem(Loop::Phase::EarlyUpdate, "Input", [] { Input::Sync(); });
}

// Leaves installed set, so a later Install does not add the loop system twice. frameIndex also
// keeps counting, so a consumer comparing indices does not mistake a new frame for one it has
// seen.
void Input::Reset() {
    auto& s = S();
    {
        std::lock_guard lock(s.queueMutex);
        s.queue.clear();
    }
    s.frame.clear();
    // Makes the next poll take a fresh input frame, even within the same loop frame.
    s.syncedLoopFrame = ~0ull;
    s.mouse = {0, 0};
    s.mousePresent = false;
    std::fill(std::begin(s.buttons), std::end(s.buttons), false);
    std::fill(std::begin(s.buttonsDown), std::end(s.buttonsDown), false);
    std::fill(std::begin(s.buttonsUp), std::end(s.buttonsUp), false);
    s.scroll = {0, 0};
    s.touches.clear();
    s.mouseFinger = -1;
    s.simulateMouse = true;
    s.keys.clear();
    s.keysDown.clear();
    s.keysUp.clear();
    s.scheduled.clear();
    s.observer = nullptr;
}

}  // namespace Engine
