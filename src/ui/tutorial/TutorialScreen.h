#pragma once
#include "engine/resources/Singleton.h"
#include "ui/tutorial/TutorialPieces.h"

namespace Game {

// The tutorial's layer of the screen, between the HUD and the windows: the pointing hand and its label
// over the place each step is about, the chief, his bubble, the dimmer and the drag hand (the first
// tutorial keeps the last four hidden).
class TutorialScreen : public Engine::SingletonBehaviour<TutorialScreen> {
    ENGINE_COMPONENT(TutorialScreen)
public:
    static constexpr const char* FullName = "Game::TutorialScreen";

    Engine::Ref<WaveHand> overlayWaveHand;
    Engine::Ref<Note> overlayNote;
    Engine::Ref<ShowHideImage> chief, screenShadow;
    Engine::Ref<ChiefMessage> chiefMessage;
    Engine::Ref<DragHand> dragHand;

    void Serialize(Engine::FieldReader& f) {
        f("overlayWaveHand", overlayWaveHand)("overlayNote", overlayNote)("chief", chief)("screenShadow", screenShadow);
        f("chiefMessage", chiefMessage)("dragHand", dragHand);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    // The hand below the point, its fingertip on it; the label above it, or under the hand (150 tall) when
    // the point is too near the top of the screen for it.
    static constexpr float HandBelow = 10, NoteAbove = 130, NoteUnder = 330;

    bool Destroyable() const override { return false; }
    // Points the hand (and the label with `message`) at a place of the world; none puts them away.
    void PointAt(const Engine::Transform* target, const std::string& message);
    void HideAll();
    void Awake() override;
    // The hint follows the wallet and the quest panel: the waiting reward first when the step cannot be paid.
    void Update() override;
};

// Hands the first tutorial what it asks of the screen: the HUD's lock, hiding the building windows, the
// parking popup's tabs, the camera's flights and the pointing hand with the step's hint.
void RegisterTutorialUi();

}  // namespace Game
