/*
 * Keeps a world's table of bonus parameters in step with the stored talents and buffs, and runs
 * the countdowns of timed buffs. Granting a buff or talent only writes to the profile section; the
 * section's change event then triggers a full rebuild, in which every known talent and buff adds
 * its share to the table. Init must come first, since it binds the section, discards the previous
 * world's behaviours and subscribes. Buff behaviours poll the synced clock on their own and have
 * the section check its entries once their time is up.
 */
#include "game/progression/bonuses/BonusManager.h"

#include <cmath>

#include "core/persistence/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "data/format/NumberFormat.h"

namespace Game {
namespace {
IHudTimers* g_timers = nullptr;
}

IHudTimers* HudTimers::Current() { return g_timers; }
void HudTimers::SetCurrent(IHudTimers* timers) { g_timers = timers; }

// --- ParamBuffBehaviour ---

double ParamBuffBehaviour::ExpiresSeconds() const { return expires - Data::Clock::SyncedTime(); }
// The share of time left, not clamped: 15 s left of 60 gives 0.25, and the value turns negative
// after the expiry.
float ParamBuffBehaviour::Progress() const {
    return maxTime > 0 ? static_cast<float>(ExpiresSeconds() / maxTime) : 0.0f;
}
// Infinity and NaN read as zero, and the cap at 1e9 keeps the cast in range where long has 32
// bits.
std::string ParamBuffBehaviour::TimeString(double secondsLeft) {
    // A countdown never shows negative time; the behaviour hands its timer back at zero.
    long s = std::isfinite(secondsLeft) && secondsLeft > 0 ? static_cast<long>(std::trunc(std::fmin(secondsLeft, 1e9))) : 0;
    // 125.9 s is cut to 125 and reads "2:05"; 3725 s reads "62:05".
    return std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
}
std::string ParamBuffBehaviour::ExpiresTimeString() const { return TimeString(ExpiresSeconds()); }

void ParamBuffBehaviour::Init(BonusManager& manager, Data::BaseBuff& buff, double exp) {
    // Every recalculation initialises again; only a new expiry is news.
    const bool renewed = !running || exp != expires;
    // Must follow the comparison above, or the new expiry of a running buff would go unnoticed.
    expires = exp;
    bonusManager = &manager;
    auto* paramBuff = dynamic_cast<Data::ParamBuff*>(&buff);
    if (!paramBuff) {
        Engine::Debug::LogError("Buff " + buff.Name + " is not a ParamBuff.");
        return;
    }
    maxTime = paramBuff->TimeSeconds;
    icon = paramBuff->Icon;
    name = paramBuff->Name;
    if (renewed && ExpiresSeconds() > 0) {
        running = true;
        Engine::Debug::Log("Buff " + name + " runs for " + std::to_string(std::lround(ExpiresSeconds())) +
                           " s more from frame " + std::to_string(Engine::Time::frameCount()));
    }
    TakeTimer();
}

// Holds at most one slot, so it can be called every frame until the HUD has one to give.
void ParamBuffBehaviour::TakeTimer() {
    if (timer || !bonusManager) return;
    IHudTimers* hud = HudTimers::Current();
    if (!hud) return;
    timer = hud->GetTimer();
    if (!timer) return;
    timer->SetVisible(true);
    // The slot keeps this function, so it goes through a tested Ref instead of a bare this. It
    // reads the expiry at each call, so a prolonged buff needs no second Show.
    Engine::Ref<ParamBuffBehaviour> self(this);
    timer->Show(icon, nullptr, nullptr, [self] { return self ? self->ExpiresTimeString() : std::string("0:00"); });
}

void ParamBuffBehaviour::Update() {
    if (ExpiresSeconds() > 0) {
        // A buff restored with the world comes before the HUD: its countdown shows once the HUD is there.
        if (running) TakeTimer();
        return;
    }
    if (running) {
        running = false;
        Engine::Debug::Log("Buff " + name + " ran out at frame " + std::to_string(Engine::Time::frameCount()));
    }
    // Reached on every Update past the expiry, not just the first; running guards only the log
    // line.
    if (bonusManager && bonusManager->bonusesInfo()) bonusManager->bonusesInfo()->CheckFields();
    ReturnTimer();
}

void ParamBuffBehaviour::ReturnTimer() {
    if (!timer) return;
    if (IHudTimers* hud = HudTimers::Current()) hud->ReturnTimer(timer);
    // Clearing the pointer makes a second call do nothing, so Remove followed by OnDestroy hands
    // the slot back once.
    timer = nullptr;
}

void ParamBuffBehaviour::Remove() {
    ReturnTimer();
    if (gameObject()) Engine::GameObject::Destroy(gameObject());
}
void ParamBuffBehaviour::Kill() { Remove(); }
void ParamBuffBehaviour::OnDestroy() { ReturnTimer(); }

// --- BonusManager ---

BonusManager::~BonusManager() {
    // The listener captures this, so it must go with the manager. The section is not owned and has
    // to outlive it.
    if (bonusesInfo_ && sectionListener_) bonusesInfo_->OnChanged.Remove(sectionListener_);
}

// Lists only types that start at something other than 1; ReCalc and Item use 1 for the rest.
const std::map<Data::ParamTypes, float>& BonusManager::defaultParams() {
    static const std::map<Data::ParamTypes, float> defaults{{Data::ParamTypes::MoneyBoxSize, 7200.0f}};
    return defaults;
}

void BonusManager::Init(WorldController* worldController, Data::BonusesInfo* section) {
    if (bonusesInfo_ && sectionListener_) bonusesInfo_->OnChanged.Remove(sectionListener_);
    sectionListener_ = 0;
    worldController_ = worldController;
    bonusesInfo_ = section;
    params.clear();
    // Emptying the member first means that anything Remove sets off finds no half-removed entries,
    // and the loop runs over a map nothing else can change.
    auto talents = std::move(talentsBehaviours_);
    talentsBehaviours_.clear();
    for (auto& [t, b] : talents)
        if (b) b->Remove();
    auto buffs = std::move(buffsBehaviours_);
    buffsBehaviours_.clear();
    for (auto& [t, b] : buffs)
        if (b) b->Remove();
    // Runs while no listener is attached, so capping several buffs costs this manager one rebuild,
    // the one below.
    CapBuffsAtTheirFullTime();
    ReCalc();
    // One subscription, however often the world is shown.
    if (bonusesInfo_) sectionListener_ = bonusesInfo_->OnChanged.Add([this](Data::StoredInfo&) { ReCalc(); });
}

void BonusManager::CapBuffsAtTheirFullTime() {
    if (!bonusesInfo_) return;
    const double now = Data::Clock::SyncedTime();
    for (auto& [buff, expiry] : AllBuffs()) {
        const double left = expiry - now;
        // One second of slack: with a full time of 60 s, 60.5 s left is accepted and 100 s is cut
        // back.
        if (!(left > buff->TimeSeconds + 1.0)) continue;
        Engine::Debug::LogWarning("Buff " + buff->Name + " had " + std::to_string(std::lround(left)) +
                                  " s left, more than its full " + std::to_string(std::lround(buff->TimeSeconds)) +
                                  " s (the clock went back); it runs its full time from now.");
        bonusesInfo_->AddBuff(buff->Name, buff->TimeSeconds);
    }
}

void BonusManager::ReCalc() {
    // Listeners hear the finished table once, never a half-built one.
    const bool outer = !recalculating_;
    recalculating_ = true;
    for (Data::ParamTypes type : Data::AllParamTypes) {
        auto it = defaultParams().find(type);
        params[type] = it != defaultParams().end() ? it->second : 1.0f;
    }
    // Added, not multiplied: a multiplier of 2 on the starting 1 gives 3, and a buff worth 0.5
    // then makes it 3.5.
    if (worldMultiplier_ > 1.0f) params[Data::ParamTypes::IncomeCoins] += worldMultiplier_;
    for (auto& [talent, level] : AllTalents()) talent->Add(*this, level);
    for (auto& [buff, expiry] : AllBuffs()) buff->Add(*this);
    // A nested call leaves the flag set; otherwise the outer call's remaining additions would each
    // raise OnChange.
    if (!outer) return;
    recalculating_ = false;
    OnChange.Invoke(*this);
}

float BonusManager::Item(Data::ParamTypes type) const {
    auto it = params.find(type);
    if (it != params.end()) return it->second;
    auto d = defaultParams().find(type);
    return d != defaultParams().end() ? d->second : 1.0f;
}

void BonusManager::AddParams(Data::ParamTypes type, float value) {
    // Starts a missing entry from its default, since += on a new map entry would count from 0:
    // adding 0.5 gives 1.5, not 0.5.
    if (params.find(type) == params.end()) params[type] = Item(type);
    params[type] += value;
    if (!recalculating_) OnChange.Invoke(*this);
}

void BonusManager::AddParams(const std::vector<Data::ParamValue>* values) {
    if (!values) return;
    for (const auto& v : *values) AddParams(v);
}

// Changes the price in place, so a second call applies the bonus again: 100 coins at 1.5 become
// 150, then 225.
void BonusManager::CalcIncomeBonuses(Data::Price& price) const {
    if (price.Type == Data::MoneyType::Coins)
        price.Value *= Item(Data::ParamTypes::IncomeCoins);
    else if (price.Type == Data::MoneyType::Hearts)
        price.Value *= Item(Data::ParamTypes::IncomeHearts);
}
void BonusManager::CalcIncomeBonuses(std::optional<Data::Price>& price) const {
    if (price) CalcIncomeBonuses(*price);
}
void BonusManager::CalcIncomeBonuses(std::vector<Data::Price>* prices) const {
    if (!prices) return;
    for (auto& p : *prices) CalcIncomeBonuses(p);
}

void BonusManager::AddBuff(Data::BaseBuff& buff, float duration) {
    if (bonusesInfo_) bonusesInfo_->AddBuff(buff.Name, duration);
}
void BonusManager::AddTalent(Data::BaseTalent& talent) {
    if (bonusesInfo_) bonusesInfo_->AddTalent(talent.Name);
}

void BonusManager::AddBehaviour(BuffBehaviour* behaviour, Data::BaseBuff& buff) {
    if (!behaviour) return;
    // Without a section the expiry is the present moment, so the buff counts as run out at once.
    const double expiry = bonusesInfo_ ? bonusesInfo_->GetBuff(buff.Name) : Data::Clock::SyncedTime();
    auto it = buffsBehaviours_.find(&buff);
    // Entries are keyed by the buff's address, so the same object must be passed each time. An
    // entry whose Ref is empty counts as absent and is replaced.
    if (it != buffsBehaviours_.end() && it->second) {
        it->second->Init(*this, buff, expiry);
        behaviour->Kill();
        return;
    }
    buffsBehaviours_[&buff] = Engine::Ref<BuffBehaviour>(behaviour);
    behaviour->Init(*this, buff, expiry);
}

void BonusManager::AddBehaviour(TalentBehaviour* behaviour, Data::BaseTalent& talent) {
    if (!behaviour) return;
    const int level = bonusesInfo_ ? bonusesInfo_->GetTalent(talent.Name) : 0;
    auto it = talentsBehaviours_.find(&talent);
    if (it != talentsBehaviours_.end() && it->second) {
        it->second->Init(*this, talent, level);
        behaviour->Kill();
        return;
    }
    talentsBehaviours_[&talent] = Engine::Ref<TalentBehaviour>(behaviour);
    behaviour->Init(*this, talent, level);
}

std::vector<std::pair<Data::BaseTalent*, int>> BonusManager::AllTalents() const {
    std::vector<std::pair<Data::BaseTalent*, int>> out;
    if (!bonusesInfo_ || !bonusesInfo_->talents) return out;
    for (auto& [name, level] : *bonusesInfo_->talents)
        if (Data::BaseTalent* t = Data::Talents::Instance().Get(name)) out.emplace_back(t, level);
    return out;
}

// Builds a fresh list, which lets CapBuffsAtTheirFullTime write to the section while looping. The
// second value is the expiry on the synced clock, not the seconds left.
std::vector<std::pair<Data::BaseBuff*, double>> BonusManager::AllBuffs() const {
    std::vector<std::pair<Data::BaseBuff*, double>> out;
    if (!bonusesInfo_ || !bonusesInfo_->buffs) return out;
    for (auto& [name, expiry] : *bonusesInfo_->buffs)
        if (Data::BaseBuff* b = Data::Buffs::Instance().Get(name)) out.emplace_back(b, expiry);
    return out;
}

}  // namespace Game
