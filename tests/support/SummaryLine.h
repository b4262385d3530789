#pragma once
// The "summary: key=value ..." line a headless run of the game ends with, read back by the tests.
#include <charconv>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/FloatChars.h"

namespace TestSupport {

// The figures of a summary line in their order, or none when the line is not one.
inline std::optional<std::vector<std::pair<std::string, double>>> SummaryFigures(const std::string& line) {
    const std::string prefix = "summary: ";
    if (line.rfind(prefix, 0) != 0) return std::nullopt;
    std::vector<std::pair<std::string, double>> figures;
    std::istringstream in(line.substr(prefix.size()));
    for (std::string item; in >> item;) {
        const std::size_t eq = item.find('=');
        if (eq == std::string::npos || eq == 0) return std::nullopt;
        // The tutorial's step may be a word ("done"); SummaryWord reads it.
        if (item.compare(0, eq, "tutorial_step") == 0) continue;
        double value = 0;
        const char* end = item.data() + item.size();
        auto [ptr, ec] = Engine::FloatFromChars(item.data() + eq + 1, end, value);
        if (ec != std::errc() || ptr != end || eq + 1 == item.size()) return std::nullopt;
        figures.emplace_back(item.substr(0, eq), value);
    }
    return figures;
}

inline const std::vector<std::string> SummaryKeys = {"game_seconds", "served",      "angry",         "stuck",
                                                     "coins",        "model_coins", "max_customers", "purchases",
                                                     "quests",       "money_box",   "boosters",
                                                     "buses",        "vip",         "drive_thru"};

// The text after "key=" in a summary line; empty when the key is not there.
inline std::string SummaryWord(const std::string& line, const std::string& key) {
    std::istringstream in(line);
    for (std::string item; in >> item;)
        if (item.rfind(key + "=", 0) == 0) return item.substr(key.size() + 1);
    return {};
}

}  // namespace TestSupport
