/*
 * Plays four interface effects in a headless loop: a rising text, a burst of icons flying to a
 * goal, an icon that grows or travels, and a particle effect. Each test builds its objects by
 * hand, calls Show, runs a computed number of frames and compares position, scale, opacity or
 * activity with values worked out from the arguments. The loop is global, so the fixture resets it
 * before and after each test. An effect that has ended must also leave itself inactive.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/render/Screen.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/effects/UIEffects.h"
#include "data/format/Extensions.h"

namespace {

class UIEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Loop::ResetAll();
        // The burst derives its speeds from the screen height, so the bounds checked below hold
        // only for these 960 px.
        Engine::Screen::SetSize(540, 960);
    }
    void TearDown() override { Engine::Loop::ResetAll(); }
    static void Run(double seconds, double step = 0.01) {
        // Rounded to the nearest whole frame, so a quotient a hair under an integer loses none.
        // The step is a parameter because the burst is also run at 30 frames a second.
        Engine::HeadlessRunner(step).RunFrames(static_cast<std::uint64_t>(seconds / step + 0.5));
    }
};

TEST_F(UIEffectsTest, TheInterfacePopUpRisesAtOneSpeedAndShowsTheBareZero) {
    auto* go = Engine::GameObject::Create("Income UI");
    auto* popup = go->AddComponent<Game::MoneyIncomeObjectUI>();
    auto* text = Engine::GameObject::Create("Text", go)->AddComponent<Engine::UI::Text>();
    text->color = {1, 0.8f, 0.2f, 1};
    popup->text = text;
    popup->showTime = 0.5f;
    popup->holdTime = 1.f;
    popup->hideTime = 0.5f;
    popup->distance = 2.f;

    // No frame runs between these three calls, so the timed run below starts at the last one. A
    // zero gets no plus sign, a positive figure does, and a string is shown as it is.
    popup->Show(0.0, {10, 20, 0});
    EXPECT_EQ(text->text, "0");
    popup->Show(1500.0, {10, 20, 0});
    EXPECT_EQ(text->text, "+" + Default::Extensions::ToPostfixNotation(1500, false));
    popup->Show(std::string("Max Level"), {10, 20, 0});
    EXPECT_EQ(text->text, "Max Level");
    struct Step {
        double until;
        float rise;
        float alpha;
    };
    double at = 0;
    // The times count from Show, so Run gets only the difference to the previous one. A distance
    // of 2 over 0.5 + 1 + 0.5 s is 1 unit a second: 1.5 s gives a rise of 1.5, still at full
    // opacity.
    for (const Step& s : {Step{0.5, 0.5f, 1.f}, Step{1.5, 1.5f, 1.f}, Step{2.0, 2.f, 0.f}}) {
        Run(s.until - at);
        at = s.until;
        EXPECT_NEAR(go->transform().position().y, 20 + s.rise, 0.03f) << s.until;
        EXPECT_NEAR(text->color.a, s.alpha, 0.03f) << s.until;
    }
    Run(0.05);
    EXPECT_FALSE(popup->IsActive());
    EXPECT_FALSE(go->activeSelf());

    popup->showTime = popup->holdTime = popup->hideTime = 0;
    popup->Show(5.0, {0, 0, 0});
    EXPECT_FALSE(popup->IsActive()) << "no time at all hides at once";
}

TEST_F(UIEffectsTest, ANewBurstReplacesTheIconsStillFlying) {
    auto* go = Engine::GameObject::Create("Burst");
    go->AddComponent<Engine::UI::RectTransform>();
    auto* burst = go->AddComponent<Game::MoneyExplosion>();
    // Init prepares 60 child icons and leaves the object hidden. Both bursts below, of 10 and 40,
    // fit into that number, so the child count must not grow.
    burst->Init(60);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(go->childCount(), 60u);

    const Engine::Vector3 goal{500, 900, 0};
    // The goal is passed as a callable that captures the local by reference, so the local has to
    // outlive the frames in which the burst may ask for it.
    burst->ShowFromScreen({100, 100}, [&] { return goal; }, "icons/coin", 10, 1.f);
    Run(0.1);
    ASSERT_EQ(burst->ActiveItems().size(), 10u);
    std::vector<Engine::GameObject*> first;
    for (const auto& item : burst->ActiveItems()) first.push_back(item.Image->gameObject());

    burst->ShowFromScreen({300, 200}, [&] { return goal; }, "icons/gem", 40, 1.f);
    // 40 and not 50: the ten icons still in flight are dropped, and the fly timer starts again
    // from zero.
    ASSERT_EQ(burst->ActiveItems().size(), 40u);
    EXPECT_FLOAT_EQ(burst->FlyTimer(), 0.f);
    for (const auto& item : burst->ActiveItems()) {
        EXPECT_EQ(item.Image->sprite, "icons/gem");
        EXPECT_FLOAT_EQ(item.Image->transform().position().x, 300.f);
        EXPECT_FLOAT_EQ(item.Image->transform().position().y, 200.f);
        // |direction| is 1 along the axes' sum; the speed is force x screen height x 0.2..1
        const float l1 = std::abs(item.Velocity.x) + std::abs(item.Velocity.y);
        // The speeds are random, so only their range is checked, 192 to 960 px/s; the 0.1% margins
        // absorb float rounding.
        EXPECT_GE(l1, 0.2f * 960.f * 0.999f);
        EXPECT_LE(l1, 960.f * 1.001f);
    }
    EXPECT_EQ(go->childCount(), 60u) << "the prepared icons are reused";

    // every icon reaches the counter and the burst puts itself away
    Run(3.0, 1.0 / 30);
    EXPECT_TRUE(burst->ActiveItems().empty());
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(UIEffectsTest, AnIconWithinOneFramesTravelOfTheGoalIsRemovedThatFrame) {
    auto* go = Engine::GameObject::Create("Burst");
    auto* burst = go->AddComponent<Game::MoneyExplosion>();
    const Engine::Vector3 goal{105, 100, 0};
    // force 1 of 960 px: at least 192 px/s, over 6 px a frame at 30 frames a second
    burst->ShowFromScreen({105.1f, 100}, [&] { return goal; }, "icons/coin", 1, 1.f);
    ASSERT_EQ(burst->ActiveItems().size(), 1u);
    Engine::HeadlessRunner(1.0 / 30).RunFrames(1);
    EXPECT_TRUE(burst->ActiveItems().empty()) << "0.1 px from the goal at a speed of at least 192 px/s";
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(UIEffectsTest, TheMoverWithOnePointGrowsStaysAndShrinks) {
    auto* go = Engine::GameObject::Create("Mover");
    auto* mover = go->AddComponent<Game::IconMover>();
    mover->icon = go->AddComponent<Engine::UI::Image>();
    mover->Show("icons/coin", 2.f, {{50, 60, 0}}, 1.f);
    EXPECT_TRUE(mover->IsActive());
    struct Step {
        double until;
        float scale;
    };
    double at = 0;
    // At 0.2 and 0.8 s the scale is caught halfway, at 1 of 2, on the way up and on the way down.
    // By 1.05 s the mover must have put itself away.
    for (const Step& s : {Step{0.2, 1.f}, Step{0.4, 2.f}, Step{0.6, 2.f}, Step{0.8, 1.f}}) {
        Run(s.until - at);
        at = s.until;
        EXPECT_NEAR(go->transform().localScale().x, s.scale, 0.06f) << s.until;
    }
    Run(0.25);
    EXPECT_FALSE(mover->IsActive());
    EXPECT_FALSE(go->activeSelf());

    // along two points: the leg's length over the speed
    mover->Show("icons/coin", 1.f, {{0, 0, 0}, {100, 0, 0}}, 100.f);
    // A leg of 100 at a speed of 100 takes 1 s: x is 50 after 0.5 s, and 1.05 s is past the end.
    Run(0.5);
    EXPECT_NEAR(go->transform().position().x, 50.f, 1.f);
    Run(0.55);
    EXPECT_FALSE(mover->IsActive());
    // With an empty path there is nowhere to show the icon, so the mover must not become active.
    mover->Show("icons/coin", 1.f, {}, 1.f);
    EXPECT_FALSE(mover->IsActive());
}

TEST_F(UIEffectsTest, AnEffectWithoutParticlesHidesAndOneUnderAHiddenParentDoesNotRun) {
    auto* parent = Engine::GameObject::Create("Parent");
    auto* go = Engine::GameObject::Create("Effect", parent);
    auto* effect = go->AddComponent<Game::Effect>();
    Run(0.02);
    EXPECT_FALSE(go->activeSelf()) << "placed effects start hidden";
    effect->Show(5.f);
    Run(0.05);
    EXPECT_FALSE(effect->IsActive()) << "no particles";
    // The effect's own object may be switched on by Show, but under an inactive parent it must
    // still not count as running.
    parent->SetActive(false);
    effect->Show(5.f);
    EXPECT_FALSE(effect->IsActive());
}

}  // namespace
