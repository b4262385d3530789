/*
 * Runs the pause window: its buttons change sound, music and language, and its labels and colours
 * are redrawn from the current settings. Awake binds the buttons and listens for language changes.
 * The window keeps no switch state of its own; RefreshLabels reads the sound manager and the
 * localizator each time, after a toggle, before showing and on a language change.
 */
#include "ui/hud/Pause.h"

#include "data/localization/Localizator.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Strings.h"
#include "services/sound/SoundManager.h"

namespace Game::UI {

namespace {
std::string L(const std::string& key) {
    return Data::Localization::Localizator::localized(key);
}
}  // namespace

std::string Pause::Label(const std::string& key, bool on) {
    return Engine::Strings::ToUpper(L(key)) + "  <color=white>" +
           Engine::Strings::ToUpper(L(on ? "on" : "off")) + "</color>";
}

void Pause::Awake() {
    SingletonPopup::Awake();
    // A duplicate stops before binding, so it adds no click handlers and no language listener.
    if (isDuplicate()) return;
    Engine::Ref<Pause> self(this);
    // Buttons the prefab leaves unset are skipped. The handlers hold a reference that is checked
    // at the click, not a bare pointer.
    auto bind = [self](Engine::UI::Button* b, void (Pause::*action)()) {
        if (b) b->onClick.Add([self, action] {
            if (self) ((*self).*action)();
        });
    };
    bind(soundButton.get(), &Pause::Sound);
    bind(musicButton.get(), &Pause::Music);
    bind(closeButton.get(), &Pause::Hide);
    bind(moreGamesButton.get(), &Pause::MoreGames);
    bind(englishButton.get(), &Pause::English);
    bind(russianButton.get(), &Pause::Russian);
    languageListener = Data::Localization::Localizator::OnLanguageChanged().Add([self] {
        if (self) self->RefreshLabels();
    });
}

void Pause::OnDestroy() {
    // The id stays 0 for a duplicate, which therefore has nothing to remove.
    if (languageListener) Data::Localization::Localizator::OnLanguageChanged().Remove(languageListener);
    languageListener = 0;
    SingletonPopup::OnDestroy();
}

void Pause::RefreshLabels() {
    const Kelvara::SoundManager* sound = Kelvara::SoundManager::Instance();
    // Any volume above zero reads as on. Without a sound manager both switches read as off.
    const bool soundOn = sound && sound->SoundVolume() > 0;
    const bool musicOn = sound && sound->MusicVolume() > 0;
    if (auto* t = soundText.get()) t->text = Label("sound", soundOn);
    if (auto* t = musicText.get()) t->text = Label("music", musicOn);
    // A switch that is off looks off.
    auto paint = [](Engine::UI::Button* b, bool on) {
        if (auto* g = b ? b->GetComponent<Engine::UI::Image>() : nullptr) g->color = on ? OnColor : OffColor;
    };
    paint(soundButton.get(), soundOn);
    paint(musicButton.get(), musicOn);
    const bool russian = Data::Localization::Localizator::Language() == Data::Localization::SystemLanguage::Russian;
    // English is painted as active for every language other than Russian.
    paint(englishButton.get(), !russian);
    paint(russianButton.get(), russian);
}

void Pause::Show() {
    // Volumes may have changed while the window was closed, so the labels are brought up to date
    // first.
    RefreshLabels();
    SingletonPopup::Show();
}

void Pause::Sound() {
    // The switch does not remember a level: a volume of 0.4 goes to 0, and the next press sets 1.
    if (Kelvara::SoundManager* sound = Kelvara::SoundManager::Instance())
        sound->SetSoundVolume(sound->SoundVolume() > 0 ? 0.f : 1.f);
    RefreshLabels();
}

void Pause::Music() {
    if (Kelvara::SoundManager* sound = Kelvara::SoundManager::Instance())
        sound->SetMusicVolume(sound->MusicVolume() > 0 ? 0.f : 1.f);
    RefreshLabels();
}

// No refresh here or in Russian: the labels are redrawn by the language listener added in Awake.
void Pause::English() { Data::Localization::Localizator::LocalizatorSetEnglish(); }

void Pause::Russian() { Data::Localization::Localizator::LocalizatorSetRussian(); }

// Writes the configured address, or a note that none is set, to the log and opens nothing.
void Pause::MoreGames() {
    // The desktop build cannot open a store page; the address is a setting for the phone builds.
    const std::string address = Engine::Settings::GetString("store.more_games_url");
    Engine::Debug::Log(address.empty() ? "MoreGames: no store address is set." : "MoreGames: " + address);
}

}  // namespace Game::UI
