#pragma once
#include "data/localization/Localizator.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "services/analytics/Kelvara.h"
#include "ui/popups/NotePopup.h"

namespace Game {

// An offer paid by a rewarded advert: plays it (the popup's GetReward or Reject runs when it ends, if the popup
// still stands), or says beside the accept text that no advert is ready.
template <class Popup>
void PlayAdvertFor(Popup& popup, const Engine::Ref<Engine::UI::Text>& acceptText) {
    Kelvara::IKelvara& ads = Kelvara::KelvaraLocator::getPlugin();
    if (ads.IsRewardedVideoLoaded()) {
        Engine::Ref<Popup> self(&popup);
        ads.ShowRewardedVideoAd([self] { if (self) self->GetReward(); }, [self] { if (self) self->Reject(); });
        return;
    }
    if (Default::NotePopup* note = Default::NotePopup::Instance()) {
        Engine::Vector3 at = acceptText ? acceptText->transform().position() : Engine::Vector3(0);
        note->Show(at, Engine::Vector3(0, 15, 0), Default::Allow::CenterBottom,
                   Data::Localization::Localizator::localized("ad_not_ready"));
    }
}

}  // namespace Game
