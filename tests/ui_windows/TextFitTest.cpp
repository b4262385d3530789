// Every text of every window fits its rectangle in English and in Russian, laid out with the real font, in a
// new store (things for sale, the first desk for hire) and in a full one (last levels, large prices).
#include <cmath>

#include "WindowsFixture.h"
#include "data/localization/Localizator.h"
#include "engine/text/Fonts.h"
#include "engine/ui/Canvas.h"
#include "ui/progression/Boosters.h"
#include "ui/progression/ProgressionHud.h"
#include "ui/progression/Talents.h"
#include "ui/windows/BuildingPopupWindows.h"
#include "ui/windows/PurchaseWindows.h"
#include "ui/windows/UpgradeWindow.h"

using namespace WindowsTest;
using Data::Localization::Localizator;

namespace {

// Builds the path from the object up to its root by putting each parent's name in front, so a
// failure names the exact text: "Window/Panel/Title".
std::string PathOf(const Engine::GameObject* go) {
    std::string path = go->name;
    for (const Engine::GameObject* p = go->parent(); p; p = p->parent()) path = p->name + "/" + path;
    return path;
}

// Texts that run out of their box: wider than it on one line, or wrapped to more lines than it holds.
std::vector<std::string> Overflowing(Engine::GameObject* window) {
    // One entry per text that does not fit, so an empty result means the window passes; hidden and
    // empty texts are skipped.
    std::vector<std::string> out;
    for (Engine::UI::Text* text : window->GetComponentsInChildren<Engine::UI::Text>(false)) {
        if (!text->gameObject()->activeInHierarchy() || text->PlainText().empty()) continue;
        if (text->FitsRect()) continue;
        const Engine::Rect rect = text->rectTransform()->rect();
        // The layout is repeated only to report sizes, since FitsRect has already decided. A text
        // that does not wrap passes 0, which keeps the rectangle's width out of its layout.
        const std::vector<Engine::UI::TextLine> lines =
            text->LayoutLines(text->horizontalOverflow == Engine::UI::Text::HorizontalWrapMode::Wrap ? rect.width : 0);
        // The block is as wide as its widest line and as high as all its lines together: 100x20
        // over 80x20 reports 100x40.
        float width = 0, height = 0;
        for (const auto& line : lines) {
            width = std::max(width, line.width);
            height += line.height;
        }
        // Sizes are cut to whole units, so a text that misses by a fraction can report equal
        // numbers: 100.6 in 100.2 reads as 100 in 100.
        out.push_back(PathOf(text->gameObject()) + " \"" + text->PlainText() + "\" " + std::to_string(int(width)) +
                      "x" + std::to_string(int(height)) + " in " + std::to_string(int(rect.width)) + "x" +
                      std::to_string(int(rect.height)));
    }
    return out;
}

class TextFit : public WindowsFixture {
protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        // Skipping here keeps the test body from running, but GoogleTest still calls TearDown,
        // which therefore must work without a measurer installed.
        if (!Engine::Fonts::Initialize()) GTEST_SKIP() << "no system font";
        Engine::Fonts::InstallMeasurer();
    }
    void TearDown() override {
        // The measurer and the language are set through static calls and outlive the fixture; left
        // as they are, they would change the layout and texts of later tests in the same process.
        Engine::UI::TextMeasurer::SetCurrent(nullptr);
        Localizator::SetLanguage(Data::Localization::SystemLanguage::English);
        WindowsFixture::TearDown();
    }

