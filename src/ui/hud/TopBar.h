#pragma once
#include "engine/resources/Singleton.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {
class WorldController;
}

namespace Game::UI {

// The wallet and income line at the top of the world screen; it lives and dies with its world scene.
// Rewards that fly to the wallet aim at its soft and hard points.
class TopBar : public Engine::SingletonBehaviour<TopBar> {
    ENGINE_COMPONENT(TopBar)
public:
    static constexpr const char* FullName = "Game::UI::TopBar";
    bool Destroyable() const override { return true; }

    Engine::Ref<Engine::UI::Text> incomeText;
    Engine::Ref<Engine::UI::RectTransform> softPoint, hardPoint;

    void Serialize(Engine::FieldReader& f) { f("incomeText", incomeText)("softPoint", softPoint)("hardPoint", hardPoint); }
    ENGINE_SERIALIZED_REFERENCES

public:
    TopBar() = default;
    TopBar(const TopBar& o) : SingletonBehaviour(o), incomeText(o.incomeText), softPoint(o.softPoint), hardPoint(o.hardPoint) {}

    Engine::UI::RectTransform* SoftMoneyTransform() const;
    Engine::UI::RectTransform* HardMoneyTransform() const;

    void Show(WorldController* worldController);
    void Hide();
    void RefreshIncome();
    // "+1.5a/min": the coins a minute at the world's income.
    static std::string IncomeLine(double coinsPerSecond);

    void OnDestroy() override;

private:
    void Unsubscribe();
    Engine::Ref<WorldController> worldController;
    Engine::ListenerId refreshId_ = 0, recalcId_ = 0, languageId_ = 0;
};

}  // namespace Game::UI
