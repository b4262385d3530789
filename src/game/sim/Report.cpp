/*
 * Turns finished runs into text: two CSV listings, an SVG plot and a Markdown table that sets
 * several runs side by side. Each public function reads its input without changing it and returns
 * one string, so writing it anywhere is left to the caller. Samples and Steps are taken to be in
 * time order, which the searches and early loop exits rely on. Svg paints from back to front, with
 * bands, grey breaks, grid, curves, marks and then the legend, because later SVG elements cover
 * earlier ones. PaceTable takes its department rows from the building catalogue, so they follow
 * whatever is loaded there.
 */
#include "game/sim/Report.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "data/catalog/BuildingInfo.h"
#include "data/catalog/BuildingKind.h"
#include "data/catalog/Buildings.h"
#include "data/format/Extensions.h"

namespace Game::Sim {

namespace {

// An index outside the list gives a label counted from one instead of reading past the end: index
// 4 in a run with three names is "world 5".
std::string WorldName(const Result& r, int index) {
    return index >= 0 && index < static_cast<int>(r.WorldNames.size()) ? r.WorldNames[static_cast<std::size_t>(index)]
                                                                      : "world " + std::to_string(index + 1);
}

// The game's own short amounts ("1.5a"), as the HUD shows them.
std::string Amount(double value) { return Default::Extensions::ToPostfixNotation(value, false); }

// A power of ten on the plot's axis: 1, 10, 100, 1K ... 100T, then 1e15 and on.
std::string Decade(int power) {
    static const char* names[] = {"", "K", "M", "B", "T"};
    if (power < 0) return fmt::format("1e{}", power);
    // The suffix table ends at power 14, so from 15 on the division below would index past it.
    if (power >= 15) return fmt::format("1e{}", power);
    // The remainder picks the digits and the quotient the suffix: power 5 gives remainder 2 and
    // quotient 1, hence "100K".
    return fmt::format("{}{}", power % 3 == 0 ? "1" : power % 3 == 1 ? "10" : "100", names[power / 3]);
}

// Makes a name fit for SVG text. Working character by character in one pass means the ampersands
// it writes are not escaped a second time.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

}  // namespace

std::string Clock(double seconds) {
    // A negative time stands for something that never happened, such as SoldOutAt at -1, and shows
    // as a dash.
    if (!std::isfinite(seconds) || seconds < 0) return "-";
    // Rounding comes before the split into units, so 59.6 becomes 60 and prints "1:00", not
    // "0:60".
    const long s = static_cast<long>(std::llround(seconds));
    if (s < 3600) return fmt::format("{}:{:02}", s / 60, s % 60);
    // From an hour on the smaller unit is cut, not rounded: 4440 s gives "1h14" and 3659 s gives
    // "1h00".
    if (s < 86400) return fmt::format("{}h{:02}", s / 3600, (s % 3600) / 60);
    return fmt::format("{}d{:02}h", s / 86400, (s % 86400) / 3600);
}

std::string Csv(const Result& r) {
    std::string out = "time_s,coins,hard,income_per_minute,purchases,quests,world,playing\n";
    for (const Sample& s : r.Samples)
        out += fmt::format("{:.0f},{:.6g},{:.6g},{:.6g},{},{},{},{}\n", s.Time, s.Coins, s.Hard, s.IncomePerMinute,
                           s.Purchases, s.Quests, WorldName(r, s.World), s.Playing ? 1 : 0);
    return out;
}

std::string StepsCsv(const Result& r) {
    // Indexed by the numeric value of Step::Kind, so the names must stay in the order of that enum
    // and grow with it.
    static const char* kinds[] = {"building", "upgrade", "talent", "world", "quest", "booster", "visitor", "money_box"};
    // The step's text is the one quoted column, so a comma in a name does not split the row.
    std::string out = "time_s,play_s,world,kind,what,amount,currency\n";
    for (const Step& s : r.Steps)
        out += fmt::format("{:.2f},{:.2f},{},{},\"{}\",{:.6g},{}\n", s.Time, s.PlayTime, WorldName(r, s.World),
                           kinds[static_cast<int>(s.What)], s.Name, s.Price, s.Currency);
    return out;
}

std::string Svg(const Result& r, double until) {
    // Zero or less means the whole run, and a limit beyond the run is cut back to its length.
    const double end = until > 0 ? std::min(until, r.GameSeconds) : r.GameSeconds;
    const double W = 1200, H = 660, left = 90, right = 30, top = 50, bottom = 90;
    // The margins leave a plot of 1080 by 520 units, from (90, 50) to (1170, 570).
    const double pw = W - left - right, ph = H - top - bottom;

    // The time axis in the unit that suits the span.
    double unit = 60;
    std::string unitName = "minutes";
    // Each branch sets both variables through the comma operator. A span of exactly three days
    // still counts in hours, since the comparison is strict.
    if (end > 3 * 86400) unit = 86400, unitName = "days";
    else if (end > 3 * 3600) unit = 3600, unitName = "hours";

    // Holds pointers into r.Samples, which stays unchanged while the plot is built.
    std::vector<const Sample*> shown;
    for (const Sample& s : r.Samples)
        if (s.Time <= end) shown.push_back(&s);
    double lo = 1, hi = 10;
    for (const Sample* s : shown) {
        hi = std::max({hi, s->Coins, s->IncomePerMinute});
    }
    // The top of the axis is the next full power of ten: a peak of 45,000 has a logarithm of about
    // 4.65 and gives 5 decades. The minimum of 1 keeps the division in y from being by zero.
    const double decadeLo = 0, decadeHi = std::max(1.0, std::ceil(std::log10(hi)));
    (void)lo;
    // A run of no length puts everything on the left edge instead of dividing by zero.
    auto x = [&](double time) { return left + (end > 0 ? time / end : 0) * pw; };
    // SVG's y grows downwards, so the height is subtracted from the bottom. With 5 decades, 1000
    // lands at 570 - 3/5 * 520 = 258. Values below 1 are raised to 1, so an empty wallet lies on
    // the bottom edge instead of at minus infinity.
    auto y = [&](double value) {
        const double v = std::log10(std::max(1.0, value));
        return top + ph - (v - decadeLo) / (decadeHi - decadeLo) * ph;
    };

    std::string out = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\" "
        "font-family=\"sans-serif\" font-size=\"13\">\n<rect width=\"{0}\" height=\"{1}\" fill=\"white\"/>\n",
        W, H);
    // Play up to the plot's end, from the samples (a break shows as samples away).
    double played = 0;
    // The stretch between two samples takes the state of the earlier one, so the sum is only as
    // fine as the sample spacing.
    for (std::size_t i = 1; i < shown.size(); ++i)
        if (shown[i - 1]->Playing) played += shown[i]->Time - shown[i - 1]->Time;
    out += fmt::format("<text x=\"{}\" y=\"28\" font-size=\"18\" font-weight=\"bold\">Carts &amp; Coins: {} "
                       "({} of game time, {} of play)</text>\n",
                       left, Escape(r.Session.Name), Clock(end), Clock(played));

