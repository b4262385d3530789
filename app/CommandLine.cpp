/*
 * Turns the program's arguments into the fields of CommandLine in one pass from left to right, and
 * holds the help text. Parse writes straight into the fields as it goes, so an option given twice
 * keeps its last value, and a refusal leaves the earlier options set. Numbers go through two
 * strict helpers that accept a string only when the whole of it was used. Each option is checked
 * by itself here; combinations such as --headless with --record are judged by the caller after
 * Parse returns true.
 */
#include "CommandLine.h"

#include <charconv>
#include <cmath>

namespace {
// from_chars takes no leading blank or sign, so " 5", "+5" and "-5" fail, as do an empty string
// and a number too big for 64 bits. The pointer test refuses leftovers: "12ab" stops after 12.
// `out` may already have changed when this returns false.
bool ParseU64(const std::string& s, std::uint64_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
// stod throws on text without a number and on values outside a double's range; both become false
// here. It also reads "inf" and "nan", which the isfinite test turns away.
bool ParseDouble(const std::string& s, double& out) {
    try {
        size_t pos = 0;
        out = std::stod(s, &pos);
        return pos == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}
}  // namespace

const char* CommandLine::Usage() {
    return "usage: carts [options]\n"
           "  --headless            run without a window, at a fixed step\n"
           "  --frames N            stop after N frames\n"
           "  --dt S                seconds per headless frame (default 0.0333)\n"
           "  --seed K              seed of every random draw\n"
           "  --profile-dir DIR     keep the player's data in DIR instead of the user data folder\n"
           "  --scene NAME          open a scene of content/scenes instead of the game\n"
           "  --scenario NAME|FILE  start a new profile from content/scenarios/NAME.json (or a .json file);\n"
           "                        refused when the profile folder already holds a profile\n"
           "  --autoplay            a scripted player buys the cheapest affordable building or upgrade\n"
           "  --autoplay ui         a scripted player who only reads the screen and taps, as a person would\n"
           "  --debug-overlay       show each customer's state on the screen\n"
           "  --screenshot FILE     write what the window shows to FILE (PNG)\n"
           "  --at-frame N          frame of the screenshot and the UI dump (default 60; a boot: 150)\n"
           "  --ui-dump FILE        write the visible UI as a JSON array to FILE after frame --at-frame\n"
           "  --replay FILE         play the input events of FILE (JSON lines, see README); refused with\n"
           "                        the line's number when a line cannot be used\n"
           "  --record FILE         write the window's input events to FILE in the --replay format\n"
           "  --size WxH            window size in points (headless: the UI's layout size); default 540x960\n"
           "  --help                this text\n"
           "A headless run ends with one line on stdout:\n"
           "  summary: game_seconds=G served=S angry=A stuck=K coins=C model_coins=M max_customers=N\n"
           "           purchases=P\n";
}

// Reading goes on after --help, so a wrong option behind it still makes the whole line fail.
bool CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps `i` past the value so the loop does not read it as an option. `a` is a reference
        // to the option's own element and still names it in messages after the step. The next
        // argument is taken as it is, even when it begins with dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--headless") {
            headless = true;
        } else if (a == "--frames") {
            std::uint64_t n;
            if (!value(v)) return false;
            // The comma expression sets the message first and then returns false.
            if (!ParseU64(v, n)) return error = "--frames needs a whole number, not '" + v + "'", false;
            frames = n;
        } else if (a == "--dt") {
            if (!value(v)) return false;
            // ParseDouble must run first, because the range tests read the `dt` it has just
            // written.
            if (!ParseDouble(v, dt) || dt <= 0 || dt > 10)
                return error = "--dt needs seconds in (0, 10], not '" + v + "'", false;
        } else if (a == "--seed") {
            std::uint64_t n;
            if (!value(v)) return false;
            if (!ParseU64(v, n)) return error = "--seed needs a whole number, not '" + v + "'", false;
            seed = n;
        } else if (a == "--profile-dir") {
            if (!value(profileDir)) return false;
            // An empty folder would look to the caller like an option never given, and the run
            // would use the user data folder.
            if (profileDir.empty()) return error = "--profile-dir needs a folder", false;
        } else if (a == "--scene") {
            if (!value(scene)) return false;
        } else if (a == "--scenario") {
            if (!value(scenario)) return false;
            if (scenario.empty()) return error = "--scenario needs a name or a .json file", false;
        } else if (a == "--autoplay") {
            // "ui" is optional, so it is only peeked at and is skipped just when it matches; any
            // other word is left for the next turn of the loop.
            autoplay = true;
            // "--autoplay ui": the player who only taps what the screen shows.
            if (i + 1 < args.size() && args[i + 1] == "ui") {
                autoplayUi = true;
                ++i;
            }
        } else if (a == "--debug-overlay") {
            debugOverlay = true;
        } else if (a == "--screenshot") {
            if (!value(screenshot)) return false;
        } else if (a == "--ui-dump") {
            if (!value(uiDump)) return false;
            if (uiDump.empty()) return error = "--ui-dump needs a file", false;
        } else if (a == "--replay") {
            if (!value(replay)) return false;
            if (replay.empty()) return error = "--replay needs a file", false;
        } else if (a == "--record") {
            if (!value(record)) return false;
            if (record.empty()) return error = "--record needs a file", false;
        } else if (a == "--size") {
            if (!value(v)) return false;
            const auto x = v.find('x');
            std::uint64_t w = 0, h = 0;
            // The test for a missing 'x' has to come first: npos + 1 wraps to 0, and the height
            // would be read from the start of the text. "800x600" splits into 800 and 600, while
            // "800x600x2" fails because "600x2" is not a whole number. The upper limit also keeps
            // both casts to int in range.
            if (x == std::string::npos || !ParseU64(v.substr(0, x), w) || !ParseU64(v.substr(x + 1), h) || w < 64 ||
                h < 64 || w > 8192 || h > 8192)
                return error = "--size needs WIDTHxHEIGHT in points from 64 to 8192, not '" + v + "'", false;
            width = int(w);
            height = int(h);
        } else if (a == "--at-frame") {
            if (!value(v)) return false;
            // The field cannot tell a given 60 from the default 60, so main in carts.cpp searches
            // the arguments for --at-frame before it puts in the boot's frame.
            if (!ParseU64(v, screenshotFrame))
                return error = "--at-frame needs a whole number, not '" + v + "'", false;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    return true;
}
