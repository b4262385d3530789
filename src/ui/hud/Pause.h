/*
 * Declares the pause window as a singleton popup whose texts and buttons come from serialized
 * references. Awake ties the buttons to the public actions, and RefreshLabels redraws the switches
 * from the current settings. A new reference has to be added to both Serialize and the copy
 * constructor, which list the fields by hand.
 */
#pragma once
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/popups/SingletonPopup.h"

namespace Game::UI {

// The pause window: the sound and music switches (the sound manager remembers them) and a close button.
class Pause : public Default::SingletonPopup<Pause> {
    ENGINE_COMPONENT(Pause)
public:
    static constexpr const char* FullName = "Game::UI::Pause";
    bool Destroyable() const override { return true; }
    // Tints for the button images: OnColor marks an active switch or the current language,
    // OffColor the others.
    static inline const Engine::Color OnColor{0.133f, 0.773f, 0.369f, 1};
    static inline const Engine::Color OffColor{0.612f, 0.639f, 0.686f, 1};

    // Each may be unset; the code that uses them checks for null first.
    Engine::Ref<Engine::UI::Text> soundText, musicText;
    Engine::Ref<Engine::UI::Button> soundButton, musicButton, closeButton, moreGamesButton;
    Engine::Ref<Engine::UI::Button> englishButton, russianButton;

    void Serialize(Engine::FieldReader& f) {
        f("soundText", soundText)("musicText", musicText)("soundButton", soundButton)("musicButton", musicButton);
        f("closeButton", closeButton)("moreGamesButton", moreGamesButton);
        f("englishButton", englishButton)("russianButton", russianButton);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    Pause() = default;
    // languageListener is left at 0 on purpose of ownership: with a copied id, destroying one
    // window would remove the other's listener. A copy gets its own in Awake.
    Pause(const Pause& o)
        : SingletonPopup(o), soundText(o.soundText), musicText(o.musicText), soundButton(o.soundButton),
          musicButton(o.musicButton), closeButton(o.closeButton), moreGamesButton(o.moreGamesButton),
          englishButton(o.englishButton), russianButton(o.russianButton) {}

    void Show() override;
    void Sound();
    void Music();
    void MoreGames();
    void English();
    void Russian();
    void RefreshLabels();
    // "SOUND  <color=white>ON</color>": the words upper-cased, the markup as the text renderer reads it.
    static std::string Label(const std::string& key, bool on);

    void Awake() override;
    void OnDestroy() override;

private:
    // 0 means no listener is registered.
    Engine::ListenerId languageListener = 0;
};

}  // namespace Game::UI
