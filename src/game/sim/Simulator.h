#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Game::Sim {

// How the scripted player plays: sessions of PlaySeconds with BreakSeconds away between them (the money
// box is collected at each return). A break of 0 is play without end.
struct SessionPattern {
    std::string Name;  // as given on the command line: "30m/2h", "continuous"
    double PlaySeconds = 0;
    double BreakSeconds = 0;

    // "continuous", or PLAY[/BREAK] with durations like 45s, 30m, 1.5h, 2d (a bare number is seconds).
    // None with `error` naming the text and what is wrong.
    static std::optional<SessionPattern> Parse(const std::string& text, std::string& error);
    // Empty when the pattern can be played, else what is wrong with it.
    std::string Problem() const;
    // "30m-2h": the pattern's name as part of a file name.
    std::string FileName() const;
};

// A duration like 30m, 1.5h, 2d, 45s or a bare number of seconds; none when it is not one.
std::optional<double> ParseDuration(const std::string& text);

struct Options {
    std::string Scenario;  // a scenario for the new profile (content/scenarios); empty: a new game
    double GameSeconds = 28 * 86400.0;
    SessionPattern Session;
    double BoostersPerHour = 2;  // booster offers taken per hour of play, in turn
    double VipPerHour = 2;       // the delivery boy's offers (an advert each) taken per hour of play at most
    bool Visitors = true;        // the delivery boy comes and the drive-thru's gifts are collected
    bool Talents = true;         // hard currency buys talents as soon as it can
    // What the current quest asks for is bought first, as the tap player does (a new game needs it: spent on
    // the cheapest offers, its first coins never come back); false: only the cheapest, as carts --autoplay.
    bool FollowQuests = true;
    // Seconds from a quest's completion to its reward collected; the tutorial's first five quests take
    // TutorialStepDelay more (its popups are read).
    double RewardDelay = 8;
    double TutorialStepDelay = 12;
    std::uint64_t Seed = 7;
    double SampleSeconds = 60;   // a CSV row every this many seconds of game time
};

// One thing the player did.
struct Step {
    enum class Kind { Building, Upgrade, Talent, World, Quest, Booster, Visitor, MoneyBox };
    double Time = 0;      // game seconds from the start
    double PlayTime = 0;  // seconds of play from the start
    int World = 0;        // index of the world in the catalogue
    Kind What = Kind::Upgrade;
    std::string Name;     // the building, "department_fruits upgrade 0 (products) to level 3", ...
    double Price = 0;     // what it cost (or paid, for rewards)
    std::string Currency;
};

struct Sample {
    double Time = 0;
    double Coins = 0;
    double Hard = 0;
    double IncomePerMinute = 0;
    int Purchases = 0;
    int Quests = 0;
    int World = 0;
    bool Playing = true;
};

struct Result {
    SessionPattern Session;
    std::vector<std::string> WorldNames;  // catalogue order
    std::vector<Sample> Samples;
    std::vector<Step> Steps;
    double GameSeconds = 0, PlaySeconds = 0;
    double EarnedCoins = 0;  // coins of the income flow (no rewards, no money box)
    double FinalCoins = 0;   // in the wallet at the end
    // The longest stretch of play in which nothing was affordable: its length, where it began, its world.
    double LongestIdle = 0, LongestIdleAt = 0;
    int LongestIdleWorld = 0;
    std::vector<double> LongestIdleIn;  // the same by world
    // When nothing was left to buy in the last world (no building, upgrade, talent or world); -1 if never.
    double SoldOutAt = -1;
    int Purchases = 0, Quests = 0, Boosters = 0, Visitors = 0, Vip = 0, DriveThru = 0, MoneyBox = 0;
};

// Runs the world controller's flow model with the real buildings, bonuses, quests, talents and money box
// on the loaded catalogues, with nobody walking: a scripted player buys as the autoplayer does. The content
// folder must be set and the catalogues loaded (LoadCatalogues). Quiet: the game's log lines are not shown.
Result Run(const Options& options);

// Loads every catalogue the simulation reads from the current content folder. False with `error` holding
// every warning and error the loaders gave (a table that is missing or broken), or what is missing.
bool LoadCatalogues(std::string& error);

// A content folder whose tables come from `tablesDir` (the shipped content otherwise): made below `scratch`.
// Empty with `error` naming the table when the folder lacks one the content reads.
std::string OverlayTables(const std::string& contentDir, const std::string& tablesDir, const std::string& scratch,
                          std::string& error);

}  // namespace Game::Sim
