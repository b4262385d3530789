// carts-sim: the progression of the shipped tables (or of a given table folder) on the game's own income
// model, with a scripted player and no people walking. Writes a CSV and plots of every run and prints the
// pace table.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/sim/Report.h"
#include "game/sim/Simulator.h"
#include "game/startup/Scenario.h"

namespace fs = std::filesystem;

namespace {

// Goes to stdout when asked for with --help and to stderr ahead of the refusal of an unknown
// option.
const char* Usage() {
    return "usage: carts-sim [options]\n"
           "  --session PLAY/BREAK   a session pattern, e.g. 30m/2h (s, m, h, d), or continuous; may be given\n"
           "                         several times, one run each (default: continuous and 30m/2h)\n"
           "  --days D | --hours H   game time of every run (default 28 days)\n"
           "  --tables DIR           the tables (.tsv) from DIR instead of content/tables\n"
           "  --content DIR          another content folder (e.g. written by tools/economy/design.py --content)\n"
           "  --scenario NAME        start from content/scenarios/NAME.json instead of a new game\n"
           "  --boosters N           booster offers taken per hour of play (default 2)\n"
           "  --vip N                the delivery boy's offers (an advert each) taken per hour of play at most\n"
           "                         (default 2)\n"
           "  --no-visitors          no delivery boy, no drive-thru gifts\n"
           "  --no-talents           buy no talents\n"
           "  --reward-delay S       seconds before a quest reward is collected (default 8; the tutorial's first\n"
           "                         five quests take 12 more); 0: at once, as carts --autoplay\n"
           "  --cheapest-only        buy only the cheapest offer, as carts --autoplay does (by default what the\n"
           "                         current quest asks for comes first, as the tap player buys)\n"
           "  --seed S               the random draws (quests, visitors; default 7)\n"
           "  --sample SECONDS       a CSV row every SECONDS of game time (default 60)\n"
           "  --zoom HOURS           a second plot of the first HOURS (default 6)\n"
           "  --out DIR              write <pattern>.csv, <pattern>-steps.csv, <pattern>.svg, <pattern>-first-hours.svg and pace.md\n"
           "Exit status: 0 done, 1 output not written, 2 refused (options, table folder, session pattern).\n";
}

// Status 2 marks a run refused before it began; main returns 1 when the runs finished but their
// files could not be written.
int Refuse(const std::string& message) {
    std::fprintf(stderr, "carts-sim: %s\n", message.c_str());
    return 2;
}

// A path that cannot be opened leaves the stream failed, so the one test at the end covers that
// case too. The folder must exist already; main creates it before the first call.
bool Write(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

// Works in a fixed order: read the options, settle which content folder is in use, load and check
// the tables and scenario, run each pattern, then print and write the results. Everything that can
// be refused is refused before the first simulation starts.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<Game::Sim::SessionPattern> patterns;
    Game::Sim::Options options;
    std::string tables, content, out;
    double zoomHours = 6;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves `i` onto the value so the loop skips it, and returns false when the option was the
        // last argument. The caller words the message.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        // Numbers share the session patterns' duration parser. Negative values are refused
        // everywhere, zero only where it would make no sense, such as the length of a run. `v` is
        // written only on success, so a default is never half overwritten.
        auto number = [&](double& v, bool allowZero) {
            std::string text;
            if (!value(text)) return false;
            std::optional<double> d = Game::Sim::ParseDuration(text);
            if (!d || *d < 0 || (!allowZero && *d == 0)) return false;
            v = *d;
            return true;
        };
        std::string text;
        double d = 0;
        if (a == "--help" || a == "-h") {
            std::fputs(Usage(), stdout);
            return 0;
        } else if (a == "--session") {
            if (!value(text)) return Refuse("--session needs a pattern such as 30m/2h");
            std::string error;
            // Parse supplies its own reason, which is passed on as the refusal. Accepted patterns
            // are collected in the order given, and that is also the order of the runs.
            std::optional<Game::Sim::SessionPattern> p = Game::Sim::SessionPattern::Parse(text, error);
            if (!p) return Refuse(error);
            patterns.push_back(*p);
        } else if (a == "--days" || a == "--hours") {
            if (!number(d, false)) return Refuse(a + " needs a number above 0");
            // Both options fill the same field in seconds, so the last one given counts: --days 2
            // makes 172800 and --hours 12 makes 43200.
            options.GameSeconds = d * (a == "--days" ? 86400 : 3600);
        } else if (a == "--tables") {
            if (!value(tables)) return Refuse("--tables needs a folder");
        } else if (a == "--content") {
            if (!value(content)) return Refuse("--content needs a folder");
        } else if (a == "--scenario") {
            if (!value(options.Scenario)) return Refuse("--scenario needs a name");
        } else if (a == "--boosters") {
            if (!number(options.BoostersPerHour, true)) return Refuse("--boosters needs a number at or above 0");
        } else if (a == "--vip") {
            if (!number(options.VipPerHour, true)) return Refuse("--vip needs a number at or above 0");
        } else if (a == "--no-visitors") {
            options.Visitors = false;
        } else if (a == "--reward-delay") {
            if (!number(options.RewardDelay, true)) return Refuse("--reward-delay needs a number at or above 0");
            // The tutorial's extra wait is a separate setting; without clearing it as well, a
            // delay of 0 would still leave those early rewards waiting.
            if (options.RewardDelay == 0) options.TutorialStepDelay = 0;
        } else if (a == "--cheapest-only") {
            options.FollowQuests = false;
        } else if (a == "--no-talents") {
            options.Talents = false;
        } else if (a == "--seed") {
            if (!number(d, true)) return Refuse("--seed needs a number");
            // The value arrives as a double, and the cast drops a fraction: 7.9 becomes seed 7.
            options.Seed = static_cast<std::uint64_t>(d);
        } else if (a == "--sample") {
            if (!number(options.SampleSeconds, false)) return Refuse("--sample needs a number of seconds above 0");
        } else if (a == "--zoom") {
            if (!number(zoomHours, false)) return Refuse("--zoom needs a number of hours above 0");
        } else if (a == "--out") {
            if (!value(out)) return Refuse("--out needs a folder");
        } else {
            std::fputs(Usage(), stderr);
            return Refuse("unknown option " + a);
        }
    }
    // The result is dereferenced without a test, so the patterns listed here must stay ones that
    // Parse accepts.
    if (patterns.empty())
        for (const char* p : {"continuous", "30m/2h"}) {
            std::string error;
            patterns.push_back(*Game::Sim::SessionPattern::Parse(p, error));
        }

