#pragma once
#include "engine/resources/Singleton.h"
#include "game/startup/StartupInterfaces.h"
#include "ui/popups/BasePopup.h"

namespace Default {

// Base of every window: one instance, hidden from its creation until the first Show. It drives the
// BasePopup on its own object (initialized on first use); without one it is simply switched on and off.
// A window that sits inside the HUD's canvas answers Destroyable() true, or it would be taken out of the
// canvas to survive scene loads.
template <class T>
class SingletonPopup : public Engine::SingletonBehaviour<T>, public Game::IPreInitialized {
public:
    virtual void Show() {
        BasePopup* popup = Popup();
        if (!popup) {
            if (this->gameObject()) this->gameObject()->SetActive(true);
            return;
        }
        EnsurePopupInit(popup);
        popup->Show();
    }
    virtual void Hide() {
        BasePopup* popup = Popup();
        if (!popup) {
            if (this->gameObject()) this->gameObject()->SetActive(false);
            return;
        }
        EnsurePopupInit(popup);
        if (popup->isActiveAndEnabled()) popup->Hide(nullptr);
        else popup->InstantHide();
    }
    virtual void InstantHide() {
        BasePopup* popup = Popup();
        if (!popup) {
            if (this->gameObject()) this->gameObject()->SetActive(false);
            return;
        }
        EnsurePopupInit(popup);
        popup->InstantHide();
    }
    // The world scene's start hides every window without animation.
    void PreInitialize() override { InstantHide(); }

    void Awake() override {
        Engine::SingletonBehaviour<T>::Awake();
        if (this->isDuplicate()) return;
        InstantHide();
    }

    bool initializedPopup = false;

protected:
    BasePopup* Popup() const { return this->gameObject() ? this->gameObject()->template GetComponent<BasePopup>() : nullptr; }
    void EnsurePopupInit(BasePopup* popup) {
        if (initializedPopup) return;
        initializedPopup = true;
        popup->Init(false);
    }
};

}  // namespace Default
