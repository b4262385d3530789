/*
 * Keeps the tutorial's hand and hint label on the place the current step is about, and fills in
 * the callbacks through which the first tutorial reaches the HUD, the popups, the parking tabs and
 * the camera. A step announced through FirstTutorial::OnStep forces PointForStep, which picks a
 * place and a text key and hands them to PointAt. Update makes the same choice every frame, but
 * points again only when the key or the object differs from hintKey and hintTarget. The language
 * listener reads hintKey too, to write the label's text again.
 */
#include "ui/tutorial/TutorialScreen.h"

#include <string>
#include <vector>

#include "data/localization/Localizator.h"
#include "engine/core/GameObject.h"
#include "engine/resources/ComponentRegistry.h"
#include "game/tutorial/FirstTutorial.h"
#include "ui/camera/GameCamera.h"
#include "ui/hud/Indicator.h"
#include "ui/hud/TopBar.h"
#include "ui/hud/UIController.h"
#include "ui/progression/ProgressionHud.h"
#include "game/buildings/BuildingsController.h"
#include "game/world/WorldController.h"
#include "ui/windows/BuildingPopupWindows.h"
#include "ui/windows/PurchaseWindows.h"
#include "ui/windows/UpgradeLine.h"
#include "ui/windows/UpgradeWindow.h"

