/*
 * Plays the game by script through simulated hours or days and records samples and steps in a
 * Result. The real controllers, wallet and quests do the work, while Runner decides what to buy
 * and when to look again. Its loop in Go spends what it can, asks NextEvent for the next moment of
 * interest and lets Advance jump there, so no frames are stepped. Two clocks run side by side: `t`
 * is game time, `play` stands still during breaks. The catalogues must be filled, as
 * LoadCatalogues does, before Run is called. A run borrows process-wide state, such as the current
 * user, the random seed and the synchronised clock, so runs can't overlap.
 */
#include "game/sim/Simulator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

#include "core/persistence/Clock.h"
#include "core/persistence/ProfileSections.h"
#include "core/persistence/ProgressSections.h"
#include "core/persistence/User.h"
#include "core/persistence/UserInfo.h"
#include "core/persistence/WalletInfo.h"
#include "core/persistence/WorldRow.h"
#include "core/persistence/WorldsInfo.h"
#include "data/balance/BalanceTables.h"
#include "data/catalog/BuildingInfo.h"
#include "data/catalog/BuildingKind.h"
#include "data/catalog/Buildings.h"
#include "data/catalog/CustomersTimings.h"
#include "data/catalog/MoneyTypeNames.h"
#include "data/catalog/World.h"
#include "engine/core/Application.h"
#include "engine/core/Const.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Random.h"
#include "engine/resources/Resources.h"
#include "game/buildings/BuildingObject.h"
#include "game/buildings/BuildingsController.h"
#include "game/buildings/Cash.h"
#include "game/buildings/Department.h"
#include "game/buildings/Parking.h"
#include "game/buildings/ParkingObject.h"
#include "game/customers/CustomersController.h"
#include "game/progression/bonuses/BonusManager.h"
#include "game/progression/bonuses/Buffs.h"
#include "game/progression/bonuses/TalentPurchase.h"
#include "game/progression/bonuses/Talents.h"
#include "game/progression/boosters/BoosterOffers.h"
#include "game/progression/moneybox/MoneyBoxCollector.h"
#include "game/progression/quests/Quests.h"
#include "game/progression/quests/QuestsFlow.h"
#include "game/startup/Autoplay.h"
#include "game/startup/Scenario.h"
#include "game/startup/WorldPurchase.h"
#include "game/vehicles/DeliveryBoy.h"
#include "game/vehicles/DriveThru.h"
#include "game/world/WorldController.h"
#include "game/world/WorldObjectInfo.h"

namespace fs = std::filesystem;

