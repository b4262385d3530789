/*
 * Fills the talent shop and passes purchases on. HardUpgradesWindow walks the talent catalogue,
 * reads each level from the current user's bonuses and shows it in a pooled row. A row's price
 * button calls back into the window, which tries the purchase and, if it succeeds, fills all the
 * rows again from the user's data.
 */
#include "ui/progression/Talents.h"

#include "core/persistence/User.h"
#include "data/format/NumberFormat.h"
#include "data/localization/Localizator.h"
#include "engine/core/GameObject.h"
#include "engine/resources/ChildPool.h"
#include "game/effects/Icons.h"
#include "game/progression/bonuses/BonusManager.h"
#include "game/progression/bonuses/TalentPurchase.h"
#include "game/startup/Autoplay.h"
#include "game/world/WorldController.h"

namespace Game {

using Data::Localization::Localizator;

void HardUpgradeRow::Show(Data::BaseTalent& t, int lvl, std::function<void(Data::BaseTalent&)> onBuy) {
    talent = &t;
    gameObject()->SetActive(true);
    if (Engine::UI::Text* x = level.get()) x->text = Default::Format(Localizator::localized("lvl_habitat"), lvl);
    if (Engine::UI::Image* x = icon.get()) {
        // An icon the atlas does not draw shows the shop's star rather than nothing.
        Engine::SpritePtr sprite = IconSprite(t.Icon);
        x->sprite = sprite ? sprite->name : "icons/star";
    }
    WorldController* world = ShownWorld();
    BonusManager* bonuses = world ? world->BonusManager() : nullptr;
    if (Engine::UI::Text* x = value.get()) {
        BonusManager fresh;  // no world shown: the defaults
        x->text = t.GetInfo(bonuses ? *bonuses : fresh, lvl);
    }
    // Level 3 of 10 fills 0.3 of the bar; a talent without levels shows a full bar instead of
    // dividing by zero.
    if (Engine::UI::Image* x = progressBar.get())
        x->fillAmount = t.MaxLevel() > 0 ? static_cast<float>(lvl) / static_cast<float>(t.MaxLevel()) : 1.f;
    if (Engine::UI::Text* x = upgradeName.get()) x->text = Localizator::localized(t.Name);
    if (Engine::UI::Text* x = upgradeDescription.get()) x->text = Localizator::localized(t.Name + "_descr");
    if (Default::AutoCheckedButton* b = upgradeButton.get()) {
        // The price is that of the next level: at level 2 the button asks for level 3. If there is
        // none, an empty price is passed together with the max flag.
        const std::optional<Data::Price> price = t.GetPrice(lvl + 1);
        const bool max = lvl >= t.MaxLevel();
        Data::BaseTalent* which = &t;
        b->Show(price.value_or(Data::Price{}), [onBuy, which] { if (onBuy) onBuy(*which); }, max, false);
    }
}

void HardUpgradesWindow::Awake() {
    SingletonPopup::Awake();
    if (isDuplicate()) return;
    if (Engine::UI::Button* b = closeButton.get()) b->onClick.Add([this] { Hide(); });
}

HardUpgradeRow* HardUpgradesWindow::Row(int index) {
    return Engine::GetChildOrClone<HardUpgradeRow>(upgradeRows.get(), index, rows);
}

void HardUpgradesWindow::Show() {
    SingletonPopup::Show();
    ShowRows();
}

void HardUpgradesWindow::ShowRows() {
    Data::User* user = Data::User::Current;
    // Without a user or a bonuses section every talent is shown at level 0.
    const Data::BonusesInfo* section = user && user->UserInfo ? user->UserInfo->Bonuses.get() : nullptr;
    const auto& talents = Data::Talents::Instance().AllTalents();
    int index = 0;
    for (const auto& talent : talents) {
        // Empty entries do not advance the index, so the rows stay without gaps.
        if (!talent) continue;
        if (HardUpgradeRow* row = Row(index++))
            row->Show(*talent, section ? section->GetTalent(talent->Name) : 0,
                      [this](Data::BaseTalent& t) { BuyTalent(t); });
    }
    // Rows left from a longer list are hidden, not destroyed: with 5 pooled and 3 talents, rows 3
    // and 4 go inactive.
    if (rows)
        for (std::size_t i = static_cast<std::size_t>(index); i < rows->size(); ++i)
            if ((*rows)[i]) (*rows)[i]->gameObject()->SetActive(false);
}

void HardUpgradesWindow::BuyTalent(Data::BaseTalent& talent) {
    // The Game:: prefix picks the free function; without it the name would find this method. A
    // refused purchase leaves the rows untouched.
    if (Game::BuyTalent(talent)) ShowRows();
}

}  // namespace Game
