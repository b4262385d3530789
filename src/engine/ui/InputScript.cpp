/*
 * Turns text lines of JSON into timed input events and turns single events back into such lines.
 * Load opens a file and hands it to Parse, which checks the frame and type of a line, lets
 * ParseLine expand it into one or more events, and sorts the result by frame. Schedule then queues
 * those events on Input, and ScheduleTap queues a tap without any text. Line goes the other way
 * and writes fields that ParseLine accepts, so the two must change together. Parsing stops at the
 * first bad line, with an error naming it and an empty event list.
 */
#include "engine/ui/InputScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

namespace Engine {

namespace {

using nlohmann::json;
using T = InputEvent::Type;

// Shared by both directions: ParseLine refuses a higher finger, and Line clamps to the same limit
// so that its output can be read back.
constexpr int kMaxFinger = 9;
// Bounds how many events one line can expand to: a mouse drag of 100000 frames already makes
// 100003 events, a pinch 200004.
constexpr std::uint64_t kMaxGestureFrames = 100000;

// Typed access to the fields of one JSON object. A reader that fails stores the reason in error
// and returns false, so checks can be chained with || and the first failure is the one reported.
// It only holds references, so the object and the error string must outlive it.
struct LineReader {
    const json& o;
    std::string& error;

    // Returns false so that a caller can store the reason and leave in a single return statement.
    bool Fail(const std::string& what) {
        error = what;
        return false;
    }
    // A missing optional field counts as success and leaves out untouched, which is how the
    // callers' initial values act as defaults.
    bool Number(const char* key, float& out, bool required) {
        auto it = o.find(key);
        if (it == o.end()) return required ? Fail(std::string("no \"") + key + "\"") : true;
        if (!it->is_number() || !std::isfinite(it->get<double>()))
            return Fail(std::string("\"") + key + "\" is not a number");
        out = it->get<float>();
        return true;
    }
    // As with Number, a missing optional field keeps the caller's default. Since out is written
    // before the upper limit is tested, its value means nothing after a false return.
    bool Whole(const char* key, std::uint64_t& out, bool required, std::uint64_t max) {
        auto it = o.find(key);
        if (it == o.end()) return required ? Fail(std::string("no \"") + key + "\"") : true;
        // The JSON library keeps negative integers as signed and others as unsigned, so the sign
        // has to be tested before the unsigned read below, where -1 would turn into a huge number.
        // A value written as 10.0 is a floating-point number and is refused.
        if (!it->is_number_integer() || (it->is_number_integer() && !it->is_number_unsigned() && it->get<std::int64_t>() < 0))
            return Fail(std::string("\"") + key + "\" is not a whole number of 0 or more");
        out = it->get<std::uint64_t>();
        if (out > max) return Fail(std::string("\"") + key + "\" is more than " + std::to_string(max));
        return true;
    }
    bool String(const char* key, std::string& out, bool required) {
        auto it = o.find(key);
        if (it == o.end()) return required ? Fail(std::string("no \"") + key + "\"") : true;
        if (!it->is_string()) return Fail(std::string("\"") + key + "\" is not text");
        out = it->get<std::string>();
        return true;
    }
    // Refuses misspelled fields instead of dropping them silently: a drag with "frame_count" fails
    // rather than running with the default 10 frames. The fields "frame" and "type" pass for any
    // event because Parse has already read them.
    bool OnlyKeys(std::initializer_list<const char*> allowed) {
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool known = it.key() == "frame" || it.key() == "type";
            for (const char* a : allowed) known = known || it.key() == a;
            if (!known) return Fail("unknown field \"" + it.key() + "\"");
        }
        return true;
    }
    // A pointer: the mouse with a button, or a finger.
    bool Pointer(bool& touch, MouseButton& button, int& finger) {
        const bool hasFinger = o.contains("finger"), hasButton = o.contains("button");
        if (hasFinger && hasButton) return Fail("\"finger\" and \"button\" together");
        touch = hasFinger;
        if (hasFinger) {
            std::uint64_t f = 0;
            if (!Whole("finger", f, true, kMaxFinger)) return false;
            finger = int(f);
        }
        // Stays "left" when the field is absent, so a finger, which cannot come with a button,
        // also passes through here and gets a left button that PointerEvent ignores.
        std::string b = "left";
        if (!String("button", b, false)) return false;
        if (b == "left")
            button = MouseButton::Left;
        else if (b == "right")
            button = MouseButton::Right;
        else if (b == "middle")
            button = MouseButton::Middle;
        else
            return Fail("unknown button \"" + b + "\" (left, right or middle)");
        return true;
    }
};

// Picks one of the two event types the caller offers, so that press, release, move and drag share
// one path for mouse and touch. The button is used only for the mouse, the finger only for touch.
InputEvent PointerEvent(bool touch, T mouseType, T touchType, Vector2 p, MouseButton button, int finger) {
    if (touch) return InputEvent::Touch(touchType, finger, p);
    InputEvent e;
    e.type = mouseType;
    e.position = p;
    e.button = button;
    return e;
}

// Appends the events of one line to out, in the order they must play within a frame. Fields are
// checked before anything is added in each branch, except that an unknown key action is found
// last, when no event has matched it. The frame has already been checked by Parse.
bool ParseLine(const json& o, std::uint64_t frame, const std::string& type, std::vector<ScriptedInput>& out,
               std::string& error) {
    LineReader r{o, error};
    auto add = [&](std::uint64_t f, const InputEvent& e) { out.push_back({f, e}); };
    if (type == "tap") {
        float x = 0, y = 0;
        std::uint64_t finger = 0;
        if (!r.OnlyKeys({"x", "y", "finger"}) || !r.Number("x", x, true) || !r.Number("y", y, true) ||
            !r.Whole("finger", finger, false, kMaxFinger))
            return false;
        // Both events carry the same frame, so their order here is what puts the down before the
        // up; the stable sort in Parse keeps it.
        add(frame, InputEvent::Touch(T::TouchDown, int(finger), {x, y}));
        add(frame, InputEvent::Touch(T::TouchUp, int(finger), {x, y}));
        return true;
    }
    if (type == "press" || type == "release" || type == "move") {
        float x = 0, y = 0;
        bool touch = false;
        MouseButton button = MouseButton::Left;
        int finger = 0;
        if (!r.OnlyKeys({"x", "y", "finger", "button"}) || !r.Number("x", x, true) || !r.Number("y", y, true) ||
            !r.Pointer(touch, button, finger))
            return false;
        if (type == "press")
            add(frame, PointerEvent(touch, T::MouseDown, T::TouchDown, {x, y}, button, finger));
        else if (type == "release")
            add(frame, PointerEvent(touch, T::MouseUp, T::TouchUp, {x, y}, button, finger));
        else
            add(frame, PointerEvent(touch, T::MouseMove, T::TouchMove, {x, y}, button, finger));
        return true;
    }
    // With frame 5 and frames 10, the press falls on frame 5, the moves on frames 6 to 15 and the
    // release on frame 16.
    if (type == "drag") {
        float x = 0, y = 0, x2 = 0, y2 = 0;
        std::uint64_t frames = 10;
        bool touch = false;
        MouseButton button = MouseButton::Left;
        int finger = 0;
        if (!r.OnlyKeys({"x", "y", "x2", "y2", "frames", "finger", "button"}) || !r.Number("x", x, true) ||
            !r.Number("y", y, true) || !r.Number("x2", x2, true) || !r.Number("y2", y2, true) ||
            !r.Whole("frames", frames, false, kMaxGestureFrames) || !r.Pointer(touch, button, finger))
            return false;
        // Zero would leave no move between press and release, so the pointer would jump to the end
        // point.
        if (frames == 0) return r.Fail("\"frames\" is 0");
        const Vector2 a{x, y}, b{x2, y2};
        // Brings the mouse to the start point before its button goes down. A finger has no
        // position before it touches, so it needs no such move.
        if (!touch) add(frame, InputEvent::MouseMove(a));
        add(frame, PointerEvent(touch, T::MouseDown, T::TouchDown, a, button, finger));
        for (std::uint64_t i = 1; i <= frames; ++i) {
            // Steps are even and end on the target: from x 0 to x 200 in 10 frames, the first move
            // is at 20, the fifth at 100 and the last at 200.
            const Vector2 p = a + (b - a) * (float(i) / float(frames));
            add(frame + i, PointerEvent(touch, T::MouseMove, T::TouchMove, p, button, finger));
        }
        // The release comes one frame after the last move and uses b itself, not an interpolated
        // point.
        add(frame + frames + 1, PointerEvent(touch, T::MouseUp, T::TouchUp, b, button, finger));
        return true;
    }
    if (type == "pinch") {
        float x = 0, y = 0, from = 0, to = 0, angle = 0, turn = 0;
        std::uint64_t frames = 10;
        if (!r.OnlyKeys({"x", "y", "from", "to", "frames", "angle", "turn"}) || !r.Number("x", x, true) ||
            !r.Number("y", y, true) || !r.Number("from", from, true) || !r.Number("to", to, true) ||
            !r.Number("angle", angle, false) || !r.Number("turn", turn, false) ||
            !r.Whole("frames", frames, false, kMaxGestureFrames))
            return false;
        if (frames == 0) return r.Fail("\"frames\" is 0");
        // A distance of 0 is allowed and puts both fingers on the centre; a negative one would
        // swap their sides.
        if (from < 0 || to < 0) return r.Fail("a finger distance below 0");
        const Vector2 c{x, y};
        // Places a finger for progress t from 0 to 1. Each finger sits half the distance from the
        // centre, on opposite sides: from 100 to 200 at t 0.5 gives a distance of 150, so 75 each
        // way. At angle 0 finger 0 is on the left and finger 1 on the right.
        auto fingerAt = [&](float t, int which) {
            const float d = (from + (to - from) * t) * 0.5f;
            const float deg = angle + turn * t;
            // Window y points down: a positive turn goes counter-clockwise on the screen.
            const float rad = deg * 3.14159265358979f / 180.f;
            const Vector2 off{std::cos(rad) * d, -std::sin(rad) * d};
            return which == 0 ? c - off : c + off;
        };
        // Both fingers go down in the same frame, move together once a frame and lift together one
        // frame after the last move. The finger numbers are fixed at 0 and 1, which is why the
        // line takes no "finger" field.
        add(frame, InputEvent::Touch(T::TouchDown, 0, fingerAt(0, 0)));
        add(frame, InputEvent::Touch(T::TouchDown, 1, fingerAt(0, 1)));
        for (std::uint64_t i = 1; i <= frames; ++i) {
            const float t = float(i) / float(frames);
            add(frame + i, InputEvent::Touch(T::TouchMove, 0, fingerAt(t, 0)));
            add(frame + i, InputEvent::Touch(T::TouchMove, 1, fingerAt(t, 1)));
        }
        add(frame + frames + 1, InputEvent::Touch(T::TouchUp, 0, fingerAt(1, 0)));
        add(frame + frames + 1, InputEvent::Touch(T::TouchUp, 1, fingerAt(1, 1)));
        return true;
    }
    if (type == "wheel") {
        float dx = 0, dy = 0, x = 0, y = 0;
        if (!r.OnlyKeys({"dx", "dy", "x", "y"}) || !r.Number("dy", dy, true) || !r.Number("dx", dx, false))
            return false;
        const bool hasX = o.contains("x"), hasY = o.contains("y");
        // One coordinate alone would leave the other at its initial 0 and send the mouse to the
        // window's edge, so half a point is refused.
        if (hasX != hasY) return r.Fail("\"x\" and \"y\" go together");
        if (hasX) {
            if (!r.Number("x", x, true) || !r.Number("y", y, true)) return false;
            // Added ahead of the wheel event so that the mouse is already at the given point when
            // the notches arrive in the same frame.
            add(frame, InputEvent::MouseMove({x, y}));
        }
        add(frame, InputEvent::Wheel({dx, dy}));
        return true;
    }
    if (type == "key") {
        std::string name, action = "tap";
        if (!r.OnlyKeys({"key", "action"}) || !r.String("key", name, true) || !r.String("action", action, false))
            return false;
        const KeyCode key = KeyCodeFromName(name);
        if (key == KeyCode::None) return r.Fail("unknown key \"" + name + "\"");
        // A tap passes both tests and yields down then up in one frame, while "down" and "up" each
        // pass one.
        if (action == "tap" || action == "down") add(frame, InputEvent::Key(T::KeyDown, key));
        if (action == "tap" || action == "up") add(frame, InputEvent::Key(T::KeyUp, key));
        if (action != "tap" && action != "down" && action != "up")
            return r.Fail("unknown key action \"" + action + "\" (tap, down or up)");
        return true;
    }
    return r.Fail("unknown event type \"" + type + "\"");
}

std::string Fmt(float v) {
    // Whole points stay whole; the rest keep two decimals.
    const float r = std::round(v * 100.f) / 100.f;
    // The size limit keeps the cast within the range of long long. Going through an integer also
    // drops the sign of a negative zero: -0.001 rounds to -0 and is written as 0, while 12.5
    // becomes 12.50.
    if (r == std::floor(r) && std::fabs(r) < 1e9f) return std::to_string(static_cast<long long>(r));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", double(r));
    return buf;
}

}  // namespace

