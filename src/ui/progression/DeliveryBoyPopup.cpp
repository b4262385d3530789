/*
 * Shows the VIP offer and makes sure it is settled once. The open flag is the guard: Show sets it,
 * Drop clears it, and without it Accept, GetReward and Reject do nothing. ConnectDeliveryBoyUi
 * feeds the popup from the delivery boy's events: an opened offer shows it with callbacks into the
 * boy, a closed one drops it, and a paid reward starts the money burst and the income text.
 */
#include "ui/progression/DeliveryBoyPopup.h"

#include "data/localization/Localizator.h"
#include "engine/core/GameObject.h"
#include "game/effects/Icons.h"
#include "game/effects/UIEffects.h"
#include "game/vehicles/DeliveryBoy.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/Kelvara.h"
#include "ui/hud/VipButton.h"
#include "ui/progression/FlyTargets.h"
#include "ui/progression/RewardedAdvert.h"
#include "ui/widgets/Icons.h"

namespace Game {

void DeliveryBoyPopup::Awake() {
    SingletonPopup::Awake();
    if (isDuplicate()) return;
    if (Engine::UI::Button* b = acceptButton.get()) b->onClick.Add([this] { Accept(); });
    if (Engine::UI::Button* b = closeButton.get()) b->onClick.Add([this] { Reject(); });
}

// Each widget is optional, and a missing one is skipped. Callbacks left from an earlier offer are
// replaced without being called.
void DeliveryBoyPopup::Show(const Data::VIPCustomerInfo& vip, const Data::Price& reward, std::function<void()> accept,
                            std::function<void()> reject) {
    using Data::Localization::Localizator;
    if (Engine::UI::Image* i = icon.get()) {
        // The atlas may lack the character's emoji: the star stands in.
        std::string sprite = IconSpriteName(vip.Icon);
        i->sprite = sprite.empty() ? "icons/star" : sprite;
    }
    if (Default::PriceField* p = rewardMoney.get()) p->Show(reward);
    if (Engine::UI::Text* t = title.get()) t->text = Localizator::localized(vip.Name);
    if (Engine::UI::Text* t = message.get()) t->text = Localizator::localized("vip_message");
    if (Engine::UI::Text* t = acceptText.get()) t->text = Localizator::localized("vip_accept");
    onAccept = std::move(accept);
    onReject = std::move(reject);
    open = true;
    SingletonPopup::Show();
}

void DeliveryBoyPopup::Accept() {
    if (!open) return;
    Kelvara::IKelvara& ads = Kelvara::KelvaraLocator::getPlugin();
    // A second tap while the advert plays must not start another one.
    if (ads.IsRewardedVideoShowing()) return;
    PlayAdvertFor(*this, acceptText);
}

void DeliveryBoyPopup::GetReward() {
    // An advert that ends after the offer has closed stops here: it neither pays nor raises the
    // count of watched adverts.
    if (!open) return;
    std::function<void()> accept = std::move(onAccept);
    // The close that follows a watched advert declines nothing.
    onAccept = onReject = nullptr;
    AnalyticsManager::SetVideoAdsWatched(AnalyticsManager::VideoAdsWatched() + 1);
    // If this call leads to OnOfferClosed, the popup is dropped from inside it, and the Drop below
    // finds open already false.
    if (accept) accept();
    Drop();
}

void DeliveryBoyPopup::Reject() {
    if (!open) return;
    // Taken out before both members are cleared, so the decline can run once at most.
    std::function<void()> reject = std::move(onReject);
    onAccept = onReject = nullptr;
    if (reject) reject();
    Drop();
}

void DeliveryBoyPopup::Drop() {
    // Cleared even when the popup is already closed, so no callback to an ended offer is kept.
    onAccept = onReject = nullptr;
    if (!open) return;
    // Set before Hide, so anything the hiding sets off that comes back here returns early.
    open = false;
    Hide();
}

void ConnectDeliveryBoyUi() {
    // A second call would add every listener again, and one reward would then burst twice.
    static bool connected = false;
    if (connected) return;
    connected = true;
    DeliveryBoy::OnOfferOpened.Add([](DeliveryBoy& boy) {
        const DeliveryBoy::Offer& offer = boy.CurrentOffer();
        DeliveryBoyPopup* popup = DeliveryBoyPopup::Instance();
        // Without a popup or a VIP nothing is shown, and the offer is neither accepted nor
        // rejected here.
        if (!popup || !offer.vip) return;
        // The popup can outlast the boy, so the callbacks hold a reference and test it when they
        // run.
        Engine::Ref<DeliveryBoy> ref(&boy);
        popup->Show(*offer.vip, offer.reward,
                    [ref] {
                        if (DeliveryBoy* b = ref.get()) b->OnAcceptOffer();
                    },
                    [ref] {
                        if (DeliveryBoy* b = ref.get()) b->Reject();
                    });
    });
    // Taken or declined elsewhere (the scripted player, the car driving off): the popup goes without a word.
    DeliveryBoy::OnOfferClosed.Add([](DeliveryBoy&) {
        if (DeliveryBoyPopup* popup = DeliveryBoyPopup::ExistingInstance()) popup->Drop();
    });
    DeliveryBoy::OnRewardPaid.Add([](DeliveryBoy&, const Data::Price& reward) {
        // Without the VIP button the burst and the text start from the zero position.
        Engine::Vector3 from(0);
        if (UI::VipButton* button = UI::VipButton::ExistingInstance(); button && button->button)
            from = button->button->transform().position();
        // The target is passed as a function, so the counter's position is looked up when the
        // burst asks for it, not now.
        ShowMoneyBurstFromScreen({from.x, from.y}, FlyTargets::To(reward.Type), Default::Icons::Instance().Get(reward.Type),
                                 40, 0.75f);
        ShowIncomeTextOnScreen(reward.Value, from);
    });
}

}  // namespace Game