namespace Game {

namespace {
std::vector<Engine::Rect> HudBoxes();
// The hint's key on the screen, so a change of language can write it again, and the place it is at.
std::string hintKey;
// Compared with the step's present object, so a place that changes while the key stays the same is
// still noticed.
Engine::Ref<Engine::GameObject> hintTarget;
void PointForStep(TutorialScreen& screen, FirstTutorial& tutorial, bool force);
}

void TutorialScreen::Awake() {
    SingletonBehaviour::Awake();
    // A duplicate instance stops here and leaves its pieces as they are.
    if (isDuplicate()) return;
    HideAll();
}

// Puts the pieces away without an animation. The hand and the label are also scaled to zero, the
// size they grow in from. hintKey and hintTarget stay as they were, so Update does not bring a
// matching hint back by itself; a newly announced step does.
void TutorialScreen::HideAll() {
    if (WaveHand* h = overlayWaveHand.get()) {
        h->transform().SetLocalScale(Engine::Vector3(0));
        h->gameObject()->SetActive(false);
    }
    if (Note* n = overlayNote.get()) {
        n->transform().SetLocalScale(Engine::Vector3(0));
        n->gameObject()->SetActive(false);
    }
    if (ShowHideImage* c = chief.get()) c->InstantHide();
    if (ShowHideImage* s = screenShadow.get()) s->InstantHide();
    if (ChiefMessage* m = chiefMessage.get()) m->gameObject()->SetActive(false);
    if (DragHand* d = dragHand.get()) d->gameObject()->SetActive(false);
}

void TutorialScreen::Update() {
    // With no tutorial, or one of another kind, the cast gives null and the hint is left alone.
    auto* tutorial = dynamic_cast<FirstTutorial*>(TutorialController::Current());
    if (tutorial && tutorial->Running() && tutorial->GetStep() >= 1) PointForStep(*this, *tutorial, false);
}

void TutorialScreen::PointAt(const Engine::Transform* target, const std::string& message) {
    WaveHand* hand = overlayWaveHand.get();
    Note* note = overlayNote.get();
    if (!target) {
        // Forgetting the key makes PointForStep's comparison fail, so Update looks again every
        // frame until a step without a place gets one.
        hintKey.clear();
        hintTarget = nullptr;
        if (hand) hand->Hide();
        if (note) note->Hide();
        return;
    }
    if (hand) hand->Show(target, {0, -HandBelow, 0}, {0, 0, 0});
    if (note) {
        // A step without a text still has its hand; only the label goes.
        if (message.empty()) note->Hide();
        else {
            note->SetFlipOffset({0, -NoteUnder, 0});
            note->SetLeader(hand);
            // The quest panel says what the step asks for, the top bar what the player has: the hint
            // covers neither.
            note->KeepClearOf(HudBoxes);
            note->Show(target, message, {0, NoteAbove, 0});
        }
    }
}

namespace {

// Passed to the label as a function, not as a list, so the boxes are measured when the label asks
// for them. Panels that are absent or inactive add nothing, and without a HUD the list is empty.
std::vector<Engine::Rect> HudBoxes() {
    std::vector<Engine::Rect> boxes;
    auto add = [&boxes](const Engine::GameObject* o) {
        if (!o || !o->activeInHierarchy()) return;
        if (Engine::UI::RectTransform* rt = o->GetComponent<Engine::UI::RectTransform>()) boxes.push_back(rt->worldRect());
    };
    if (ProgressionHud* hud = ProgressionHud::ExistingInstance())
        if (QuestsController* quests = hud->quests.get()) add(quests->gameObject());
    if (UI::UIController* hud = UI::UIController::ExistingInstance())
        for (UI::MoneyIndicator* money : hud->gameObject()->GetComponentsInChildren<UI::MoneyIndicator>()) add(money->gameObject());
    // The box is that of the income text's parent, not of the text itself; a text without a parent
    // adds none.
    if (UI::TopBar* bar = UI::TopBar::ExistingInstance())
        if (Engine::UI::Text* income = bar->incomeText.get(); income && income->transform().parent())
            add(income->transform().parent()->gameObject());
    return boxes;
}

template <class W>
void HideWindow() {
    if (W* w = W::ExistingInstance()) w->InstantHide();
}

std::string Hint(const std::string& key) {
    // A result equal to the key counts as a missing text: "tutorial_step_4" coming back as
    // "tutorial_step_4" gives an empty hint, and PointAt then shows the hand alone.
    const std::string text = Data::Localization::Localizator::localized(key);
    return text == key ? std::string() : text;
}


// The quest panel's reward button while it is on the screen.
const Engine::Transform* RewardButton() {
    ProgressionHud* hud = ProgressionHud::ExistingInstance();
    QuestsController* quests = hud ? hud->quests.get() : nullptr;
    Engine::UI::Button* button = quests ? quests->rewardButton.get() : nullptr;
    return button && button->gameObject()->activeInHierarchy() ? &button->transform() : nullptr;
}

// The step's place, or the waiting reward while the step's purchase is out of the wallet's reach.
void PointForStep(TutorialScreen& screen, FirstTutorial& tutorial, bool force) {
    // RewardFirst is not enough by itself: while the reward button is off the screen, the step's
    // own place and text are used.
    const Engine::Transform* reward = tutorial.RewardFirst() ? RewardButton() : nullptr;
    const Engine::Transform* at = reward ? reward : tutorial.StepTarget(tutorial.GetStep());
    const std::string key = reward ? "tutorial_reward" : "tutorial_step_" + std::to_string(tutorial.GetStep());
    // Without this exit Update would call Show on the hand and the label every frame.
    if (!force && key == hintKey && (at ? at->gameObject() : nullptr) == hintTarget.get()) return;
    // Stored before PointAt, which clears both again when there is no place.
    hintKey = key;
    hintTarget = at ? at->gameObject() : nullptr;
    screen.PointAt(at, Hint(key));
}

}  // namespace

void RegisterTutorialUi() {
    using R = Engine::ComponentRegistry;
    R::Register<WaveHand>();
    R::Register<Note>();
    R::Register<ShowHideImage>();
    R::Register<ChiefMessage>();
    R::Register<DragHand>();
    R::Register<TutorialScreen>();
    FirstTutorial::Screen& s = FirstTutorial::screen;
    s.tutorialLock = [](bool locked) {
        if (UI::UIController* hud = UI::UIController::ExistingInstance()) hud->TutorialLock(locked);
    };
    s.hidePopups = [] {
        HideWindow<ParkingUpgradesPopup>();
        HideWindow<DepartmentsUpgradesPopup>();
        HideWindow<CashesUpgradesPopup>();
        HideWindow<BuildingsUpgradesWindow>();
    };
    // Sets the locks for all tabs at once. With two tabs, 1 gives {true, false} and makes tab 1
    // current, NoTab gives {true, true}, and another index out of range gives {false, false}.
    s.parkingTab = [](int tab) {
        ParkingUpgradesPopup* popup = ParkingUpgradesPopup::Instance();
        Default::WindowTabsController* tabs = popup ? popup->tabsController.get() : nullptr;
        if (!tabs) return;
        const std::vector<Default::WindowTab*>& all = tabs->Tabs();
        const std::size_t count = all.size();
        const bool one = tab >= 0 && static_cast<std::size_t>(tab) < count;
        tabs->LockedTabs.assign(count, tab == FirstTutorial::NoTab);
        if (one) {
            for (std::size_t i = 0; i < count; ++i) tabs->LockedTabs[i] = static_cast<int>(i) != tab;
            tabs->SetCurrentTab(tab);
        }
        // A locked tab's purchase is held too: the page on show when every tab locks must not sell either.
        for (std::size_t i = 0; i < count; ++i) {
            // A tab is told by its first data word: "advert" means the advert line, any other word
            // or none the parking line.
            const bool advert = !all[i]->Data.empty() && all[i]->Data.front() == "advert";
            if (UpgradeLine* line = advert ? popup->advertUpgradeLine.get() : popup->parkingUpgradeLine.get())
                line->Locked = tabs->IsLocked(static_cast<int>(i));
        }
    };
    s.flyTo = [](const Engine::Vector3& at) {
        if (GameCamera* camera = GameCamera::ExistingInstance()) camera->MoveTo(2.f, at);
    };
    // The hand follows the step's place; the hint comes with the step (below).
    s.pointAt = [](const Engine::Transform* at) {
        if (!at)
            if (TutorialScreen* screen = TutorialScreen::ExistingInstance()) screen->PointAt(nullptr, {});
    };
    FirstTutorial::OnStep.Add([](FirstTutorial& tutorial, int step) {
        TutorialScreen* screen = TutorialScreen::Instance();
        if (!screen) return;
        screen->gameObject()->SetActive(true);
        // Forced, so a step that is announced again is shown even when its key and place match the
        // remembered ones, as after HideAll.
        PointForStep(*screen, tutorial, true);
    });
    static Engine::ListenerId languageListener = 0;
    // The static id keeps a second registration from adding a second listener.
    if (!languageListener)
        languageListener = Data::Localization::Localizator::OnLanguageChanged().Add([] {
            TutorialScreen* screen = TutorialScreen::ExistingInstance();
            Note* note = screen ? screen->overlayNote.get() : nullptr;
            Engine::UI::Text* text = note ? note->text.get() : nullptr;
            // Only the words change here; the hand and the label keep their places. An empty key
            // or a switched-off label means there is no hint to translate.
            if (text && !hintKey.empty() && note->gameObject()->activeSelf()) text->text = Hint(hintKey);
        });
}

}  // namespace Game
