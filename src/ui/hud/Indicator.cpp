/*
 * Shows a number that counts towards its target, and a wallet balance built on it. Refresh starts
 * a tween that writes currentValue and calls Set at each step; Set formats the figure and can fit
 * the frame to it. MoneyIndicator feeds Refresh from its wallet subscription, so a balance change
 * travels through CheckMoney to the text.
 */
#include "ui/hud/Indicator.h"

#include <cmath>

#include "data/format/Extensions.h"
#include "ui/widgets/Icons.h"

namespace Game::UI {

// The running tween is left out, so a copy starts idle at the figure reached and cannot kill the
// original's count.
Indicator::Indicator(const Indicator& o)
    : Engine::Component(o),
      text(o.text),
      field(o.field),
      offset(o.offset),
      refreshSize(o.refreshSize),
      maxAnimationTime(o.maxAnimationTime),
      currentValue(o.currentValue) {}

void Indicator::Refresh(double value) {
    // The old count has to end first, or two tweens would write currentValue in turn. The new one
    // starts from the figure reached so far, so the number does not jump.
    counterTween.Kill();
    const double startValue = currentValue;
    const double delta = std::abs(value - currentValue);
    const float duration = delta > 10 ? maxAnimationTime : static_cast<float>(delta / 10.0) * maxAnimationTime;
    Engine::Ref<Indicator> self(this);
    counterTween = Engine::Tween::Value<double>(startValue, value, duration,
                                                [self](double v) {
                                                    if (!self) return;
                                                    self->currentValue = v;
                                                    self->Set(v);
                                                })
                       .SetUpdate(true)
                       .SetTarget(this);
}

void Indicator::Set(double value) {
    auto* t = text.get();
    if (!t) return;
    t->text = Default::Extensions::ToPostfixNotation(value, true);
    // The width is measured after the text is set, so the frame fits the new figure.
    if (refreshSize)
        if (auto* f = field.get())
            f->SetSizeWithCurrentAnchors(Engine::UI::RectTransform::Axis::Horizontal, t->preferredWidth() + offset);
}

void Indicator::Stop() {
    counterTween.Kill();
}

void Indicator::Stop(float value) {
    counterTween.Kill();
    currentValue = value;
    Set(value);
}

void MoneyIndicator::SetMoneyType(Data::MoneyType type) {
    moneyType = type;
    RefreshIcon();
}

void MoneyIndicator::RefreshIcon() {
    if (auto* i = icon.get()) i->sprite = Default::Icons::Instance().Get(moneyType);
}

void MoneyIndicator::Start() {
    // Starting at zero makes the first balance count up from 0.
    currentValue = 0;
    Refresh(0);
    Engine::Ref<MoneyIndicator> self(this);
    wallet_.Subscribe([self](const Data::WalletInfo& w) {
        if (self) self->CheckMoney(w);
    });
    if (const Data::WalletInfo* w = Game::WalletLink::Current()) CheckMoney(*w);
    if (icon) RefreshIcon();
}

void MoneyIndicator::CheckMoney(const Data::WalletInfo& wallet) {
    Refresh(wallet.Get(moneyType));
}

void MoneyIndicator::OnDestroy() {
    Indicator::OnDestroy();
    wallet_.Reset();
}

}  // namespace Game::UI
