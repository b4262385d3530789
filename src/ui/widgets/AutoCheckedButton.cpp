/*
 * Keeps a buy button in step with the wallet. Show stores the offer and draws its price or the
 * last-level word, Update runs Refresh each frame to switch the button on or off, and a tap goes
 * through Click, which tests the conditions again before it runs the action.
 */
#include "ui/widgets/AutoCheckedButton.h"

#include "data/localization/Localizator.h"
#include "engine/core/GameObject.h"
#include "game/buildings/WalletLink.h"
#include "ui/popups/NotePopup.h"

namespace Default {

void AutoCheckedButton::Awake() {
    if (!button && gameObject()) button = Engine::Ref<Engine::UI::Button>(gameObject()->GetComponent<Engine::UI::Button>());
    if (auto* b = button.get()) {
        // A cloned row's button comes with the original's click listener; left there, a click on the copy
        // would also buy what the original row offers.
        if (clickListener_) b->onClick.Remove(clickListener_);
        Engine::Ref<AutoCheckedButton> self(this);
        clickListener_ = b->onClick.Add([self] {
            // The button may still hold this listener when the component is gone, hence the test.
            if (self) self->Click();
        });
    }
}

bool AutoCheckedButton::CanPay() const {
    const Data::WalletInfo* wallet = Game::WalletLink::Current();
    return wallet && wallet->Check(price_);
}

void AutoCheckedButton::Refresh() {
    if (auto* b = button.get()) b->interactable = !locked_ && !isMaxLevel_ && CanPay() && !(Held && Held());
}

void AutoCheckedButton::Show(const Data::Price& price, std::function<void()> click, bool maxLevel, bool lock) {
    price_ = price;
    onClick = std::move(click);
    // The old offer's hold goes with it, so a caller sets Held after Show, not before.
    Held = nullptr;
    isMaxLevel_ = maxLevel;
    locked_ = lock;
    if (isMaxLevel_) {
        if (auto* pf = priceField.get()) {
            if (auto* i = pf->Image()) i->gameObject()->SetActive(false);
            if (auto* t = pf->Text()) {
                t->text = Data::Localization::Localizator::localized(MaxLevelKey);
                t->gameObject()->SetActive(true);
            }
        }
    } else if (auto* pf = priceField.get()) {
        pf->Show(price);
    }
    Refresh();
    if (gameObject()) gameObject()->SetActive(true);
}

void AutoCheckedButton::Update() {
    // Before the first Show there is no price, and the button keeps the state it came with.
    if (price_) Refresh();
}

void AutoCheckedButton::Click() {
    if (isMaxLevel_) return;
    // The wallet is asked first: a price out of reach brings the note even on a locked or held
    // button, while an affordable one that is locked or held does nothing.
    if (CanPay()) {
        if (locked_ || (Held && Held())) return;
        if (onClick) onClick();
        return;
    }
    Engine::Vector3 at{0, 0, 0};
    if (auto* pf = priceField.get()) at = pf->transform().position();
    else if (gameObject()) at = gameObject()->transform().position();
    if (NotePopup* note = NotePopup::Instance())
        note->Show(at, {0, 0, 0}, Allow::CenterBottom, Data::Localization::Localizator::localized(NoMoneyKey));
}

void AutoCheckedButton::Hide() {
    if (gameObject()) gameObject()->SetActive(false);
}

}  // namespace Default