// Replaces the contents of out. The line number counts blank and comment lines too, so it matches
// what an editor shows.
bool InputScript::Parse(std::istream& in, std::vector<ScriptedInput>& out, std::string& error) {
    out.clear();
    std::string text;
    std::uint64_t lineNo = 0, lastFrame = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        // Lines ending in CR LF keep their CR after getline, and Load opens files in binary mode,
        // so it is removed here.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        const auto first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#') continue;
        // Clears the events gathered so far, so a caller never gets the first half of a broken
        // script.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            out.clear();
            return false;
        };
        // With exceptions turned off, malformed text comes back as a discarded value instead of
        // throwing.
        json o = json::parse(text, nullptr, false);
        if (o.is_discarded()) return fail("not a JSON object");
        if (!o.is_object()) return fail("not a JSON object");
        std::string why;
        LineReader r{o, why};
        std::uint64_t frame = 0;
        std::string type;
        // The limit of 2 to the power 40 leaves ample room for the later frames that ParseLine
        // adds for gestures.
        if (!r.Whole("frame", frame, true, std::uint64_t(1) << 40)) return fail(why);
        if (frame == 0) return fail("frames count from 1");
        if (!r.String("type", type, true)) return fail(why);
        // Equal frames are fine, so several lines can act in one frame. Only a line's starting
        // frame is compared: after a drag that starts at 5 and ends at 16, a line at frame 8 is
        // still valid.
        if (frame < lastFrame)
            return fail("frame " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame));
        lastFrame = frame;
        if (!ParseLine(o, frame, type, out, why)) return fail(why);
    }
    // The loop ends at the end of the input and on a read error alike; only the bad flag tells
    // them apart.
    if (in.bad()) {
        error = "the file cannot be read";
        out.clear();
        return false;
    }
    // Gestures reach into later frames: deliver everything in frame order, a line's events in their order.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptedInput& a, const ScriptedInput& b) { return a.frame < b.frame; });
    return true;
}

