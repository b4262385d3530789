#pragma once
#include <string>
#include <vector>

#include "game/sim/Simulator.h"

namespace Game::Sim {

// "0:40", "1h14", "2d05h": game time as the pace table shows it.
std::string Clock(double seconds);

// The run's samples, one a line: time_s,coins,hard,income_per_minute,purchases,quests,world,playing.
std::string Csv(const Result& result);

// Everything the player did, one a line: time_s,play_s,world,kind,what,amount,currency.
std::string StepsCsv(const Result& result);

// A plot of the run up to `untilSeconds` (the whole run when 0): coins and income per minute on a log scale,
// the buildings, talents and worlds bought as marks, each world as a band. A standalone SVG file's text.
std::string Svg(const Result& result, double untilSeconds = 0);

// One table (Markdown) of the pace of every run, a column each: the first department and cash desk, every
// department of every world, every world change, the longest stretch with nothing affordable.
std::string PaceTable(const std::vector<Result>& results);

}  // namespace Game::Sim
