/*
 * Runs the countdown card of an advert break. OpenBreak has to come before SetSecondsLeft, because
 * it stores the total that the bar is divided by.
 */
#include "ui/progression/AdvertBreakCard.h"

#include <cmath>

#include "data/format/NumberFormat.h"
#include "data/localization/Localizator.h"

namespace Game {

void AdvertBreakCard::Awake() {
    SingletonBehaviour::Awake();
    if (isDuplicate()) return;
    // The press only asks the advert service to end the break; it does not hide the card itself.
    if (Engine::UI::Button* b = closeButton.get())
        clickId = b->onClick.Add([] {
            if (Kelvara::LocalKelvara* ads = Kelvara::LocalKelvara::Current()) ads->CloseBreak();
        });
    gameObject()->SetActive(false);
}

void AdvertBreakCard::OnDestroy() {
    if (Engine::UI::Button* b = closeButton.get(); b && clickId) b->onClick.Remove(clickId);
    SingletonBehaviour::OnDestroy();
}

void AdvertBreakCard::OpenBreak(double seconds) {
    total = seconds;
    gameObject()->SetActive(true);
    SetSecondsLeft(seconds);
}

void AdvertBreakCard::SetSecondsLeft(double seconds) {
    // With a total of 30 and 7.2 seconds left the text says 8 and the bar stands at 1 - 7.2 / 30 =
    // 0.76. Negative time reads as 0, and a zero total gives a full bar.
    if (Engine::UI::Text* t = countdown.get())
        t->text = Default::Format(Data::Localization::Localizator::localized("advert_break_left"),
                                  static_cast<int>(std::ceil(std::max(seconds, 0.0))));
    if (Engine::UI::Image* bar = timeBar.get()) bar->fillAmount = total > 0 ? static_cast<float>(1 - seconds / total) : 1.f;
}

void AdvertBreakCard::CloseBreak() {
    if (gameObject()) gameObject()->SetActive(false);
}

}  // namespace Game