    Engine::Debug::SetStderrLevel(Engine::LogLevel::Error);
    // Stays empty unless --tables needs a temporary folder. Once it is set, each return further
    // down has to remove the folder first.
    std::string scratch;
    if (!content.empty()) {
        std::error_code ec;
        if (!fs::is_directory(content, ec)) return Refuse("content folder " + content + " is not a folder");
        // --content is applied before --tables, so with both given the tables are laid over the
        // chosen content folder and not over the default one. The path is made absolute so it no
        // longer depends on the working directory.
        Engine::Application::SetContentPath(fs::absolute(content).string());
    }
    if (!tables.empty()) {
        // mkdtemp replaces the X characters in place with the name it created, so this has to be a
        // writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/carts-sim-XXXXXX";
        if (!mkdtemp(tmpl)) return Refuse("no temporary folder for the table folder's content");
        scratch = tmpl;
        std::string error;
        const std::string overlay =
            Game::Sim::OverlayTables(Engine::Application::contentPath(), tables, scratch, error);
        // An empty path means the overlay was refused, with the reason in `error`. The scratch
        // folder exists by then and is removed before leaving.
        if (overlay.empty()) {
            fs::remove_all(scratch);
            return Refuse(error);
        }
        Engine::Application::SetContentPath(overlay);
    }
    // Has to follow both changes of the content path and come before the catalogues are loaded, so
    // that loading works from the folder finally chosen.
    Engine::Resources::Reload();
    // The loaders' own complaints are the refusal's message.
    Engine::Debug::SetStderrEnabled(false);
    std::string error;
    const bool loaded = Game::Sim::LoadCatalogues(error);
    if (!loaded) {
        // The log's stderr output was turned off just for loading and is turned on again on this
        // path; on success it stays off until the runs are over.
        Engine::Debug::SetStderrEnabled(true);
        if (!scratch.empty()) fs::remove_all(scratch);
        // Names the folder the user most likely has to mend: the tables if given, else the content
        // folder given, else the default one.
        const std::string source = !tables.empty() ? "table folder " + tables
                                   : !content.empty() ? "content folder " + content
                                                      : "content folder " + Engine::Application::contentPath();
        return Refuse("the " + source + " cannot be used:\n" + error);
    }
    // A trial load, so a bad scenario is refused before any simulation time is spent. The loaded
    // value is dropped; the runs receive the name through `options`.
    if (!options.Scenario.empty()) {
        std::string scenarioError;
        if (!Game::Scenario::Load(options.Scenario, Engine::Application::contentPath(), scenarioError)) {
            if (!scratch.empty()) fs::remove_all(scratch);
            return Refuse(scenarioError);
        }
    }

