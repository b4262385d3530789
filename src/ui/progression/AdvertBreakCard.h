#pragma once
#include "engine/core/Component.h"
#include "engine/resources/FieldReader.h"
#include "engine/resources/Singleton.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "services/analytics/Kelvara.h"

namespace Game {

// The full-screen card of the built-in advert break: a countdown, a bar and a close button. It lives for
// the run on its own canvas above everything; closing it early ends the break without the reward.
class AdvertBreakCard : public Engine::SingletonBehaviour<AdvertBreakCard>, public Kelvara::IAdvertBreakView {
    ENGINE_COMPONENT(AdvertBreakCard)
public:
    static constexpr const char* FullName = "Game::AdvertBreakCard";

    Engine::Ref<Engine::UI::Text> countdown;
    Engine::Ref<Engine::UI::Image> timeBar;
    Engine::Ref<Engine::UI::Button> closeButton;

    void Serialize(Engine::FieldReader& f) { f("countdown", countdown)("timeBar", timeBar)("closeButton", closeButton); }
    ENGINE_SERIALIZED_REFERENCES

public:
    void OpenBreak(double seconds) override;
    void SetSecondsLeft(double seconds) override;
    void CloseBreak() override;
    bool IsOpen() const { return gameObject() && gameObject()->activeSelf(); }

    void Awake() override;
    void OnDestroy() override;

private:
    double total = 0;
    Engine::ListenerId clickId = 0;
};

}  // namespace Game