namespace Game::Sim {

namespace {

// Stands for "never" in the timers: std::min passes over it, and no comparison with a clock
// reaches it.
constexpr double Infinity = std::numeric_limits<double>::infinity();
// The synchronised clock of the run's start: a fixed moment, so a seeded run repeats.
constexpr double Epoch = 1.8e9;
// A delivery boy's visit between two timers: the car's drive in, the advert break and the VIP's shopping,
// as the headless game's runs show them.
constexpr double VipVisitSeconds = 60;
// The first tutorial follows the first five quests.
constexpr int TutorialQuests = 5;

std::string CurrencyName(Data::MoneyType type) {
    std::string key = Data::MoneyTypeKey(type);
    return key.empty() ? "?" : key;
}

std::string Lower(std::string s) {
    // The cast matters, because std::tolower is undefined for negative values and plain char may
    // be signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Reads a number with an optional unit letter, seconds when there is none: "90" is 90, "30m" is
// 1800 and "1.5h" is 5400. A minus sign passes here, and callers that mind must check for it.
std::optional<double> ParseDuration(const std::string& text) {
    if (text.empty()) return std::nullopt;
    double unit = 1;
    std::string number = text;
    switch (text.back()) {
        case 's': unit = 1; number.pop_back(); break;
        case 'm': unit = 60; number.pop_back(); break;
        case 'h': unit = 3600; number.pop_back(); break;
        case 'd': unit = 86400; number.pop_back(); break;
        // An unknown letter stays in the number, so "5x" fails below: stod stops after one of its
        // two characters.
        default: break;
    }
    // A unit alone, such as "m", is no duration.
    if (number.empty()) return std::nullopt;
    std::size_t used = 0;
    double value = 0;
    try {
        // Throws both for text without a number and for one out of range. It also accepts "inf"
        // and "nan", which the finite check below turns away.
        value = std::stod(number, &used);
    } catch (...) {
        return std::nullopt;
    }
    if (used != number.size() || !std::isfinite(value)) return std::nullopt;
    return value * unit;
}

// Splits PLAY/BREAK at the first slash: "30m/2h" becomes 1800 s of play and 7200 s of break.
// `error` is written only when nothing is returned.
std::optional<SessionPattern> SessionPattern::Parse(const std::string& text, std::string& error) {
    SessionPattern p;
    p.Name = text;
    if (Lower(text) == "continuous") {
        // With endless play the session's end is never reached, so no break begins.
        p.PlaySeconds = Infinity;
        return p;
    }
    const std::size_t slash = text.find('/');
    // Without a slash substr takes the whole text, and the break becomes zero: "30m" means
    // sessions back to back.
    const std::string play = text.substr(0, slash);
    const std::string pause = slash == std::string::npos ? "0" : text.substr(slash + 1);
    const std::optional<double> playSeconds = ParseDuration(play);
    const std::optional<double> breakSeconds = ParseDuration(pause);
    if (!playSeconds || !breakSeconds) {
        error = "session pattern \"" + text +
                "\" is not PLAY/BREAK with durations such as 30m/2h (s, m, h, d) or \"continuous\"";
        return std::nullopt;
    }
    p.PlaySeconds = *playSeconds;
    p.BreakSeconds = *breakSeconds;
    // Negative and zero lengths parse without complaint, so they are caught here.
    if (std::string problem = p.Problem(); !problem.empty()) {
        error = "session pattern \"" + text + "\": " + problem;
        return std::nullopt;
    }
    return p;
}

// Says what is wrong with the pattern, or returns an empty string when it can be played. Endless
// play is allowed, an endless break is not.
std::string SessionPattern::Problem() const {
    // NaN is tested by name, since every ordered comparison with it is false and it would slip
    // through.
    if (std::isnan(PlaySeconds) || PlaySeconds < 0) return "a negative play length";
    // With neither play nor break the loop in Go would switch states forever without moving the
    // clock.
    if (PlaySeconds == 0) return "no play at all";
    if (!std::isfinite(BreakSeconds)) return "a break without end";
    if (BreakSeconds < 0) return "a negative break";
    return {};
}

std::string SessionPattern::FileName() const {
    std::string out;
    // Everything but letters, digits and dots becomes a dash, above all the slash, which would
    // split the path: "30m/2h" gives "30m-2h".
    for (char c : Name) out += std::isalnum(static_cast<unsigned char>(c)) || c == '.' ? c : '-';
    return out.empty() ? "run" : out;
}

// Loads the tables and gathers every complaint instead of stopping at the first, so one call
// reports them all, a line each. Returns true only when there is none; `error` is left alone then.
bool LoadCatalogues(std::string& error) {
    // Must exist before the first Init, or the warnings given while loading would be missed.
    Engine::LogCapture capture;
    Data::BalanceTables::BalanceTables::Instance().Init();
    Data::Buildings::Instance().Init();
    Data::CustomersTimings::Instance().Init();
    Data::Quests::Instance().Init();
    // These three catalogues get no Init here. They are read before the captured texts are
    // fetched, so a complaint raised by reading them counts too.
    const std::size_t talents = Data::Talents::Instance().AllTalents().size();
    const std::size_t buffs = Data::Buffs::Instance().Items.size();
    const std::size_t worlds = Data::Worlds::Instance().AllWorlds().size();
    std::vector<std::string> problems = capture.Texts(Engine::LogLevel::Warning);
    std::size_t departments = 0, cashes = 0;
    for (const auto& b : Data::Buildings::Instance().AllBuildings())
        if (b) {
            // The comparison adds 0 or 1.
            departments += Data::KindOfBuilding(b->Name()) == Data::BuildingKind::Department;
            cashes += Data::KindOfBuilding(b->Name()) == Data::BuildingKind::CashDesk;
        }
    // A table can load without a warning and still lack what a run needs, so the bare minimum is
    // checked apart from the log.
    if (!Data::Buildings::Instance().Get("parking")) problems.push_back("the building catalogue has no parking");
    if (!departments) problems.push_back("the building catalogue has no department");
    if (!cashes) problems.push_back("the building catalogue has no cash desk");
    if (!worlds) problems.push_back("the world catalogue is empty");
    if (Data::Quests::Instance().AllQuests().empty()) problems.push_back("the quest table is empty");
    (void)talents;
    (void)buffs;
    if (problems.empty()) return true;
    // A table asset's complaint starts with its name; say which file it read.
    std::error_code ec;
    // Walks the Data folder to pair each asset's name with the table file it reads. An error
    // during the walk only ends it, and the complaints then go out without file names.
    const fs::path data = fs::path(Engine::Application::contentPath()) / "Data";
    std::vector<std::pair<std::string, std::string>> files;
    for (auto it = fs::recursive_directory_iterator(data, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->path().extension() != ".json") continue;
        // Assets are loaded by their path below the content folder without the extension, so the
        // file's path is cut down to that form.
        const std::string asset =
            it->path().lexically_relative(Engine::Application::contentPath()).replace_extension().string();
        if (std::optional<nlohmann::json> j = Engine::Resources::LoadJson(asset);
            j && j->is_object() && j->contains("rowsFile") && (*j)["rowsFile"].is_string())
            files.emplace_back(it->path().stem().string(), (*j)["rowsFile"].get<std::string>());
    }
    for (std::string& p : problems)
        for (const auto& [name, file] : files)
            if (p.rfind(name + ":", 0) == 0) {
                // The colon belongs to the compared prefix, so an asset whose name merely begins
                // like another's does not match the longer one's complaint.
                p += " (" + file + ")";
                break;
            }
    error.clear();
    for (const std::string& p : problems) error += (error.empty() ? "" : "\n") + p;
    return false;
}

// Builds a content folder made of links, in which "tables" leads to another table folder and the
// rest to the shipped content. Nothing is copied, so later changes to the sources show through.
// Returns the folder's path, or an empty string with `error` set.
std::string OverlayTables(const std::string& contentDir, const std::string& tablesDir, const std::string& scratch,
                          std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(tablesDir, ec)) {
        error = "table folder " + tablesDir + " is not a folder";
        return {};
    }
    const fs::path shipped = fs::path(contentDir) / "tables";
    std::vector<std::string> missing;
    // Every shipped .tsv must be present in the replacement, since the link hides the shipped
    // folder completely. Extra files don't matter.
    for (const auto& entry : fs::directory_iterator(shipped, ec))
        if (entry.path().extension() == ".tsv" && !fs::is_regular_file(fs::path(tablesDir) / entry.path().filename()))
            missing.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting keeps the message the same from run to run.
    std::sort(missing.begin(), missing.end());
    if (!missing.empty()) {
        error = "table folder " + tablesDir + " has no ";
        for (std::size_t i = 0; i < missing.size(); ++i) error += (i ? ", " : "") + missing[i];
        return {};
    }
    const fs::path root = fs::path(scratch) / "content";
    // Clears the folder of an earlier call. remove_all deletes links themselves and does not
    // follow them, so the linked content stays.
    fs::remove_all(root, ec);
    fs::create_directories(root, ec);
    for (const auto& entry : fs::directory_iterator(contentDir, ec)) {
        const fs::path name = entry.path().filename();
        // Made absolute because a relative link target is resolved from the link's own folder, not
        // from the working directory.
        const fs::path target = name == "tables" ? fs::absolute(tablesDir) : fs::absolute(entry.path());
        fs::create_directory_symlink(target, root / name, ec);
        // The plain link is the second try when the directory kind is refused; only when both fail
        // is the error reported.
        if (ec) fs::create_symlink(target, root / name, ec);
        if (ec) {
            error = "cannot make the content folder " + root.string() + ": " + ec.message();
            return {};
        }
    }
    return root.string();
}

namespace {

// One shown world: the real controllers on a scene of their own, one building object for every catalogue
// building (the world scenes hold them all), nobody walking.
struct SimWorld {
    // Owns the whole scene. The pointers below lead to components on it or on its children and are
    // dead once Destroy has run.
    Engine::GameObject* root = nullptr;
    WorldController* world = nullptr;
    BuildingsController* buildings = nullptr;
    CustomersController* customers = nullptr;
    DeliveryBoy* boy = nullptr;
    DriveThru* driveThru = nullptr;