bool InputScript::Load(const std::string& path, std::vector<ScriptedInput>& out, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    return Parse(file, out, error);
}

void InputScript::Schedule(const std::vector<ScriptedInput>& events) {
    for (const auto& e : events) Input::Schedule(e.frame, e.event, true);
}

void InputScript::ScheduleTap(std::uint64_t frame, Vector2 windowPoint, int finger) {
    Input::Schedule(frame, InputEvent::Touch(T::TouchDown, finger, windowPoint), true);
    Input::Schedule(frame, InputEvent::Touch(T::TouchUp, finger, windowPoint), true);
}

// Looks at every event instead of taking the back one, so the list need not be sorted.
std::uint64_t InputScript::LastFrame(const std::vector<ScriptedInput>& events) {
    std::uint64_t last = 0;
    for (const auto& e : events) last = std::max(last, e.frame);
    return last;
}

// The frame should be 1 or more, since Parse refuses 0. Coordinates go through Fmt and so come
// back rounded to hundredths.
std::optional<std::string> InputScript::Line(std::uint64_t frame, const InputEvent& e) {
    const std::string head = "{\"frame\": " + std::to_string(frame) + ", \"type\": ";
    const Vector2 p = Input::ToWindowPoint(e.position);
    const std::string at = ", \"x\": " + Fmt(p.x) + ", \"y\": " + Fmt(p.y);
    auto button = [&] {
        switch (e.button) {
            case MouseButton::Right:
                return std::string(", \"button\": \"right\"");
            case MouseButton::Middle:
                return std::string(", \"button\": \"middle\"");
            default:
                return std::string(", \"button\": \"left\"");
        }
    };
    const std::string finger = ", \"finger\": " + std::to_string(std::clamp(e.fingerId, 0, kMaxFinger));
    switch (e.type) {
        case T::MouseDown:
            return head + "\"press\"" + at + button() + "}";
        case T::MouseUp:
            return head + "\"release\"" + at + button() + "}";
        case T::MouseMove:
            return head + "\"move\"" + at + "}";
        case T::Wheel:
            return head + "\"wheel\", \"dx\": " + Fmt(e.scroll.x) + ", \"dy\": " + Fmt(e.scroll.y) + "}";
        case T::TouchDown:
            return head + "\"press\"" + at + finger + "}";
        case T::TouchMove:
            return head + "\"move\"" + at + finger + "}";
        case T::TouchUp:
        // The format has no word for a cancelled touch, so a replay sees an ordinary release,
        // which still lifts the finger.
        case T::TouchCancel:
            return head + "\"release\"" + at + finger + "}";
        case T::KeyDown:
        case T::KeyUp:
            if (e.key == KeyCode::None) return std::nullopt;
            return head + "\"key\", \"key\": \"" + KeyCodeName(e.key) + "\", \"action\": \"" +
                   (e.type == T::KeyDown ? "down" : "up") + "\"}";
        case T::FocusLost:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace Engine
