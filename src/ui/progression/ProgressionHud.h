#pragma once
#include "engine/resources/Singleton.h"
#include "engine/ui/Button.h"
#include "ui/progression/Boosters.h"
#include "ui/progression/QuestsPanel.h"

namespace Game {

// The parts of the HUD that bring the player back: the quest panel, the booster offers and the talent
// shop's button, on a canvas of their own. Shown with every world.
class ProgressionHud : public Engine::SingletonBehaviour<ProgressionHud> {
    ENGINE_COMPONENT(ProgressionHud)
public:
    static constexpr const char* FullName = "Game::ProgressionHud";

    Engine::Ref<QuestsController> quests;
    Engine::Ref<BoostersOffersController> boosters;
    Engine::Ref<Engine::UI::Button> talentsButton;

    void Serialize(Engine::FieldReader& f) { f("quests", quests)("boosters", boosters)("talentsButton", talentsButton); }
    ENGINE_SERIALIZED_REFERENCES

public:
    bool Destroyable() const override { return true; }
    void Show(WorldController* worldController);
    void Awake() override;
};

// Registers the components and plugs the screens into the game: the advert break card, the money box and
// the HUD parts above.
void RegisterProgressionUi();

}  // namespace Game