    // Opens every window in each of its modes and collects what overflows.
    std::vector<std::string> CheckAll() {
        std::vector<std::string> out;
        // Lets the window run two frames and forces the canvas layout before measuring, so the
        // rectangles are current; the label tells which window and mode an entry came from.
        auto check = [&](Engine::Component* window, const std::string& what) {
            Frames(2);
            Engine::UI::Canvas::ForceUpdateCanvases();
            for (std::string& o : Overflowing(window->gameObject())) out.push_back(what + ": " + o);
        };
        for (const char* department : {"department_fruits", "department_bakery", "department_electronics"}) {
            auto* popup = Game::DepartmentsUpgradesPopup::Instance();
            popup->Show(Info(department).get());
            check(popup, department);
            // A locked staff tab is passed over, so its texts are measured only in a store state
            // that unlocks it.
            if (!popup->tabsController->IsLocked(1)) {
                popup->tabsController->Tabs()[1]->Click();
                Frames(20);
                check(popup, std::string(department) + " staff");
                // Back to the first tab before hiding, so that the next department's first check
                // does not start from the staff tab.
                popup->tabsController->Tabs()[0]->Click();
                Frames(20);
            }
            popup->InstantHide();
        }
        auto* cash = Game::CashesUpgradesPopup::Instance();
        cash->Show();
        check(cash, "cash desks");
        cash->InstantHide();
        auto* parking = Game::ParkingUpgradesPopup::Instance();
        // The popup stays open between the tabs and is shown again with the other index; the 20
        // frames let the switch settle.
        for (int tab : {0, 1}) {
            parking->Show(tab);
            Frames(20);
            check(parking, "parking " + std::to_string(tab));
        }
        parking->InstantHide();
        auto* upgrades = Game::BuildingsUpgradesWindow::Instance();
        // Each mode is shown over the previous one, and the window is hidden once after the last.
        for (int mode : {0, 1, 2}) {
            upgrades->Show(mode, buildings);
            check(upgrades, "upgrades " + std::to_string(mode));
        }
        upgrades->InstantHide();
        auto* list = Game::BuildingsBuyWindow::Instance();
        list->Show(buildings);
        check(list, "building list");
        list->InstantHide();
        auto* worlds = Game::NewWorldWindow::Instance();
        worlds->Show();
        check(worlds, "new world");
        // The same open window is measured again after one step forward, as its texts change with
        // the world shown.
        worlds->Next();
        check(worlds, "last world");
        worlds->InstantHide();
        auto* talents = Game::HardUpgradesWindow::Instance();
        talents->Show();
        check(talents, "talent shop");
        talents->InstantHide();
        Game::ServiceBoosterOffer service;
        service.buffName = "service_buff";
        service.rewardMessage = "service_booster_reward";
        Game::CustomersBoosterOffer customers;
        // Both offers are reached through their base type, so one loop fills the same popup with
        // each offer's own title, message and reward.
        for (Game::BoosterOffer* offer : std::initializer_list<Game::BoosterOffer*>{&service, &customers}) {
            auto* booster = Game::BoosterPopup::Instance();
            booster->Show(offer->Title(), offer->Message(), offer->RewardText(), nullptr, nullptr);
            check(booster, "booster " + offer->Title());
            booster->InstantHide();
        }
        return out;
    }
};

}  // namespace

// Each language gets a full round: one department bought, then everything bought, then a new world
// so that the next language starts from a new store again.
TEST_F(TextFit, EveryWindowTextFitsItsBoxInBothLanguagesInANewAndAFullStore) {
    for (auto language : {Data::Localization::SystemLanguage::English, Data::Localization::SystemLanguage::Russian}) {
        Localizator::SetLanguage(language);
        SCOPED_TRACE(static_cast<int>(language));
        Buy("department_fruits");
        EXPECT_EQ(CheckAll(), std::vector<std::string>{}) << "new store";
        // Enough coins that the wallet does not limit BuyEverything; the balance is then set to
        // 9.87e23, so the second check runs with a fixed large amount.
        SetCoins(1e30);
        Game::BuyEverything(*buildings);
        SetCoins(9.87e23);
        EXPECT_EQ(CheckAll(), std::vector<std::string>{}) << "full store";
        ShowNewWorld();
        // A failed ASSERT inside ShowNewWorld leaves only that function, so the loop has to stop
        // here itself rather than go on without a world.
        if (HasFatalFailure()) return;
    }
}