    std::vector<Game::Sim::Result> results;
    for (const Game::Sim::SessionPattern& p : patterns) {
        // Only the session changes from run to run. The seed and the other settings stay as given,
        // so differences between the results come down to the pattern.
        options.Session = p;
        // A steady clock measures the real time spent, so a change of the system's time during a
        // run cannot distort it.
        const auto start = std::chrono::steady_clock::now();
        results.push_back(Game::Sim::Run(options));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const Game::Sim::Result& r = results.back();
        // Progress and the summary line go to stderr, which leaves stdout with nothing but the
        // pace table and makes it fit for a pipe.
        std::fprintf(stderr,
                     "carts-sim: %s: %s of game time (%s of play) in %.2f s\n"
                     "summary: pattern=%s game_seconds=%.1f play_seconds=%.1f earned_coins=%.1f coins=%.1f "
                     "purchases=%d quests=%d boosters=%d vip=%d drive_thru=%d money_box=%d\n",
                     p.Name.c_str(), Game::Sim::Clock(r.GameSeconds).c_str(), Game::Sim::Clock(r.PlaySeconds).c_str(),
                     wall, p.FileName().c_str(), r.GameSeconds, r.PlaySeconds, r.EarnedCoins,
                     r.FinalCoins, r.Purchases, r.Quests, r.Boosters, r.Vip,
                     r.DriveThru, r.MoneyBox);
    }
    Engine::Debug::SetStderrEnabled(true);
    // The folder has to last until the final run is done, because the content path was set to the
    // overlay built with it.
    if (!scratch.empty()) fs::remove_all(scratch);

    // Built once and used twice, so the printed table and pace.md are the same text. It is printed
    // before any file is attempted, so a failed write does not lose it.
    const std::string table = Game::Sim::PaceTable(results);
    std::fputs(table.c_str(), stdout);
    // Without --out nothing is written and the printed table is the whole result.
    if (out.empty()) return 0;
    std::error_code ec;
    fs::create_directories(out, ec);
    bool ok = !ec;
    for (const Game::Sim::Result& r : results) {
        const std::string name = r.Session.FileName();
        // Once one write fails, `ok` stops the calls that follow, also those for later runs. Files
        // written up to then stay in the folder.
        ok = ok && Write(fs::path(out) / (name + ".csv"), Game::Sim::Csv(r));
        ok = ok && Write(fs::path(out) / (name + "-steps.csv"), Game::Sim::StepsCsv(r));
        ok = ok && Write(fs::path(out) / (name + ".svg"), Game::Sim::Svg(r));
        // The zoom is given in hours and the plot takes seconds: the default 6 becomes 21600.
        ok = ok && Write(fs::path(out) / (name + "-first-hours.svg"), Game::Sim::Svg(r, zoomHours * 3600));
    }
    ok = ok && Write(fs::path(out) / "pace.md", table);
    if (!ok) {
        std::fprintf(stderr, "carts-sim: cannot write the run's files to %s\n", out.c_str());
        return 1;
    }
    return 0;
}
