/*
 * Extends the popup fixture for the HUD tests: SetUp registers the game and UI components and
 * loads user "0", whose wallet Wallet() then reaches, so it must not be called earlier.
 */
#pragma once
// A temporary profile, the shipped content and every UI component registered.
#include "core/persistence/User.h"
#include "data/format/Extensions.h"
#include "data/catalog/World.h"
#include "game/startup/Startup.h"
#include "ui/hud/HudComponents.h"
#include "ui/hud/Indicator.h"
#include "ui/hud/NewWorldButton.h"
#include "ui/hud/TopBar.h"
#include "ui/hud/UIController.h"
#include "ui_popups/PopupFixture.h"

using namespace PopupTest;
using Game::UI::Indicator;

class HudTest : public ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        Game::RegisterGameComponents();
        Game::UI::RegisterUiComponents();
        Data::User::LoadCurrent("0");
        ASSERT_TRUE(Data::User::Current);
    }
    void TearDown() override {
        ProfileFixture::TearDown();
        // The worlds table is global; one set by a test must not reach the next.
        Data::Worlds::SetInstance(nullptr);
    }
    Data::WalletInfo& Wallet() { return *Data::User::Current->UserInfo->Wallet; }

    Indicator* Counter() {
        RectTransform* rt = Box("Counter", {0, 0}, {300, 100});
        auto* text = Box("Value", {0, 0}, {300, 100}, rt->gameObject())->gameObject()->AddComponent<Text>();
        auto* i = rt->gameObject()->AddComponent<Indicator>();
        i->text = Ref<Text>(text);
        // Counts are timed against this full second.
        i->maxAnimationTime = 1;
        return i;
    }
};

