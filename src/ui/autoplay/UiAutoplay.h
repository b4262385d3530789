#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/render/Rect.h"
#include "engine/ui/UiTree.h"

namespace Game {

// An amount as the screen writes it ("12.5", "310 000", "1.5a", "2.4b"); none for anything else ("MAX").
std::optional<double> ParseShownAmount(const std::string& text);

// A player who only taps: it reads the screen (the visible interface and the buildings a tap would reach),
// opens the popups, pages and switches tabs, and taps the cheapest buy button it can pay. It never calls the
// game: a purchase happens because a button was tapped. It looks at the coins the way the top bar shows
// them (the wallet) to know what it can pay and to see that a tap bought something.
//
// One round surveys every popup it can open (the department popup pages through every department, the
// cash-desk popup, the parking popup with both tabs) and remembers each price with the taps that reach
// it; then it buys the cheapest it can pay, again and again while it can, updating what it sees, and
// surveys again after a new building or every three minutes. It likes boosters: a booster offer shown on the HUD
// is tapped and accepted in its popup, and the advert break that pays for it waited out.
class UiAutoplayer : public Engine::Component {
    ENGINE_COMPONENT(UiAutoplayer)
public:
    // Game seconds between two taps (the interface animates in between).
    float tapPause = 0.35f;
    // Game seconds between two surveys when nothing new was bought (what it buys it reads again at once).
    float surveyInterval = 180.f;
    // It follows the quest panel, saving up for the quest's purchase, while that costs at most this many
    // times the coins it holds; else it buys the cheapest thing as usual.
    float questReach = 2.f;
    // The longest it holds a hold-to-repeat button.
    float longestHold = 8.f;

    // Made on an object of its own that lives across scenes.
    static UiAutoplayer* Create();
    int Purchases() const { return purchases; }

    void Start() override;

    // What it found on the screen, for the log and tests: an offer and how to reach it.
    struct Offer {
        std::string station;  // "department", "cash", "parking"
        int page = 0;         // department popup: the department's index among the pages
        int tab = 0;
        std::string button;   // element name
        std::string parent;   // its parent's name
        int nth = 0;          // the nth such element on that page
        double price = 0;
        bool building = false;  // buys a building (a new survey follows)
    };
    const std::vector<Offer>& Seen() const { return offers; }

private:
    Engine::Routine Play();
    Engine::Routine Survey();
    Engine::Routine SurveyStation(std::string station);
    Engine::Routine Open(std::string station, bool& opened);
    Engine::Routine CloseAll();
    Engine::Routine PinchOut();
    // A finished quest's reward waits behind the quest panel's button: open it and collect.
    Engine::Routine CollectQuestRewards();
    // A waiting VIP car: its HUD button, the offer's accept button, the advert break waited out.
    Engine::Routine TakeVipOffer();
    // A booster offer on the HUD: its button, the popup's accept, the advert break waited out.
    Engine::Routine TakeBoosterOffer(std::string offer);
    // The drive-thru's gifts on the departments in sight.
    Engine::Routine CollectGifts();
    // The tutorial's hand: a tap where it points, once a step.
    Engine::Routine FollowTutorialHand();
    // One finger drags the view so that a world point off the screen comes towards its middle.
    Engine::Routine DragTowards(Engine::Vector3 at);
    Engine::Routine GoToPage(int page);
    Engine::Routine GoToTab(int tab);
    // `limit`: the price it stops holding at (the next cheapest thing it could buy instead).
    Engine::Routine Buy(Offer offer, double limit, int& bought);
    // Presses a hold-to-repeat button, keeps it down while each level it buys leaves the next one within the
    // wallet and the limit, and lifts the finger; `bought` counts the levels.
    Engine::Routine Hold(Engine::UI::UiElement button, double limit, int& bought);
    std::optional<double> PriceIn(const Engine::UI::UiElement& button) const;
    void ReadOffers(const std::string& station, int page, int tab);

    // Taps at a window point (through the input queue) and waits for the interface to answer.
    Engine::Routine TapAt(Engine::Vector2 point);
    bool TapElement(const std::string& name, const std::string& parent, int nth = 0);
    std::optional<Engine::UI::UiElement> Element(const std::string& name, const std::string& parent, int nth = 0) const;
    std::string OpenWindow() const;
    double Coins() const;

    std::vector<Offer> offers;
    std::vector<Engine::UI::UiElement> screen;
    int purchases = 0;
    std::string followedHint;
    bool pendingTap = false;
    Engine::Vector2 pendingPoint{0, 0};
    double lastSurvey = -1e9;
    std::string lastComplaint;
};

}  // namespace Game
