#include "ui/autoplay/UiAutoplay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "core/persistence/WalletInfo.h"
#include "data/catalog/BuildingKind.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Input.h"
#include "game/buildings/BuildingObject.h"
#include "game/buildings/BuildingPlatform.h"
#include "game/buildings/BuildingsController.h"
#include "game/buildings/Department.h"
#include "game/buildings/DepartmentAdditionalReward.h"
#include "game/world/WorldController.h"
#include "game/buildings/WalletLink.h"
#include "game/progression/quests/QuestInfo.h"
#include "game/progression/quests/QuestsFlow.h"
#include "game/startup/Autoplay.h"

namespace Game {

namespace {

using Engine::UI::UiElement;

// The windows the player can meet, by the names of their canvases.
const char* const StationWindows[][2] = {{"department", "DepartmentsUpgradesPopup"},
                                         {"cash", "CashesUpgradesPopup"},
                                         {"parking", "ParkingUpgradesPopup"},
                                         {"world", "NewWorldWindow"}};

// The window family a building's popups belong to.
std::string StationOf(const std::string& key) {
    switch (Data::KindOfBuilding(key)) {
        case Data::BuildingKind::Department: return "department";
        case Data::BuildingKind::CashDesk: return "cash";
        case Data::BuildingKind::Parking: return "parking";
        case Data::BuildingKind::Other: break;
    }
    return {};
}

bool Inside(const Engine::Rect& outer, const Engine::Rect& inner) {
    const float cx = inner.x + inner.width / 2, cy = inner.y + inner.height / 2;
    return cx >= outer.x && cx <= outer.x + outer.width && cy >= outer.y && cy <= outer.y + outer.height;
}

bool Contains(const Engine::Rect& r, Engine::Vector2 p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// The buttons that buy, by their name and their parent's name in the windows.
struct BuyButton {
    const char* station;
    int tab;  // -1: any tab
    const char* name;
    const char* parent;  // empty: any parent
    bool building;
};
const BuyButton BuyButtons[] = {
    {"department", 0, "BuyButton", "Window", true},  {"department", 0, "Buy", "ServiceLine", false},
    {"department", 1, "Hire", "Icons", false},       {"department", 1, "Buy", "SpeedLine", false},
    {"cash", -1, "Button", "", false},               {"parking", 0, "Buy", "ParkingLine", false},
    {"parking", 1, "Buy", "AdvertLine", false},       {"world", -1, "BuyButton", "Window", true},
};

// A place on the screen (window points) where a tap reaches this building or its sale plate; none when
// it is off the screen, hidden behind something else or under the interface.
std::optional<Engine::Vector2> TapPoint(Engine::GameObject* target, Engine::Vector3 at,
                                        const std::vector<UiElement>& screen) {
    Engine::Camera* camera = Engine::Camera::main();
    if (!camera || !target) return std::nullopt;
    // Around the centre, farther and farther: a big target (the parking) may have a car in its middle.
    std::vector<Engine::Vector3> offsets{{0, 0, 0}, {0, 0.5f, 0}};
    for (float d : {0.6f, 1.5f, 3.f, 5.f})
        for (const Engine::Vector3 dir : {Engine::Vector3{1, 0, 0}, Engine::Vector3{-1, 0, 0}, Engine::Vector3{0, 0, 1},
                                          Engine::Vector3{0, 0, -1}, Engine::Vector3{1, 0, 1}, Engine::Vector3{-1, 0, -1}})
            offsets.push_back(dir * d);
    for (const Engine::Vector3& offset : offsets) {
        const Engine::Vector3 s = camera->WorldToScreenPoint(at + offset);
        if (s.z <= 0 || s.x < 2 || s.y < 2 || s.x > Engine::Screen::width() - 2 || s.y > Engine::Screen::height() - 2)
            continue;
        const Engine::Vector2 pixel{s.x, s.y};
        // What a tap there clicks: nearest first, a farther one only with a higher priority.
        IClickable* chosen = nullptr;
        Engine::GameObject* chosenObject = nullptr;
        for (const Engine::RaycastHit& hit : Engine::Physics::RaycastAll(camera->ScreenPointToRay(pixel))) {
            Engine::GameObject* go = hit.gameObject();
            if (!go || !go->activeInHierarchy()) continue;
            for (auto& c : go->components()) {
                auto* clickable = dynamic_cast<IClickable*>(c.get());
                if (!clickable || !c->enabled() || c->IsDestroying()) continue;
                if (!chosen || clickable->ClickPriority() > chosen->ClickPriority()) {
                    chosen = clickable;
                    chosenObject = go;
                }
                break;
            }
        }
        const bool reaches = chosenObject == target;
        if (!reaches) continue;
        const Engine::Vector2 point = Engine::Input::ToWindowPoint(pixel);
        const bool covered = std::any_of(screen.begin(), screen.end(), [&](const UiElement& e) {
            // The world's own input surface lies under everything; it is what passes the tap on.
            return e.interactable && e.name != "InputCanvas" && Contains(e.rect, point);
        });
        if (!covered) return point;
    }
    return std::nullopt;
}

// Where to aim at a target: the middle of the box or sphere a tap must hit (the parking is tapped on its
// sign), else the given point.
Engine::Vector3 AimOf(Engine::GameObject* target, Engine::Vector3 fallback) {
    if (auto* box = target->GetComponent<Engine::BoxCollider>()) return target->transform().TransformPoint(box->center);
    if (auto* sphere = target->GetComponent<Engine::SphereCollider>())
        return target->transform().TransformPoint(sphere->center);
    return fallback;
}

// Whether an offer works towards the quest the panel shows: a player follows the panel, and the first
// quests' rewards are what a new store lives on (spending them elsewhere leaves it with no way to earn).
// Quests the screens sell nothing for (serving customers) match nothing.
bool ServesQuest(const Data::QuestInfo& quest, const UiAutoplayer::Offer& offer) {
    const std::string station = StationOf(quest.BuildingName);
    if (station.empty() || offer.station != station) return false;
    if (quest.Type == Data::QuestType::Build) return offer.building || station == "cash";
    if (quest.Type != Data::QuestType::Upgrade) return false;
    if (station == "parking") {
        const auto& upgrade = static_cast<const Data::UpgradeQuestInfo&>(quest);
        return offer.tab == (upgrade.UpgradeIndex == 1 ? 1 : 0);
    }
    return !offer.building;
}

}  // namespace

std::optional<double> ParseShownAmount(const std::string& shown) {
    // Group separators may be any space, the no-break ones included.
    std::string text;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        if (shown.compare(k, 2, "\xC2\xA0") == 0) { ++k; continue; }
        if (shown.compare(k, 3, "\xE2\x80\xAF") == 0 || shown.compare(k, 3, "\xE2\x80\x89") == 0) { k += 2; continue; }
        text += shown[k];
    }
    std::string digits;
    std::size_t i = 0;
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.' || text[i] == ',' ||
                               text[i] == ' ')) {
        if (text[i] != ' ' && text[i] != ',') digits += text[i];
        ++i;
    }
    if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits[0]))) return std::nullopt;
    std::string suffix = text.substr(i);
    double value = 0;
    try {
        value = std::stod(digits);
    } catch (...) {
        return std::nullopt;
    }
    if (suffix.empty()) return value;
    if (suffix.size() > 2 || !std::all_of(suffix.begin(), suffix.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return std::nullopt;
    // "a" is a million, each letter a thousand times more; two letters count on from "z".
    const int n = suffix.size() == 1 ? suffix[0] - 'a' : (suffix[0] - 'a') * 26 + (suffix[1] - 'a');
    return value * std::pow(1000.0, n + 2);
}

UiAutoplayer* UiAutoplayer::Create() {
    Engine::GameObject* go = Engine::GameObject::Create("UiAutoplayer");
    Engine::GameObject::DontDestroyOnLoad(go);
    return go->AddComponent<UiAutoplayer>();
}

void UiAutoplayer::Start() {
    Engine::Input::Install();
    Engine::Debug::Log("UiAutoplay: on; it reads the screen and taps the cheapest purchase it can pay.");
    StartRoutine(Play());
}

double UiAutoplayer::Coins() const {
    const Data::WalletInfo* wallet = WalletLink::Current();
    return wallet ? wallet->Get(Data::MoneyType::Coins) : 0;
}

std::optional<UiElement> UiAutoplayer::Element(const std::string& name, const std::string& parent, int nth) const {
    int seen = 0;
    for (const UiElement& e : screen) {
        if (e.name != name) continue;
        if (!parent.empty() && e.parent.value_or("") != parent && e.parent.value_or("") != parent + "(Clone)") continue;
        if (seen++ == nth) return e;
    }
    return std::nullopt;
}

std::string UiAutoplayer::OpenWindow() const {
    for (const UiElement& e : screen)
        if (e.name == "Window" && e.parent)
            for (const auto& [station, window] : StationWindows)
                if (*e.parent == window) return station;
    for (const UiElement& e : screen)
        if (e.name == "Window" && e.parent) return "other";
    return {};
}

bool UiAutoplayer::TapElement(const std::string& name, const std::string& parent, int nth) {
    std::optional<UiElement> e = Element(name, parent, nth);
    if (!e || !e->interactable) return false;
    pendingPoint = Engine::UI::CentreOf(*e);
    pendingTap = true;
    return true;
}

Engine::Routine UiAutoplayer::TapAt(Engine::Vector2 point) {
    const std::uint64_t frame = Engine::Time::frameCount() + 1;
    Engine::Input::Schedule(frame, Engine::InputEvent::Touch(Engine::InputEvent::Type::TouchDown, 0, point), true);
    Engine::Input::Schedule(frame, Engine::InputEvent::Touch(Engine::InputEvent::Type::TouchUp, 0, point), true);
    co_await Engine::WaitForSeconds{tapPause};
    screen = Engine::UI::ReadUiTree();
}

Engine::Routine UiAutoplayer::CloseAll() {
    bool closed = false;
    for (int i = 0; i < 4; ++i) {
        screen = Engine::UI::ReadUiTree();
        if (OpenWindow().empty()) break;
        if (!TapElement("CloseButton", "Window")) break;
        co_await TapAt(pendingPoint);
        closed = true;
    }
    // A popup flew the camera close to its building: two fingers pinch the whole store back into view.
    if (closed) co_await PinchOut();
}

Engine::Routine UiAutoplayer::PinchOut() {
    const Engine::Vector2 centre{Engine::Screen::width() * 0.5f, Engine::Screen::height() * 0.5f};
    const Engine::Vector2 c = Engine::Input::ToWindowPoint(centre);
    for (int round = 0; round < 3; ++round) {
        const std::uint64_t frame = Engine::Time::frameCount() + 1;
        constexpr int Steps = 8;
        auto finger = [&](float distance, int which) {
            return Engine::Vector2{c.x + (which == 0 ? -distance : distance) * 0.5f, c.y};
        };
        using T = Engine::InputEvent::Type;
        for (int f = 0; f < 2; ++f) Engine::Input::Schedule(frame, Engine::InputEvent::Touch(T::TouchDown, f, finger(400, f)), true);
        for (int i = 1; i <= Steps; ++i)
            for (int f = 0; f < 2; ++f)
                Engine::Input::Schedule(frame + i, Engine::InputEvent::Touch(T::TouchMove, f, finger(400 - 340.f * i / Steps, f)), true);
        for (int f = 0; f < 2; ++f)
            Engine::Input::Schedule(frame + Steps + 1, Engine::InputEvent::Touch(T::TouchUp, f, finger(60, f)), true);
        co_await Engine::WaitUntil{[frame] { return Engine::Time::frameCount() > frame + Steps + 2; }};
    }
    co_await Engine::WaitForSeconds{tapPause};
}

Engine::Routine UiAutoplayer::CollectQuestRewards() {
    co_await CloseAll();  // a window may lie over the panel
    for (int i = 0; i < 8; ++i) {
        screen = Engine::UI::ReadUiTree();
        if (!Element("Badge", "RewardButton") || !TapElement("RewardButton", "QuestPanel")) co_return;
        co_await TapAt(pendingPoint);
        if (!TapElement("CollectButton", "Card")) {
            Engine::Debug::Log("UiAutoplay: a quest reward waits but its popup shows no collect button");
            co_return;
        }
        co_await TapAt(pendingPoint);
        Engine::Debug::Log("UiAutoplay: collected a quest reward");
        co_await Engine::WaitForSeconds{1.f};  // the coins fly to the counter
    }
}

Engine::Routine UiAutoplayer::DragTowards(Engine::Vector3 at) {
    Engine::Camera* camera = Engine::Camera::main();
    if (!camera) co_return;
    const Engine::Vector3 s = camera->WorldToScreenPoint(at);
    if (s.z <= 0) co_return;
    const Engine::Vector2 target = Engine::Input::ToWindowPoint({s.x, s.y});
    const Engine::Vector2 centre =
        Engine::Input::ToWindowPoint({Engine::Screen::width() * 0.5f, Engine::Screen::height() * 0.5f});
    // The view follows the finger: moving it by the target's distance from the middle brings the target there
    // (the borders may stop it sooner). At most a third of the screen a drag, so both ends stay on it.
    Engine::Vector2 delta{centre.x - target.x, centre.y - target.y};
    const float limit = std::min(centre.x, centre.y) * 0.66f;
    const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    if (length < 1.f) co_return;
    if (length > limit) delta = {delta.x * limit / length, delta.y * limit / length};
    const Engine::Vector2 from{centre.x - delta.x * 0.5f, centre.y - delta.y * 0.5f};
    using T = Engine::InputEvent::Type;
    constexpr int Steps = 10;
    const std::uint64_t frame = Engine::Time::frameCount() + 1;
    Engine::Input::Schedule(frame, Engine::InputEvent::Touch(T::TouchDown, 0, from), true);
    for (int i = 1; i <= Steps; ++i) {
        const float k = static_cast<float>(i) / Steps;
        Engine::Input::Schedule(frame + i, Engine::InputEvent::Touch(T::TouchMove, 0, {from.x + delta.x * k, from.y + delta.y * k}),
                                true);
    }
    Engine::Input::Schedule(frame + Steps + 1,
                            Engine::InputEvent::Touch(T::TouchUp, 0, {from.x + delta.x, from.y + delta.y}), true);
    co_await Engine::WaitUntil{[frame] { return Engine::Time::frameCount() > frame + Steps + 2; }};
    co_await Engine::WaitForSeconds{tapPause};
}

Engine::Routine UiAutoplayer::Open(std::string station, bool& opened) {
    opened = false;
    co_await CloseAll();
    screen = Engine::UI::ReadUiTree();
    if (station == "world") {
        // The next world is offered by the top bar's button once the player is rich enough.
        if (TapElement("Button", "NewWorld")) {
            co_await TapAt(pendingPoint);
            opened = OpenWindow() == station;
        }
        co_return;
    }
    // The buildings of the scene a tap can reach: owned ones, and the sale plates of those for sale.
    std::vector<std::pair<Engine::GameObject*, Engine::Vector3>> targets;
    for (Engine::GameObject* root : Engine::SceneManager::ActiveScene().GetRootGameObjects())
        for (BuildingObject* b : root->GetComponentsInChildren<BuildingObject>(true)) {
            if (StationOf(b->Key) != station) continue;
            if (BuildingPlatform* plate = b->Platform.get(); plate && plate->gameObject()->activeInHierarchy())
                targets.emplace_back(plate->gameObject(), plate->transform().position());
            if (b->gameObject()->activeInHierarchy()) targets.emplace_back(b->gameObject(), b->Center());
        }
    // A target off the screen (the parking's sign on a new player's first view) is dragged into it, as a
    // player would, before it is given up.
    for (int pass = 0; pass < 3; ++pass) {
        for (const auto& [target, at] : targets) {
            std::optional<Engine::Vector2> point = TapPoint(target, AimOf(target, at), screen);
            if (!point) continue;
            co_await TapAt(*point);
            if (OpenWindow() == station) {
                opened = true;
                co_return;
            }
        }
        if (targets.empty()) break;
        co_await DragTowards(AimOf(targets.front().first, targets.front().second));
        screen = Engine::UI::ReadUiTree();
    }
    const std::string complaint = "UiAutoplay: no " + station + " popup: looked for " + std::to_string(targets.size()) +
                                  " building(s) or sale plate(s) of that kind a tap reaches on the screen";
    if (complaint != lastComplaint) Engine::Debug::Log(complaint);
    lastComplaint = complaint;
}

Engine::Routine UiAutoplayer::GoToTab(int tab) {
    const std::string name = "Tab" + std::to_string(tab);
    if (TapElement(name, "Tabs")) co_await TapAt(pendingPoint);
}

Engine::Routine UiAutoplayer::GoToPage(int page) {
    // Back to the first department, then forward.
    for (int i = 0; i < 12 && TapElement("PrevButton", "Window"); ++i) co_await TapAt(pendingPoint);
    for (int i = 0; i < page && TapElement("NextButton", "Window"); ++i) co_await TapAt(pendingPoint);
}

void UiAutoplayer::ReadOffers(const std::string& station, int page, int tab) {
    for (const BuyButton& b : BuyButtons) {
        if (station != b.station || (b.tab >= 0 && b.tab != tab)) continue;
        for (int nth = 0;; ++nth) {
            std::optional<UiElement> button = Element(b.name, b.parent, nth);
            if (!button) break;
            std::optional<double> price = PriceIn(*button);
            if (!price) continue;
            // A cashier for hire shows its veiled picture in the same row.
            bool building = b.building;
            if (station == "cash")
                for (const UiElement& row : screen)
                    if ((row.name == "Cashier" || row.name == "Cashier(Clone)") && Inside(row.rect, button->rect))
                        for (const UiElement& e : screen)
                            if (e.name == "Hidden" && Inside(row.rect, e.rect)) building = true;
            offers.push_back({station, page, tab, b.name, b.parent, nth, *price, building});
        }
    }
}

std::optional<double> UiAutoplayer::PriceIn(const UiElement& button) const {
    // The amount written inside the button.
    for (const UiElement& e : screen)
        if (e.name == "Value" && e.text && Inside(button.rect, e.rect))
            if (std::optional<double> price = ParseShownAmount(*e.text)) return price;
    return std::nullopt;
}

Engine::Routine UiAutoplayer::SurveyStation(std::string station) {
    bool opened = false;
    co_await Open(station, opened);
    if (!opened) co_return;
    if (station == "department") {
        co_await GoToPage(0);
        for (int page = 0; page < 12; ++page) {
            ReadOffers(station, page, 0);
            std::optional<UiElement> staff = Element("Tab1", "Tabs");
            // The staff tab of a department not owned is locked: the screen reads it as not interactable.
            if (staff && staff->interactable) {
                co_await GoToTab(1);
                ReadOffers(station, page, 1);
                co_await GoToTab(0);
            }
            if (!TapElement("NextButton", "Window")) break;
            co_await TapAt(pendingPoint);
        }
    } else if (station == "parking") {
        for (int tab : {0, 1}) {
            co_await GoToTab(tab);
            ReadOffers(station, 0, tab);
        }
        co_await GoToTab(0);
    } else {
        ReadOffers(station, 0, 0);
    }
}

Engine::Routine UiAutoplayer::Survey() {
    offers.clear();
    for (const auto& [station, window] : StationWindows) co_await SurveyStation(station);
    co_await CloseAll();
    lastSurvey = Engine::Time::time();
    std::string seen;
    for (const Offer& o : offers)
        seen += " " + o.station + (o.station == "department" ? std::to_string(o.page + 1) : "") + ":" + o.parent + "/" +
                o.button + "=" + std::to_string(static_cast<long long>(std::llround(o.price)));
    Engine::Debug::Log("UiAutoplay: the screens offer" + (seen.empty() ? std::string(" nothing") : seen));
}

Engine::Routine UiAutoplayer::Hold(UiElement button, double limit, int& bought) {
    bought = 0;
    using T = Engine::InputEvent::Type;
    const Engine::Vector2 point = Engine::UI::CentreOf(button);
    const std::uint64_t down = Engine::Time::frameCount() + 1;
    Engine::Input::Schedule(down, Engine::InputEvent::Touch(T::TouchDown, 0, point), true);
    co_await Engine::WaitUntil{[down] { return Engine::Time::frameCount() > down; }};
    const double until = Engine::Time::time() + longestHold;
    double coins = Coins();
    while (Engine::Time::time() < until) {
        co_await Engine::NextFrame{};
        const double now = Coins();
        if (now < coins - 1e-9) ++bought;
        coins = now;
        // What the held button shows now: the next level's price, or that there is none it can pay.
        screen = Engine::UI::ReadUiTree();
        std::optional<UiElement> shown;
        for (const UiElement& e : screen)
            if (e.name == button.name && e.parent == button.parent && Contains(e.rect, point)) shown = e;
        const std::optional<double> price = shown ? PriceIn(*shown) : std::nullopt;
        if (!shown || !shown->interactable || !price || *price > limit || *price > now) break;
    }
    const std::uint64_t up = Engine::Time::frameCount() + 1;
    Engine::Input::Schedule(up, Engine::InputEvent::Touch(T::TouchUp, 0, point), true);
    co_await Engine::WaitUntil{[up] { return Engine::Time::frameCount() > up; }};
    // A press too short for a tick buys once, on release.
    if (Coins() < coins - 1e-9) ++bought;
    co_await Engine::WaitForSeconds{tapPause};
    screen = Engine::UI::ReadUiTree();
}

Engine::Routine UiAutoplayer::Buy(Offer offer, double limit, int& bought) {
    bought = 0;
    screen = Engine::UI::ReadUiTree();
    if (OpenWindow() != offer.station) {
        bool opened = false;
        co_await Open(offer.station, opened);
        if (!opened) co_return;
        if (offer.station == "department") co_await GoToPage(offer.page);
    }
    co_await GoToTab(offer.tab);
    const double before = Coins();
    std::optional<UiElement> button = Element(offer.button, offer.parent, offer.nth);
    if (!button || !button->interactable) co_return;
    const std::string what = offer.parent + "/" + offer.button + " in the " + offer.station + " popup";
    if (button->type == "HoldableButton") {
        // Level after level, as a player holds the button down.
        co_await Hold(*button, limit, bought);
        if (bought > 0)
            Engine::Debug::Log("UiAutoplay: held " + what + " and bought " + std::to_string(bought) + " level(s) from " +
                               std::to_string(static_cast<long long>(std::llround(offer.price))) + " coins");
    } else {
        pendingPoint = Engine::UI::CentreOf(*button);
        co_await TapAt(pendingPoint);
        if (Coins() < before - 1e-9) {
            bought = 1;
            Engine::Debug::Log("UiAutoplay: tapped " + what + " for " +
                               std::to_string(static_cast<long long>(std::llround(offer.price))) + " coins");
        }
    }
    purchases += bought;
}

Engine::Routine UiAutoplayer::Play() {
    co_await Engine::WaitUntil{[] { return ShownWorld() != nullptr; }};
    co_await Engine::WaitForSeconds{1.f};
    while (true) {
        if (!ShownWorld()) {
            // A scene change (a new world): start over once it shows.
            offers.clear();
            co_await Engine::WaitUntil{[] { return ShownWorld() != nullptr; }};
            co_await Engine::WaitForSeconds{1.f};
            continue;
        }
        screen = Engine::UI::ReadUiTree();
        if (Element("Badge", "RewardButton")) co_await CollectQuestRewards();
        if (Element("VipButton", "VipOffer")) co_await TakeVipOffer();
        for (const char* offer : {"ServiceOffer", "CustomersOffer"})
            if (std::optional<UiElement> e = Element(offer, "BoosterOffers"); e && e->interactable) {
                co_await TakeBoosterOffer(offer);
                screen = Engine::UI::ReadUiTree();
            }
        co_await CollectGifts();
        co_await FollowTutorialHand();
        screen = Engine::UI::ReadUiTree();
        if (offers.empty() || Engine::Time::time() - lastSurvey > surveyInterval) co_await Survey();
        // The cheapest it has seen and can pay, with a little room for the rounding of shortened amounts
        // ("1.5a"); amounts under a thousand are shown whole, so the last coin buys them (a new player's
        // single coin pays the first billboard).
        const double coins = Coins();
        auto canPay = [coins](double price) { return price * (price < 1000 ? 1.0 : 1.005) <= coins + 1e-9; };
        std::shared_ptr<Data::QuestInfo> quest = QuestsFlow::Current() ? QuestsFlow::Current()->CurrentQuest() : nullptr;
        // It saves up for the quest's purchase only while that is within reach; a quest far beyond the
        // wallet (a third cash desk at ten times its coins) would leave the store idle for minutes.
        const bool following = quest && std::any_of(offers.begin(), offers.end(), [&](const Offer& o) {
            return ServesQuest(*quest, o) && o.price <= questReach * coins;
        });
        auto best = offers.end();
        for (auto it = offers.begin(); it != offers.end(); ++it)
            if ((!following || ServesQuest(*quest, *it)) && canPay(it->price) &&
                (best == offers.end() || it->price < best->price))
                best = it;
        if (best == offers.end()) {
            co_await CloseAll();
            co_await Engine::WaitForSeconds{2.f};
            continue;
        }
        const Offer offer = *best;
        // It holds while the next level stays the cheapest thing in sight.
        double limit = std::numeric_limits<double>::infinity();
        for (auto it = offers.begin(); it != offers.end(); ++it)
            if (it != best && (!following || ServesQuest(*quest, *it))) limit = std::min(limit, it->price);
        int bought = 0;
        co_await Buy(offer, limit, bought);
        if (bought == 0 || offer.building) {
            // Something changed that the last survey did not see.
            offers.clear();
            continue;
        }
        // What the screen shows now for that button: the next level's price, or nothing more to buy.
        offers.erase(std::remove_if(offers.begin(), offers.end(),
                                    [&](const Offer& o) {
                                        return o.station == offer.station && o.page == offer.page && o.tab == offer.tab;
                                    }),
                     offers.end());
        ReadOffers(offer.station, offer.page, offer.tab);
    }
}

Engine::Routine UiAutoplayer::TakeVipOffer() {
    co_await CloseAll();
    screen = Engine::UI::ReadUiTree();
    if (!TapElement("VipButton", "VipOffer")) co_return;
    co_await TapAt(pendingPoint);
    if (!TapElement("AcceptButton", "Card")) {
        Engine::Debug::Log("UiAutoplay: the VIP car waits but its offer shows no accept button");
        co_return;
    }
    co_await TapAt(pendingPoint);
    // The advert break counts its seconds down; waited out, it pays and the popup goes.
    for (int i = 0; i < 40 && (Element("Countdown", "Card") || Element("AcceptButton", "Card")); ++i) {
        co_await Engine::WaitForSeconds{0.5f};
        screen = Engine::UI::ReadUiTree();
    }
    // No advert to watch ("ad_not_ready"): the offer is left.
    if (Element("AcceptButton", "Card") && TapElement("CloseButton", "Card")) co_await TapAt(pendingPoint);
}

Engine::Routine UiAutoplayer::TakeBoosterOffer(std::string offer) {
    co_await CloseAll();
    screen = Engine::UI::ReadUiTree();
    if (!TapElement(offer, "BoosterOffers")) co_return;
    co_await TapAt(pendingPoint);
    // The VIP card has an accept button of the same name: only the booster popup's is tapped here.
    auto popupShown = [this] { return Element("Card", "BoosterPopup").has_value(); };
    if (!popupShown() || !TapElement("AcceptButton", "Card")) {
        Engine::Debug::Log("UiAutoplay: tapped the " + offer + " button but no booster popup with an accept button showed");
        co_return;
    }
    co_await TapAt(pendingPoint);
    // The advert break counts its seconds down; waited out, the booster starts and the popup goes.
    for (int i = 0; i < 40 && popupShown(); ++i) {
        co_await Engine::WaitForSeconds{0.5f};
        screen = Engine::UI::ReadUiTree();
    }
    if (!popupShown()) {
        Engine::Debug::Log("UiAutoplay: took the " + offer + " booster in its popup");
        co_return;
    }
    // No advert to watch ("ad_not_ready"): the offer is left.
    Engine::Debug::Log("UiAutoplay: the " + offer + " popup stayed; its advert did not play");
    if (TapElement("CloseButton", "Card")) co_await TapAt(pendingPoint);
}

Engine::Routine UiAutoplayer::CollectGifts() {
    Engine::Camera* camera = Engine::Camera::main();
    WorldController* world = ShownWorld();
    auto* buildings = world ? dynamic_cast<BuildingsController*>(world->BuildingsController()) : nullptr;
    if (!camera || !buildings || !OpenWindow().empty()) co_return;
    std::vector<Engine::Vector2> gifts;
    for (Department* d : buildings->Departments())
        if (DepartmentAdditionalReward* r = d ? d->AdditionalReward() : nullptr; r && r->IsActive()) {
            // The gift itself (its collider) floats over the reward's point.
            const Engine::GameObject* gift = r->gameObject()->Find("Gift");
            const Engine::Vector3 s = camera->WorldToScreenPoint((gift ? gift->transform() : r->transform()).position());
            if (s.z > 0 && s.x >= 0 && s.y >= 0 && s.x < Engine::Screen::width() && s.y < Engine::Screen::height())
                gifts.push_back(Engine::Input::ToWindowPoint({s.x, s.y}));
        }
    for (const Engine::Vector2& at : gifts) co_await TapAt(at);
}

Engine::Routine UiAutoplayer::FollowTutorialHand() {
    std::optional<UiElement> hand = Element("WaveHand", "TutorialScreen");
    std::optional<UiElement> hint = Element("Text", "Note");
    const std::string step = hint && hint->text ? *hint->text : std::string();
    if (!hand || step.empty() || step == followedHint || !OpenWindow().empty()) co_return;
    // Once a step: the rest (the purchase the quest asks for) the usual rounds do.
    followedHint = step;
    // The fingertip is the middle of the hand's top edge.
    co_await TapAt({hand->rect.x + hand->rect.width * 0.5f, hand->rect.y + 2});
    Engine::Debug::Log("UiAutoplay: followed the tutorial's hand (" + step + ")");
}

}  // namespace Game
