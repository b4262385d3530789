/*
 * Drives one money pop-up through frames of 0.02 s and checks its label, height and opacity inside
 * its show, hold and hide phases. The fixture builds the object by hand, with the text and the
 * icon on child objects, and sets the phase times from which the expected figures follow. Show
 * starts a run and Run advances the loop, so a check after Run depends on the time added up since
 * the last Show.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "engine/render/Renderers.h"
#include "game/effects/MoneyIncomeObject.h"

namespace {

class MoneyIncomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Loop::ResetAll();
        auto* go = Engine::GameObject::Create("Money Income");
        popup = go->AddComponent<Game::MoneyIncomeObject>();
        text = Engine::GameObject::Create("Amount", go)->AddComponent<Engine::TextMesh>();
        text->color = {1, 0.9f, 0.3f, 1};
        popup->text = text;
        icon = Engine::GameObject::Create("Coin", go)->AddComponent<Engine::SpriteRenderer>();
        popup->icon = icon;
        popup->showTime = 0.2f;
        popup->holdTime = 0.4f;
        popup->hideTime = 0.4f;
        popup->distance = 2.f;
    }
    void TearDown() override { Engine::Loop::ResetAll(); }
    static void Run(double seconds) {
        Engine::HeadlessRunner runner(0.02);
        // The added half rounds to the nearest frame; a quotient just under 10 would otherwise be
        // cut to 9.
        runner.RunFrames(static_cast<std::uint64_t>(seconds / 0.02 + 0.5));
    }
    Game::MoneyIncomeObject* popup = nullptr;
    Engine::TextMesh* text = nullptr;
    Engine::SpriteRenderer* icon = nullptr;
};

}  // namespace

TEST(MoneyIncomeLabel, PlusForIncomesTheBareFigureOtherwise) {
    struct Case {
        double value;
        const char* label;
    };
    for (const Case& c : {Case{45, "+45"}, Case{1500000, "+1.5a"}, Case{0, "0"}, Case{-3, "-3"}})
        EXPECT_EQ(Game::MoneyIncomeObject::Label(c.value), c.label) << c.value;
}

TEST_F(MoneyIncomeTest, RisesAtOneSpeedFadesInAndOutThenPutsItselfBack) {
    const Engine::Vector3 from{1, 2, 3};
    popup->Show(45, nullptr, from);
    EXPECT_TRUE(popup->IsActive());
    EXPECT_EQ(text->text, "+45");
    EXPECT_FALSE(icon->gameObject()->activeSelf()) << "no icon without a sprite";
    EXPECT_FLOAT_EQ(text->color.a, 0.f) << "appears during the first phase";
    Run(0.2);
    // The phases last 1 s together and the distance is 2, so 0.2 s lifts the pop-up by 0.4.
    EXPECT_NEAR(popup->transform().position().y, 2 + 2.f * 0.2f, 0.03f);
    EXPECT_NEAR(text->color.a, 1.f, 0.05f);
    Run(0.4);
    EXPECT_NEAR(popup->transform().position().y, 2 + 2.f * 0.6f, 0.03f);
    EXPECT_NEAR(text->color.a, 1.f, 0.05f);
    Run(0.2);
    // 0.8 s in: the last phase runs from 0.6 to 1.0 s, so half the opacity is left.
    EXPECT_NEAR(text->color.a, 0.5f, 0.08f) << "fades during the last phase";
    Run(0.3);
    EXPECT_FALSE(popup->IsActive());
    EXPECT_FALSE(popup->gameObject()->activeSelf());

    // Shown again it starts over from the new place, in the authored colour.
    popup->Show(7, nullptr, {0, 0, 0});
    // 0.3 s falls in the hold phase, at a height near 0.6; a rise continued from the old place
    // would be above 1.
    Run(0.3);
    EXPECT_TRUE(popup->IsActive());
    EXPECT_NEAR(text->color.g, 0.9f, 1e-5f);
    EXPECT_LT(popup->transform().position().y, 1.f);
}

TEST_F(MoneyIncomeTest, NoTimeAtAllHidesAtOnce) {
    popup->showTime = popup->holdTime = popup->hideTime = 0;
    popup->Show(10, nullptr, {0, 0, 0});
    EXPECT_FALSE(popup->IsActive());
    EXPECT_FALSE(popup->gameObject()->activeSelf());
}