    // Worlds as bands.
    const char* bands[] = {"#eef6ee", "#eef0fa", "#faf1e8", "#f6eef6"};
    // Each entry is a start time and the world shown from then on. The first comes from the
    // opening sample, because no World step marks the start of a run.
    std::vector<std::pair<double, int>> changes{{0.0, r.Samples.empty() ? 0 : r.Samples.front().World}};
    for (const Step& s : r.Steps)
        if (s.What == Step::Kind::World) changes.emplace_back(s.Time, s.World);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const double from = changes[i].first;
        if (from > end) break;
        // A band lasts until the next change; the last one reaches the end of the plot.
        const double to = i + 1 < changes.size() ? std::min(end, changes[i + 1].first) : end;
        out += fmt::format("<rect x=\"{:.1f}\" y=\"{}\" width=\"{:.1f}\" height=\"{}\" fill=\"{}\"/>\n", x(from), top,
                           std::max(0.0, x(to) - x(from)), ph, bands[changes[i].second % 4]);
        // A narrow band stays without a name. On a ten-day plot 70 units are about fifteen and a
        // half hours.
        if (x(to) - x(from) > 70)
            out += fmt::format("<text x=\"{:.1f}\" y=\"{}\" fill=\"#556\" font-size=\"14\">{}</text>\n",
                               x(from) + 6, top + 18, Escape(WorldName(r, changes[i].second)));
    }

    // Time away (the money box fills) greyed over the bands.
    for (std::size_t i = 0; i < shown.size();) {
        if (shown[i]->Playing) {
            ++i;
            continue;
        }
        // The grey starts at the last playing sample before the break, as the exact moment lies
        // somewhere after it. With samples at 60 (playing), 120 and 180 (away) and 240 (playing),
        // it covers 60 to 240.
        const double from = i > 0 ? shown[i - 1]->Time : shown[i]->Time;
        std::size_t j = i;
        while (j < shown.size() && !shown[j]->Playing) ++j;
        // A break still running when the plot ends is shaded up to the edge.
        const double to = j < shown.size() ? shown[j]->Time : end;
        out += fmt::format("<rect x=\"{:.1f}\" y=\"{}\" width=\"{:.1f}\" height=\"{}\" fill=\"#000\" "
                           "fill-opacity=\"0.06\"/>\n",
                           x(from), top, std::max(0.0, x(to) - x(from)), ph);
        // The search goes on behind the stretch just drawn, so each break gets a single rectangle.
        i = j;
    }

    // Grid: decades and time ticks.
    for (double d = decadeLo; d <= decadeHi; d += decadeHi > 12 ? 2 : 1) {
        // Above 12 decades every second line is left out, which keeps the labels apart.
        const double yy = y(std::pow(10.0, d));
        out += fmt::format("<line x1=\"{}\" y1=\"{:.1f}\" x2=\"{}\" y2=\"{:.1f}\" stroke=\"#ddd\"/>\n", left, yy,
                           left + pw, yy);
        out += fmt::format("<text x=\"{}\" y=\"{:.1f}\" text-anchor=\"end\">{}</text>\n", left - 8, yy + 4,
                           Decade(static_cast<int>(d)));
    }
    const double span = end / unit;
    double step = 1;
    // Takes the smallest round step that leaves at most 12 intervals: for 30 hours, 2 would give
    // 15 and is refused, 5 gives 6 and is taken.
    for (double s : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0})
        if (span / s <= 12) {
            step = s;
            break;
        }
    // The small allowance keeps the last tick when rounding puts the span a hair below it.
    for (double tick = 0; tick <= span + 1e-9; tick += step) {
        const double xx = x(tick * unit);
        out += fmt::format("<line x1=\"{0:.1f}\" y1=\"{1}\" x2=\"{0:.1f}\" y2=\"{2}\" stroke=\"#eee\"/>\n", xx, top,
                           top + ph);
        out += fmt::format("<text x=\"{:.1f}\" y=\"{}\" text-anchor=\"middle\">{:g}</text>\n", xx, top + ph + 18, tick);
    }
    out += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"middle\">game time, {}</text>\n", left + pw / 2,
                       top + ph + 40, unitName);
    out += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"none\" stroke=\"#888\"/>\n", left,
                       top, pw, ph);

    // The two curves, thinned to a point or two a pixel.
    auto line = [&](auto value, const char* colour) {
        std::string points;
        // Whole-number division, so up to 4799 samples are all drawn, while 7200 give a stride of
        // 3 and 2400 points.
        const std::size_t stride = std::max<std::size_t>(1, shown.size() / 2400);
        for (std::size_t i = 0; i < shown.size(); i += stride)
            points += fmt::format("{:.1f},{:.1f} ", x(shown[i]->Time), y(value(*shown[i])));
        // The stride may jump over the last sample, so it is added by itself and the curve ends
        // where the run does. If the stride did hit it, the point is simply repeated.
        if (!shown.empty()) points += fmt::format("{:.1f},{:.1f}", x(shown.back()->Time), y(value(*shown.back())));
        return fmt::format("<polyline fill=\"none\" stroke=\"{}\" stroke-width=\"1.6\" points=\"{}\"/>\n", colour,
                           points);
    };
    out += line([](const Sample& s) { return s.Coins; }, "#1f5fbf");
    out += line([](const Sample& s) { return s.IncomePerMinute; }, "#e07b00");

    // Purchases as marks: upgrades as a rug along the bottom, buildings, talents and worlds on the income curve.
    auto incomeAt = [&](double time) {
        // Binary search for the first sample after the given time; the one before it holds the
        // latest known income. Before the first sample the answer is zero.
        auto it = std::upper_bound(shown.begin(), shown.end(), time,
                                   [](double at, const Sample* s) { return at < s->Time; });
        return it == shown.begin() ? 0.0 : (*(it - 1))->IncomePerMinute;
    };
    std::string rug;
    double lastRug = -1;
    for (const Step& s : r.Steps) {
        if (s.Time > end) break;
        if (s.What == Step::Kind::Upgrade) {
            const double xx = x(s.Time);
            // Ticks less than 0.8 units from the last drawn one are dropped, since they would
            // merge anyway. The starting value of -1 lets the first through, as the plot begins at
            // 90.
            if (xx - lastRug < 0.8) continue;
            lastRug = xx;
            // All ticks share one path: M jumps to the bottom edge and v-7 draws seven units up.
            rug += fmt::format("M{:.1f} {:.1f}v-7", xx, top + ph);
        }
    }
    if (!rug.empty()) out += "<path stroke=\"#7a7a7a\" stroke-width=\"0.6\" d=\"" + rug + "\"/>\n";
    int worldMarks = 0;
    for (const Step& s : r.Steps) {
        if (s.Time > end) break;
        // Looks one second past the purchase, so a sample taken just after it, which already has
        // the new income, is preferred. Without income the mark sits on the bottom edge.
        const double xx = x(s.Time), yy = y(std::max(1.0, incomeAt(s.Time + 1)));
        if (s.What == Step::Kind::Building) {
            const bool desk = Data::KindOfBuilding(s.Name) == Data::BuildingKind::CashDesk;
            out += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"4.5\" fill=\"{}\" stroke=\"white\"><title>{} "
                               "at {}</title></circle>\n",
                               xx, yy, desk ? "#2a9d4a" : "#c0392b", Escape(s.Name), Clock(s.Time));
        } else if (s.What == Step::Kind::Talent) {
            out += fmt::format("<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"6\" height=\"6\" fill=\"#8e44ad\"><title>{} at "
                               "{}</title></rect>\n",
                               xx - 3, top + ph - 16, Escape(s.Name), Clock(s.Time));
        } else if (s.What == Step::Kind::World) {
            out += fmt::format("<line x1=\"{0:.1f}\" y1=\"{1}\" x2=\"{0:.1f}\" y2=\"{2}\" stroke=\"#333\" "
                               "stroke-dasharray=\"5,4\"/>\n",
                               xx, top, top + ph);
            // Captions cycle through four heights, so worlds bought close together don't write
            // over each other; the fifth is back on the first height.
            out += fmt::format("<text x=\"{:.1f}\" y=\"{}\" font-size=\"12\">{} bought at {}</text>\n", xx + 6,
                               top + 36 + 16 * (worldMarks++ % 4), Escape(s.Name), Clock(s.Time));
        }
    }

    // Legend.
    const double ly = H - 18;
    struct Item {
        const char* colour;
        const char* text;
        bool dot;
    };
    double lx = left;
    for (const Item& item : {Item{"#1f5fbf", "coins in the wallet", false}, Item{"#e07b00", "income per minute", false},
                             Item{"#c0392b", "department bought", true}, Item{"#2a9d4a", "cash desk bought", true},
                             Item{"#8e44ad", "talent level", true}, Item{"#7a7a7a", "upgrades (ticks)", false},
                             Item{"#dddddd", "away (grey)", false}}) {
        if (item.dot)
            out += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"4.5\" fill=\"{}\"/>\n", lx + 8, ly - 4,
                               item.colour);
        else
            out += fmt::format("<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"{}\" "
                               "stroke-width=\"3\"/>\n",
                               lx, ly - 4, lx + 18, ly - 4, item.colour);
        out += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\">{}</text>\n", lx + 24, ly, item.text);
        // The text width is estimated at 7 units a character, as no font metrics are at hand:
        // "talent level" has 12 characters and moves the next item by 24 + 84 + 18 = 126.
        lx += 24 + 7.0 * static_cast<double>(std::string(item.text).size()) + 18;
    }
    out += "</svg>\n";
    return out;
}

