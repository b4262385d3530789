/*
 * Keeps the income text in step with the world on screen. Show moves the listeners from the
 * previous world to the new one, and world events and language changes alike end in RefreshIncome,
 * which rebuilds the whole line. The old listeners must go before the new world is stored, because
 * their ids belong to the world that gave them.
 */
#include "ui/hud/TopBar.h"

#include "data/format/Extensions.h"
#include "data/localization/Localizator.h"
#include "game/world/WorldController.h"

namespace Game::UI {

Engine::UI::RectTransform* TopBar::SoftMoneyTransform() const {
    // Without a point set, the bar's own rect serves as the target; the result is null only if
    // that is missing too.
    if (auto* p = softPoint.get()) return p;
    return gameObject() ? gameObject()->GetComponent<Engine::UI::RectTransform>() : nullptr;
}

Engine::UI::RectTransform* TopBar::HardMoneyTransform() const {
    if (auto* p = hardPoint.get()) return p;
    return gameObject() ? gameObject()->GetComponent<Engine::UI::RectTransform>() : nullptr;
}

std::string TopBar::IncomeLine(double coinsPerSecond) {
    // Income comes per second and is shown per minute: 2.5 becomes 150.
    return "+" + Default::Extensions::ToPostfixNotation(coinsPerSecond * 60, false) + "/" +
           Data::Localization::Localizator::localized("min");
}

void TopBar::Unsubscribe() {
    if (WorldController* old = worldController.get()) {
        old->OnRefresh.Remove(refreshId_);
        old->OnIncomeRecalc.Remove(recalcId_);
    }
    refreshId_ = recalcId_ = 0;
}

void TopBar::Show(WorldController* world) {
    Unsubscribe();
    worldController = Engine::Ref<WorldController>(world);
    if (gameObject()) gameObject()->SetActive(true);
    RefreshIncome();
    // Added at the first Show and kept through later ones, until OnDestroy.
    if (!languageId_) {
        Engine::Ref<TopBar> self(this);
        languageId_ = Data::Localization::Localizator::OnLanguageChanged().Add([self] {
            if (self) self->RefreshIncome();
        });
    }
    if (!world) return;
    Engine::Ref<TopBar> self(this);
    refreshId_ = world->OnRefresh.Add([self](WorldController&) {
        if (self) self->RefreshIncome();
    });
    recalcId_ = world->OnIncomeRecalc.Add([self](WorldController&) {
        if (self) self->RefreshIncome();
    });
}

void TopBar::Hide() {
    if (gameObject()) gameObject()->SetActive(false);
}

void TopBar::RefreshIncome() {
    auto* t = incomeText.get();
    if (!t) return;
    const WorldController* world = worldController.get();
    t->text = IncomeLine(world ? world->IncomeCoinsPerSecond() : 0.0);
}

void TopBar::OnDestroy() {
    Unsubscribe();
    if (languageId_) Data::Localization::Localizator::OnLanguageChanged().Remove(languageId_);
    SingletonBehaviour::OnDestroy();
}

}  // namespace Game::UI