    // Expects an empty SimWorld, so Destroy comes before a second Build. It only sets up objects;
    // the world's state arrives when the caller shows it.
    void Build(const std::string& name) {
        root = Engine::GameObject::Create("Sim " + name);
        world = root->AddComponent<WorldController>();
        buildings = Engine::GameObject::Create("Buildings", root)->AddComponent<BuildingsController>();
        customers = Engine::GameObject::Create("Customers", root)->AddComponent<CustomersController>();
        Engine::GameObject* info = Engine::GameObject::Create("WorldObjectInfo", root);
        info->AddComponent<WorldObjectInfo>();
        for (const auto& b : Data::Buildings::Instance().AllBuildings()) {
            if (!b) continue;
            Engine::GameObject* object = Engine::GameObject::Create(b->Name(), info);
            // The parking needs its own component type; all other buildings share one.
            BuildingObject* o = Data::KindOfBuilding(b->Name()) == Data::BuildingKind::Parking
                                    ? object->AddComponent<ParkingObject>()
                                    : object->AddComponent<BuildingObject>();
            // Ties the object to its catalogue entry and has to be set before the world is shown.
            o->Key = b->Name();
        }
        // Their timers and rewards are the components' own; they are only read here.
        boy = root->AddComponent<DeliveryBoy>();
        driveThru = root->AddComponent<DriveThru>();
    }
    void Destroy() {
        // Works before the first Build as well, as root is null then. The reset afterwards leaves
        // no stale pointers behind.
        if (root) Engine::GameObject::DestroyImmediate(root);
        Engine::Loop::FlushDestroyed();
        *this = SimWorld{};
    }
};

// One run from start to end. The results add up in its members, so a Runner serves for a single
// Go.
class Runner {
public:
    explicit Runner(const Options& o) : options(o) {}

    Result Go();

private:
    // The shortest pause between two looks of the scripted player; waits are rounded up to
    // multiples of it.
    static constexpr double Grid = Autoplay::CheckInterval;

    Data::WalletInfo& Wallet() const { return *info->Wallet; }
    double Coins() const { return Wallet().Get(Data::MoneyType::Coins); }
    double Now() const { return Epoch + t; }
    void SetClock() const { Data::Clock::SetSyncedTime(Now()); }

    void ShowCurrentWorld();
    void Advance(double dt);
    void Accrue(double step);
    void RecordSample(double at);
    // Customers a minute through the store: what the parking, the cash desks and the places let in, as the
    // world controller's flow model counts them.
    double CustomersPerMinute() const;
    // Zero before a world is shown, so callers need no check of their own.
    double CoinsPerSecond() const { return shown.world ? shown.world->IncomeCoinsPerSecond() : 0.0; }
    // What an average customer pays.
    double Bill() const;
    // The autoplayer's look at the store: rewards, talents, the next world, the cheapest offer.
    bool Tick();
    bool BuyTalent();
    // The offer the current build or upgrade quest asks for, when the windows sell it.
    std::optional<PurchaseOffer> QuestOffer();
    void Bought(const PurchaseOffer& offer);
    bool SoldOut();
    bool BuyWorld();
    double NextEvent() const;
    void TakeBooster();
    void TakeVisitors();
    void Note(Step::Kind kind, std::string name, double price, Data::MoneyType currency);
    void CloseIdle();
    void CollectMoneyBox();
    const std::vector<PurchaseOffer>& Offers();

    // Only a reference: the caller's Options must outlive the Runner.
    const Options& options;
    Result result;
    std::unique_ptr<Data::UserInfo> ownInfo;
    // Points into the user component made in Go and is valid until that object is destroyed there.
    Data::UserInfo* info = nullptr;
    Engine::GameObject* userObject = nullptr;
    SimWorld shown;
    int worldIndex = 0;
    std::unique_ptr<QuestsFlow> quests;
    std::vector<std::unique_ptr<BoosterOffer>> boosters;
    // Counts on without limit and is reduced by modulo when used, which makes the offers take
    // turns.
    std::size_t nextBooster = 0;