// Collects all rows first and prints them at the end. Every row must hold one cell per run, in the
// order of `results`, or its columns no longer stand under the right heading.
std::string PaceTable(const std::vector<Result>& results) {
    struct Row {
        std::string label;
        std::vector<std::string> cells;
    };
    std::vector<Row> rows;
    auto cell = [](const Result& r, const Step* s) {
        if (!s) return std::string("-");
        // A run with breaks also says how much of it was play.
        if (r.Session.BreakSeconds > 0) return Clock(s->Time) + " (" + Clock(s->PlayTime) + " play)";
        return Clock(s->Time);
    };
    // Steps are in time order, so the first match is the earliest. The pointer leads into the
    // run's own list.
    auto first = [](const Result& r, auto match) -> const Step* {
        for (const Step& s : r.Steps)
            if (match(s)) return &s;
        return nullptr;
    };
    // The match is used up before add returns, which is why the lambdas below may capture loop
    // variables by reference.
    auto add = [&](std::string label, auto match) {
        Row row{std::move(label), {}};
        for (const Result& r : results) row.cells.push_back(cell(r, first(r, match)));
        rows.push_back(std::move(row));
    };
    add("first department", [](const Step& s) {
        return s.What == Step::Kind::Building &&
               Data::KindOfBuilding(s.Name) == Data::BuildingKind::Department;
    });
    add("first cash desk", [](const Step& s) {
        return s.What == Step::Kind::Building && Data::KindOfBuilding(s.Name) == Data::BuildingKind::CashDesk;
    });
    std::size_t worlds = 0;
    // The run with the most worlds decides how many are listed; shorter runs show dashes there.
    for (const Result& r : results) worlds = std::max(worlds, r.WorldNames.size());
    std::vector<std::string> departments;
    for (const auto& b : Data::Buildings::Instance().AllBuildings())
        if (b && Data::KindOfBuilding(b->Name()) == Data::BuildingKind::Department)
            departments.push_back(b->Name());
    for (std::size_t w = 0; w < worlds; ++w) {
        const std::string world = results.empty() ? "" : WorldName(results.front(), static_cast<int>(w));
        // World 0 gets no such row, because a purchase always leads to a world with a higher
        // index.
        if (w > 0)
            add(world + " bought", [&](const Step& s) { return s.What == Step::Kind::World && s.World == static_cast<int>(w); });
        for (const std::string& d : departments)
            add(world + ": " + d, [&](const Step& s) {
                // Compares the step's text with the catalogue name, so a building step must carry
                // exactly that name.
                return s.What == Step::Kind::Building && s.World == static_cast<int>(w) && s.Name == d;
            });
    }
    Row idle{"longest stretch with nothing to buy", {}};
    // The length and the start are both in play time, so breaks count in neither.
    for (const Result& r : results)
        idle.cells.push_back(fmt::format("{} (from {} play, {})", Clock(r.LongestIdle), Clock(r.LongestIdleAt),
                                         WorldName(r, r.LongestIdleWorld)));
    rows.push_back(idle);
    for (std::size_t w = 0; w < worlds; ++w) {
        Row row{"longest stretch with nothing to buy in " +
                    (results.empty() ? std::string() : WorldName(results.front(), static_cast<int>(w))),
                {}};
        // The list only reaches the last world in which a wait was closed. Worlds beyond it show a
        // dash, while one before it without any wait shows "0:00".
        for (const Result& r : results)
            row.cells.push_back(w < r.LongestIdleIn.size() ? Clock(r.LongestIdleIn[w]) : std::string("-"));
        rows.push_back(row);
    }
    Row sold{"everything bought", {}};
    for (const Result& r : results) {
        const Step* last = r.Steps.empty() ? nullptr : &r.Steps.back();
        // SoldOutAt stays negative when something was still for sale at the end.
        sold.cells.push_back(r.SoldOutAt < 0 ? std::string("-") : Clock(r.SoldOutAt));
        (void)last;
    }
    rows.push_back(sold);
    Row end{"at the end", {}};
    for (const Result& r : results) {
        const Sample* last = r.Samples.empty() ? nullptr : &r.Samples.back();
        end.cells.push_back(last ? fmt::format("{} coins, {}/min, {}", Amount(last->Coins),
                                               Amount(last->IncomePerMinute), WorldName(r, last->World))
                                 : "-");
    }
    rows.push_back(end);

    std::string out = "| |";
    for (const Result& r : results) out += " " + r.Session.Name + " |";
    // Markdown needs a separator with as many columns as the heading, the label column included:
    // two runs give "|---|---|---|".
    out += "\n|---|";
    for (std::size_t i = 0; i < results.size(); ++i) out += "---|";
    out += "\n";
    for (const Row& row : rows) {
        out += "| " + row.label + " |";
        for (const std::string& c : row.cells) out += " " + c + " |";
        out += "\n";
    }
    return out;
}

}  // namespace Game::Sim