    double t = 0, play = 0;
    bool playing = true;
    // Both are in game time, like nextSample.
    double sessionEnd = Infinity, breakEnd = 0;
    double nextSample = 0;
    // These are in play time, so a break delays them. NextEvent converts them before comparing.
    double nextBoosterAt = Infinity, nextVipAt = Infinity, nextDriveAt = Infinity;
    double lastVipAt = -Infinity;
    double rewardSeenAt = -1;  // play time when the waiting reward showed
    double idleSince = -1;  // play time when nothing became affordable; -1 while something is
    double servedTotal = 0;
    // Fractions of customers add up here and reach the statistics only as whole ones. The counters
    // named Counted remember how many were already passed on.
    std::vector<double> servedAt;  // by department, in the controller's order
    int servedCounted = 0;
    std::vector<int> servedAtCounted;
    // Empty means out of date. Whatever changes buildings, prices or the world must reset it, or
    // the next look works from old offers.
    std::optional<std::vector<PurchaseOffer>> offers;
};

// Computes the offers on first use and keeps them until the next reset; the returned reference is
// invalid after that.
const std::vector<PurchaseOffer>& Runner::Offers() {
    if (!offers) offers = PurchaseOffers(*shown.buildings);
    return *offers;
}

// Stamps the step with the clocks and world of this moment, so it has to be called after a world
// change when the step belongs to the new world.
void Runner::Note(Step::Kind kind, std::string name, double price, Data::MoneyType currency) {
    result.Steps.push_back({t, play, worldIndex, kind, std::move(name), price, CurrencyName(currency)});
}

// The flow is the tightest of three limits. If the parking passes 20 a minute, two desks 6 each
// and 10 places are held for 60 s, the limits are 20, 12 and 10, and the result is 10.
double Runner::CustomersPerMinute() const {
    IFlowBuilding* parking = shown.buildings ? shown.buildings->FlowParking() : nullptr;
    if (!parking) return 0;
    float cashFlow = 0;
    for (IFlowBuilding* c : shown.buildings->FlowCashes())
        if (c) cashFlow += c->CarringCapacity();
    // Without a cash desk nobody gets through, whatever the parking allows.
    if (shown.buildings->FlowCashes().empty()) return 0;
    double flow = std::min(parking->CarringCapacity(), cashFlow);
    const float stay = shown.customers->AvgCustomerTime();
    // Places divided by the stay in seconds, times 60, is the turnover a minute; the parking's
    // Income value serves as the number of places. A stay near zero is skipped to avoid the
    // division.
    if (stay > Engine::Const::Tiny) flow = std::min(flow, parking->Income().Value / stay * 60.0);
    return flow;
}

// Income a minute shared among the customers of that minute: 30 coins a second at 12 customers is
// 1800 / 12 = 150. Without customers it is zero.
double Runner::Bill() const {
    const double perMinute = CustomersPerMinute();
    return perMinute > 0 ? CoinsPerSecond() * 60.0 / perMinute : 0.0;
}

// Swaps the scene for the profile's current world, at the start and after a world purchase. The
// order counts: the old scene goes, the new one is built and shown, and only then do the offers,
// counters, quests and timers read its controllers.
void Runner::ShowCurrentWorld() {
    shown.Destroy();
    std::shared_ptr<Data::WorldRow> row = info->Worlds->CurrentWorldsState();
    const auto& all = Data::Worlds::Instance().AllWorlds();
    worldIndex = 0;
    // If no catalogue entry has the row's name, the index stays 0.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (row && all[i] && all[i]->Name == row->WorldName) worldIndex = static_cast<int>(i);
    shown.Build(row ? row->WorldName : "world");
    shown.world->Show(row, info->Bonuses.get());
    // The kept offers were worked out from the controller just destroyed.
    offers.reset();
    // One counter for each department of this world, from zero. The total over all worlds is not
    // reset.
    servedAt.assign(shown.buildings->Departments().size(), 0.0);
    servedAtCounted.assign(servedAt.size(), 0);
    quests->Init(shown.world);
    // The world's start opens the money box.
    CollectMoneyBox();
    // Visitors start afresh in each world shown: their first visits are drawn again from now, on
    // the play clock. A VipPerHour of zero switches the delivery boy off.
    const double now = play;
    nextVipAt = options.Visitors && options.VipPerHour > 0 ? now + Engine::Random::Range(shown.boy->spawnInterval.x, shown.boy->spawnInterval.y)
                                 : Infinity;
    nextDriveAt = options.Visitors
                      ? now + Engine::Random::Range(shown.driveThru->spawnInterval.x, shown.driveThru->spawnInterval.y)
                      : Infinity;
}

// Pays out what gathered while nobody played. Besides the world's start, Go calls it after every
// break.
void Runner::CollectMoneyBox() {
    if (!shown.world || !shown.world->WorldRow()) return;
    const double capacity = shown.world->BonusManager()->Item(Data::ParamTypes::MoneyBoxSize);
    const MoneyBoxCollection c = MoneyBoxCollector::Collect(*shown.world->WorldRow(), shown.world->IPS(), capacity,
                                                            Now(), Wallet());
    // A sum of practically nothing is not counted as a collection.
    if (c.sum >= Engine::Const::Tiny) {
        ++result.MoneyBox;
        Note(Step::Kind::MoneyBox, fmt::format("money box ({:.0f} min)", c.seconds / 60), c.sum,
             Data::MoneyType::Coins);
    }
}

void Runner::RecordSample(double at) {
    Sample s;
    s.Time = at;
    s.Coins = Coins();
    s.Hard = Wallet().Get(Data::MoneyType::Hard);
    // This is the store's rate, also during a break when nothing is paid out; Playing tells the
    // two apart.
    s.IncomePerMinute = CoinsPerSecond() * 60.0;
    s.Purchases = result.Purchases;
    s.Quests = result.Quests;
    s.World = worldIndex;
    s.Playing = playing;
    result.Samples.push_back(s);
}

// Moves time on by one stretch at constant rates. That holds because purchases and rewards happen
// between calls, not within one. During a break only `t` moves.
void Runner::Accrue(double step) {
    if (step <= 0) return;
    if (playing) {
        // Pays every currency the store yields, not only coins.
        for (const auto& [type, perSecond] : shown.world->BaseIPS()) Wallet().Add(type, perSecond * step);
        // Only store income here and bus passengers' bills count as earned; rewards, gifts and the
        // money box go to the wallet alone.
        result.EarnedCoins += CoinsPerSecond() * step;
        // The rate is per minute and the step in seconds: 12 a minute over 5 s adds one customer.
        servedTotal += CustomersPerMinute() / 60.0 * step;
        const auto& departments = shown.buildings->Departments();
        for (std::size_t i = 0; i < departments.size() && i < servedAt.size(); ++i)
            servedAt[i] +=
                shown.buildings->GetLoading(*departments[i]) * departments[i]->CarringCapacity() / 60.0 * step;
        play += step;
    }
    t += step;
}

// Cuts the stretch at each sample moment, so samples lie exactly on their grid. From 55 with a
// step of 10 and a sample due at 60, it accrues 5 s, records, then accrues the other 5. A negative
// step counts as zero.
void Runner::Advance(double dt) {
    const double end = t + std::max(0.0, dt);
    // SampleSeconds must be above zero, or this loop would not end. The first sample is due at 0
    // and is taken on the first call.
    while (nextSample <= end) {
        Accrue(nextSample - t);
        SetClock();
        RecordSample(nextSample);
        nextSample += options.SampleSeconds;
    }
    Accrue(end - t);
    SetClock();
    // Whole customers reach the statistics, as the desks and the departments count them.
    if (Data::StatisticsInfo* stats = info->Statistics.get()) {
        const auto& departments = shown.buildings->Departments();
        for (std::size_t i = 0; i < departments.size() && i < servedAt.size(); ++i) {
            const int whole = static_cast<int>(std::floor(servedAt[i]));
            // Only the growth in whole customers is passed on: at 2.7 two are reported, at 3.1 one
            // more, and the fraction waits.
            if (whole > servedAtCounted[i]) {
                stats->AddServiced(departments[i]->Name(), whole - servedAtCounted[i]);
                servedAtCounted[i] = whole;
            }
        }
        // The total is kept apart from the departments' counts, since it comes from the flow
        // through the store and includes bus passengers.
        const int whole = static_cast<int>(std::floor(servedTotal));
        if (whole > servedCounted) {
            stats->Add(Data::ParamType::CustomersServiced, whole - servedCounted);
            servedCounted = whole;
        }
    }
    // Buffs that ran out leave the table.
    if (Data::BonusesInfo* bonuses = info->Bonuses.get(); bonuses && bonuses->buffs)
        for (const auto& [name, expiry] : *bonuses->buffs)
            if (expiry <= Now()) {
                // One call deals with all expired buffs. The loop ends right after it, because the
                // map being walked may have changed.
                bonuses->CheckFields();
                break;
            }
}

// Buys one level of the cheapest talent the wallet can pay for; on equal prices the first in the
// list wins. Further levels wait for later looks.
bool Runner::BuyTalent() {
    if (!options.Talents) return false;
    Data::BaseTalent* best = nullptr;
    std::optional<Data::Price> bestPrice;
    for (const auto& talent : Data::Talents::Instance().AllTalents()) {
        if (!talent) continue;
        const std::optional<Data::Price> price = NextTalentPrice(*info->Bonuses, *talent);
        if (!price || !Wallet().Check(*price)) continue;
        if (!bestPrice || price->Value < bestPrice->Value) {
            best = talent.get();
            bestPrice = price;
        }
    }
    // The payment itself can still be refused, and then nothing is counted or noted.
    if (!best || !PayForTalent(Wallet(), *info->Bonuses, *best)) return false;
    ++result.Purchases;
    // The level is read after the payment, so the text names the one just reached.
    Note(Step::Kind::Talent, fmt::format("talent {} to level {}", best->Name, info->Bonuses->GetTalent(best->Name)),
         bestPrice->Value, bestPrice->Type);
    return true;
}

// Only the next world in catalogue order is considered; in the last one there is nothing to buy.
bool Runner::BuyWorld() {
    const auto& all = Data::Worlds::Instance().AllWorlds();
    if (worldIndex + 1 >= static_cast<int>(all.size())) return false;
    const std::shared_ptr<Data::World> next = all[static_cast<std::size_t>(worldIndex) + 1];
    // As the new-world window buys, without the save and the loading screen; the store left behind keeps its
    // progress.
    if (!next || !PayForWorld(*info, *next)) return false;
    // Must come before the index changes, as the wait belongs to the world being left.
    CloseIdle();
    const double cost = next->Cost.Value;
    const Data::MoneyType currency = next->Cost.Type;
    ShowCurrentWorld();
    ++result.Purchases;
    // Noted after the switch, so the step carries the new world's index. The bands of the plot and
    // the rows of the pace table build on that.
    Note(Step::Kind::World, next->Name, cost, currency);
    return true;
}

// Ends the current wait, if there is one, and keeps it when it is a record. Lengths are in play
// time, so breaks add nothing.
void Runner::CloseIdle() {
    if (idleSince < 0) return;
    const double length = play - idleSince;
    if (result.LongestIdleIn.size() <= static_cast<std::size_t>(worldIndex))
        result.LongestIdleIn.resize(static_cast<std::size_t>(worldIndex) + 1, 0.0);
    double& inWorld = result.LongestIdleIn[static_cast<std::size_t>(worldIndex)];
    inWorld = std::max(inWorld, length);
    // Strictly longer, so of two equal waits the earlier one stays on record.
    if (length > result.LongestIdle) {
        result.LongestIdle = length;
        result.LongestIdleAt = idleSince;
        result.LongestIdleWorld = worldIndex;
    }
    idleSince = -1;
}

// True when no offer is left whatever the wallet holds, no further world exists and, if talents
// are bought at all, each is at its top level.
bool Runner::SoldOut() {
    if (!Offers().empty()) return false;
    if (worldIndex + 1 < static_cast<int>(Data::Worlds::Instance().AllWorlds().size())) return false;
    if (options.Talents)
        for (const auto& talent : Data::Talents::Instance().AllTalents())
            if (talent && info->Bonuses->GetTalent(talent->Name) < talent->MaxLevel()) return false;
    return true;
}

// Returns a copy, because Bought clears the list the offer came from.
std::optional<PurchaseOffer> Runner::QuestOffer() {
    std::shared_ptr<Data::QuestInfo> quest = quests->CurrentQuest();
    if (!options.FollowQuests) return std::nullopt;
    // A service quest can't be bought, and while a reward waits the current quest is not followed.
    if (!quest || quest->Type == Data::QuestType::Service || quests->FirstRewardQuest()) return std::nullopt;
    const auto* upgrade = dynamic_cast<const Data::UpgradeQuestInfo*>(quest.get());
    for (const PurchaseOffer& o : Offers()) {
        if (!o.Building || o.Building->Name() != quest->BuildingName) continue;
        // A negative UpgradeType marks the building itself; other values name one of its upgrades.
        if (quest->Type == Data::QuestType::Build && o.UpgradeType < 0) return o;
        if (upgrade && o.UpgradeType == upgrade->UpgradeIndex) return o;
    }
    return std::nullopt;
}

// Does the bookkeeping once the controller has made the purchase; it takes no money itself.
void Runner::Bought(const PurchaseOffer& offer) {
    ++result.Purchases;
    Note(offer.UpgradeType < 0 ? Step::Kind::Building : Step::Kind::Upgrade, offer.Describe(), offer.Price.Value,
         offer.Price.Type);
    // A purchase changes what is for sale and at what price.
    offers.reset();
}

// One look: a due reward, one talent level, and then at most one of the next world, the quest's
// offer or the cheapest offer. True means something was done, and Go then looks again after a
// single grid step.
bool Runner::Tick() {
    bool acted = false;
    // A player reads the quest panel before he taps its reward: the scripted one takes RewardDelay seconds,
    // more for the tutorial's first quests.
    if (quests->FirstRewardQuest()) {
        if (rewardSeenAt < 0) rewardSeenAt = play;
        // With a RewardDelay of 3 and a TutorialStepDelay of 5, the first five rewards wait 8 s
        // each and later ones 3 s.
        const double delay = options.RewardDelay + (result.Quests < TutorialQuests ? options.TutorialStepDelay : 0.0);
        // The allowance absorbs rounding from the many added steps, which could otherwise cost
        // another look.
        if (play + 1e-9 >= rewardSeenAt + delay) {
            quests->CollectFirstReward();
            // If another reward is queued, its own delay starts now.
            rewardSeenAt = quests->FirstRewardQuest() ? play : -1;
            acted = true;
        }
    }
    if (BuyTalent()) acted = true;
    if (BuyWorld()) {
        offers.reset();
        acted = true;
    } else if (std::optional<PurchaseOffer> quest = QuestOffer(); quest && Wallet().Check(quest->Price)) {
        // What the quest panel asks for comes first, as the tap player does it.
        if (quest->UpgradeType < 0)
            shown.buildings->BuyBuilding(quest->Building);
        else
            shown.buildings->BuyBuildingUpgrade(quest->Building, quest->UpgradeType);
        Bought(*quest);
        acted = true;
    } else if (quest && CoinsPerSecond() <= 0) {
        // A store that earns nothing yet keeps its coins for the quest: spent on anything cheaper, a new
        // game's first coins would never come back.
    } else if (std::optional<PurchaseOffer> cheapest = CheapestAffordable(Offers(), Wallet())) {
        if (std::optional<PurchaseOffer> bought = BuyCheapest(*shown.buildings)) {
            Bought(*bought);
            acted = true;
        }
        // Dropped even when nothing was bought, so the next look starts from fresh offers.
        offers.reset();
    }
    if (acted) {
        // Anything done ends the wait for money.
        CloseIdle();
    } else if (result.SoldOutAt < 0 && SoldOut()) {
        // Nothing left to buy at all: the rest is not a wait for money.
        result.SoldOutAt = t;
        idleSince = -1;
    } else if (idleSince < 0 && result.SoldOutAt < 0) {
        // The wait starts at the first look without a deed; later ones leave the mark where it is.
        idleSince = play;
    }
    return acted;
}

// Gives one booster, the offers taking turns. Each is tried at most once a call, so a round in
// which none can be granted ends without one.
void Runner::TakeBooster() {
    if (boosters.empty() || !shown.world) return;
    for (std::size_t tries = 0; tries < boosters.size(); ++tries) {
        BoosterOffer& offer = *boosters[nextBooster % boosters.size()];
        ++nextBooster;
        // The service offer shows only while its buff is not running.
        if (auto* buff = dynamic_cast<BuffBoosterOffer*>(&offer); buff && buff->BuffRunning(*shown.world)) continue;
        // An offer that refuses passes the turn to the next.
        if (offer.Grant(*shown.world)) {
            ++result.Boosters;
            Note(Step::Kind::Booster, offer.Title(), 0, Data::MoneyType::Coins);
            return;
        }
    }
}

void Runner::TakeVisitors() {
    if (play >= nextVipAt) {
        // The delivery boy comes once the store earns a coin a second; the autoplayer takes his offer.
        if (CoinsPerSecond() >= 1) {
            const Data::Price reward = shown.boy->DrawReward(CoinsPerSecond());
            lastVipAt = play;
            Wallet().Add(reward);
            ++result.Visitors;
            ++result.Vip;
            Note(Step::Kind::Visitor, "delivery boy", reward.Value, reward.Type);
        }
        nextVipAt = play + VipVisitSeconds +
                    Engine::Random::Range(shown.boy->spawnInterval.x, shown.boy->spawnInterval.y);
        // A player watches only so many adverts an hour: the visits he lets go wait for the next one.
        if (options.VipPerHour > 0) nextVipAt = std::max(nextVipAt, lastVipAt + 3600.0 / options.VipPerHour);
        if (options.VipPerHour <= 0) nextVipAt = Infinity;
    }
    if (play >= nextDriveAt) {
        const auto& departments = shown.buildings->Departments();
        if (!departments.empty()) {
            // Relies on the whole-number Range leaving out its upper bound.
            Department* chosen = departments[static_cast<std::size_t>(
                Engine::Random::Range(0, static_cast<int>(departments.size())))];
            const Data::Price ips = chosen->DepartmentIPS();
            // The gift is the department's income a second times a drawn factor: 4 a second and a
            // factor of 30 give 120.
            const Data::Price gift{ips.Type, ips.Value * Engine::Random::Range(shown.driveThru->rewardIPSCoef.x,
                                                                                shown.driveThru->rewardIPSCoef.y)};
            Wallet().Add(gift);
            ++result.Visitors;
            ++result.DriveThru;
            Note(Step::Kind::Visitor, "drive-thru " + chosen->Name(), gift.Value, gift.Type);
        }
        // Drawn from now, also when no department was there to give anything.
        nextDriveAt = play + Engine::Random::Range(shown.driveThru->spawnInterval.x, shown.driveThru->spawnInterval.y);
    }
}

// The earliest moment at which another look could find something new. It may be too early, which
// only costs an extra look, and it may be `t` or before, as Go waits at least one grid step.
double Runner::NextEvent() const {
    // Absolute game times; the caller rounds them onto the autoplayer's grid.
    double next = options.GameSeconds;
    next = std::min(next, sessionEnd);
    const double ips = CoinsPerSecond();
    auto whenAffordable = [&](const Data::Price& price) {
        const double have = Wallet().Get(price.Type);
        // Already affordable means now. Otherwise the gap is divided by the income: 40 coins
        // towards 100 at 3 a second take 20 s.
        if (have >= price.Value) return t;
        // Only coins are forecast; a price in another currency sets no event.
        if (price.Type != Data::MoneyType::Coins || ips <= 0) return Infinity;
        return t + (price.Value - have) / ips;
    };
    if (offers)
        for (const PurchaseOffer& o : *offers)
            if (std::isfinite(o.Price.Value) && o.Price.Value >= 0) next = std::min(next, whenAffordable(o.Price));
    const auto& all = Data::Worlds::Instance().AllWorlds();
    if (worldIndex + 1 < static_cast<int>(all.size()) && all[static_cast<std::size_t>(worldIndex) + 1])
        next = std::min(next, whenAffordable(all[static_cast<std::size_t>(worldIndex) + 1]->Cost));
    // A service quest completes when enough customers were served.
    if (std::shared_ptr<Data::QuestInfo> quest = quests->CurrentQuest();
        quest && quest->Type == Data::QuestType::Service && !quests->FirstRewardQuest()) {
        if (auto* value = dynamic_cast<const Data::ValueQuestInfo*>(quest.get())) {
            const double left = value->Value - quests->CurrentProgress();
            // Starts from the whole store's flow; a quest for one building uses that department's
            // own rate instead.
            double rate = CustomersPerMinute() / 60.0;
            if (!quest->BuildingName.empty()) {
                // Stays zero when this world has no such department, and the quest then sets no
                // event.
                rate = 0;
                const auto& departments = shown.buildings->Departments();
                for (Department* d : departments)
                    if (d->Name() == quest->BuildingName)
                        rate = shown.buildings->GetLoading(*d) * d->CarringCapacity() / 60.0;
            }
            // Ten customers missing at 12 a minute take 50 s. The extra grid step makes sure the
            // last one counts as whole by then.
            if (rate > 0) next = std::min(next, t + std::max(0.0, left) / rate + Grid);
        }
    }
    // Both clocks advance alike during play, so the remaining play time can be added to `t`: with
    // t 5000, play 2000 and a timer at 2300 the result is 5300. This holds only while playing,
    // which is when Go asks.
    auto onPlayClock = [&](double at) { return std::isfinite(at) ? t + std::max(0.0, at - play) : Infinity; };
    next = std::min({next, onPlayClock(nextBoosterAt), onPlayClock(nextVipAt), onPlayClock(nextDriveAt)});
    if (Data::BonusesInfo* bonuses = info->Bonuses.get(); bonuses && bonuses->buffs)
        for (const auto& [name, expiry] : *bonuses->buffs) next = std::min(next, expiry - Epoch);
    if (quests->FirstRewardQuest()) {
        const double delay = options.RewardDelay + (result.Quests < TutorialQuests ? options.TutorialStepDelay : 0.0);
        // A reward no look has noticed yet counts its delay from now.
        next = std::min(next, t + std::max(0.0, (rewardSeenAt < 0 ? play : rewardSeenAt) + delay - play));
    }
    return next;
}

// Sets up a profile and the hooks, runs the loop, then puts the borrowed state back. Each turn of
// the loop is either a whole break or one look with the wait after it.
Result Runner::Go() {
    result.Session = options.Session;
    for (const auto& w : Data::Worlds::Instance().AllWorlds()) result.WorldNames.push_back(w ? w->Name : "?");
    // Seeded before anything draws, so equal options repeat the same run.
    Engine::Random::Seed(options.Seed);
    t = play = 0;
    SetClock();

    // A profile of its own, never saved: the store on disk is not touched.
    Data::User* previous = Data::User::Current;
    userObject = Engine::GameObject::Create("PlayerInfo.User (sim)");
    Data::User* user = userObject->AddComponent<Data::User>();
    user->UserInfo = std::make_unique<Data::UserInfo>();
    info = user->UserInfo.get();
    Data::User::Current = user;
    if (!options.Scenario.empty()) {
        std::string error;
        // A scenario that can't be loaded is logged, and the run goes on with the untouched new
        // profile.
        if (std::optional<Scenario> s = Scenario::Load(options.Scenario, Engine::Application::contentPath(), error))
            s->Apply(*info);
        else
            Engine::Debug::LogError("carts-sim: " + error);
    }

    // QuestsFlow saves at each completion and reward; the empty function turns that into nothing.
    QuestsFlow::Profile profile{info->Quests.get(), info->Statistics.get(), info->Wallet.get(), [] {}};
    quests = std::make_unique<QuestsFlow>(profile);
    if (options.BoostersPerHour > 0) {
        boosters = DefaultBoosterOffers();
        // The first booster comes after a full interval: 4 an hour means at 900 s of play, not at
        // the start.
        nextBoosterAt = 3600.0 / options.BoostersPerHour;
    }
    // A bus of the customers offer brings its passengers' bills (and their count for the quests).
    auto previousBus = CustomersBoosterOffer::LaunchBus;
    // The hook is static and captures this Runner, so it has to be put back before the Runner
    // goes.
    CustomersBoosterOffer::LaunchBus = [this](WorldController&, int customers) {
        const double bill = Bill();
        Wallet().Add(Data::MoneyType::Coins, bill * customers);
        result.EarnedCoins += bill * customers;
        servedTotal += customers;
        return true;
    };

    // Tick relies on this count, since the tutorial's longer reward delay ends by it. The event
    // outlives the Runner, so the listener is removed at the end.
    const Engine::ListenerId questListener =
        QuestsFlow::OnRewardCollected.Add([this](const Data::QuestInfo& quest) {
            ++result.Quests;
            Note(Step::Kind::Quest, fmt::format("quest {} ({} {})", quest.ID, Data::QuestTypeName(quest.Type),
                                                quest.BuildingName),
                 quest.Reward.Value, quest.Reward.Type);
        });

    sessionEnd = options.Session.PlaySeconds;
    nextSample = 0;
    // Needs the quests, the listener and the profile in place, as it starts the quest flow and
    // collects the money box.
    ShowCurrentWorld();

    while (t < options.GameSeconds) {
        if (!playing) {
            // The break is one jump, cut short if the run ends within it; Advance still records
            // the samples on the way.
            Advance(std::min(breakEnd, options.GameSeconds) - t);
            if (t >= options.GameSeconds) break;
            playing = true;
            sessionEnd = t + options.Session.PlaySeconds;
            CollectMoneyBox();
            continue;
        }
        const bool acted = Tick();
        if (play >= nextBoosterAt) {
            TakeBooster();
            // Counted from the due time and not from now, so late looks don't add up to fewer
            // boosters.
            nextBoosterAt += 3600.0 / options.BoostersPerHour;
        }
        TakeVisitors();
        // After a deed the next look follows one grid step later. Otherwise the wait is rounded up
        // to the grid: if the step were 0.5, an event 1.2 s away would mean 1.5. The small
        // subtraction stops rounding noise from adding a step.
        double next = acted ? t : NextEvent();
        // The autoplayer looks a few times a second: the next look at or after the event.
        double wait = std::max(Grid, std::ceil((next - t) / Grid - 1e-9) * Grid);
        // The ends of the session and of the run are met exactly, off the grid if need be.
        if (t + wait > sessionEnd) wait = sessionEnd - t;
        if (t + wait > options.GameSeconds) wait = options.GameSeconds - t;
        Advance(wait);
        if (t >= sessionEnd - 1e-9) {
            // A wait does not span sessions: it is closed here, and a new one opens if the next
            // session begins with nothing to buy.
            CloseIdle();
            playing = false;
            // The last autosave stamps the moment the money box counts from.
            shown.world->WorldRow()->LastMoneyGain = Now();
            breakEnd = t + options.Session.BreakSeconds;
        }
    }
    // A wait still open when the run ends counts as well.
    CloseIdle();
    result.FinalCoins = Coins();
    result.GameSeconds = t;
    result.PlaySeconds = play;

    CustomersBoosterOffer::LaunchBus = previousBus;
    QuestsFlow::OnRewardCollected.Remove(questListener);
    // The quest flow goes first, because its profile points into the user's sections and it
    // listens to the shown world. The user goes after the world for the same reason.
    quests.reset();
    shown.Destroy();
    Engine::GameObject::DestroyImmediate(userObject);
    Engine::Loop::FlushDestroyed();
    Data::User::Current = previous;
    return result;
}

}  // namespace

// Blocks until the whole run is played. `options` is only referenced, which is enough since the
// Runner ends with this call.
Result Run(const Options& options) {
    Runner runner(options);
    return runner.Go();
}

}  // namespace Game::Sim
