/*
 * Tests the bubbles that float over customers: how they scale in, follow a target, run out, take
 * clicks and show icons, and how the progress bubble stores its fill. The fixture writes two
 * prefabs as JSON, and the tests make their bubbles from them and show them over one target
 * object, moving time on with Run. The emotion icon source and the headless flag are global, so a
 * test that changes them sets them back at its end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "Fixtures.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Sprites.h"
#include "engine/render/Texture.h"
#include "game/customers/Bubbles.h"

using Game::EmotionTypes;

using CustomersTest::Step;

namespace {

// Each call makes a texture of its own, so the tests can tell sprites apart by comparing textures.
// The size plays no part in the checks.
Engine::SpritePtr MakeSprite(int size) {
    auto texture = std::make_shared<Engine::Texture>(size, size);
    return Engine::Sprite::Create(texture);
}

// Gives each test a target to hover over, an icon and the two prefabs. The bubbles themselves are
// made in the tests, because some need the emotion kind and others the progress kind.
class BubbleTest : public CustomersTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // The prefab is inactive, so a new bubble stays hidden until Show. The times of 0.5 and
        // 0.2 seconds are what the waits in the tests are worked out from, so change them
        // together.
        WritePrefab("Bubble", R"({
            "name": "Bubble",
            "active": false,
            "components": [{"type": "WorldBubbleWithEmotion",
                            "fields": {"showTime": 0.5, "hideTime": 0.2,
                                       "iconSpriteRenderer": {"ref": "icon"},
                                       "emotionSpriteRenderer": {"ref": "emotion"}}}],
            "children": [
                {"id": "icon", "name": "Icon", "components": [{"type": "SpriteRenderer"}]},
                {"id": "emotion", "name": "Emotion", "components": [{"type": "SpriteRenderer"}]}
            ]
        })");
        // No show or hide time is set here; the progress test runs no frames and so does not
        // depend on them.
        WritePrefab("ProgressBubble", R"({
            "name": "ProgressBubble",
            "active": false,
            "components": [{"type": "WorldBubbleWithProgress",
                            "fields": {"iconSpriteRenderer": {"ref": "icon"},
                                       "shadowSpriteRenderer": {"ref": "shadow"}}}],
            "children": [
                {"id": "icon", "name": "Icon", "components": [{"type": "SpriteRenderer"}]},
                {"id": "shadow", "name": "Shadow", "components": [{"type": "SpriteRenderer"}]}
            ]
        })");
        target = Engine::GameObject::Create("Customer");
        target->transform().SetPosition({1, 2, 3});
        icon = MakeSprite(8);
    }
    // Gives null when the prefab or its component cannot be made, so the tests assert the result
    // before they use it.
    Game::WorldBubbleWithEmotion* Bubble() {
        auto* go = Engine::Resources::InstantiatePrefab("prefabs/Bubble");
        return go ? go->GetComponent<Game::WorldBubbleWithEmotion>() : nullptr;
    }
    Game::WorldBubbleWithProgress* ProgressBubble() {
        auto* go = Engine::Resources::InstantiatePrefab("prefabs/ProgressBubble");
        return go ? go->GetComponent<Game::WorldBubbleWithProgress>() : nullptr;
    }
    Engine::GameObject* target = nullptr;
    Engine::SpritePtr icon;
};

}  // namespace

TEST_F(BubbleTest, ScalesInFollowsItsTargetAndHidesWhenItsTimerRunsOut) {
    auto* bubble = Bubble();
    ASSERT_TRUE(bubble);
    int ends = 0, clicks = 0;
    bubble->Show(
        &target->transform(), 2.f, icon, [&] { ++clicks; }, [&] { ++ends; });
    EXPECT_TRUE(bubble->IsActive());
    // The scale is zero as soon as Show returns, before any frame has run, so the bubble does not
    // flash up at full size.
    EXPECT_FLOAT_EQ(bubble->transform().localScale().x, 0.f);
    Run(0.25);
    // Half of the 0.5 second show time has passed, so the scale is about half; the tolerance
    // allows for whole frames.
    EXPECT_NEAR(bubble->transform().localScale().x, 0.5f, 0.05f);
    target->transform().SetPosition({4, 0, -1});
    Run(0.5);
    EXPECT_FLOAT_EQ(bubble->transform().localScale().x, 1.f);
    EXPECT_FLOAT_EQ(bubble->transform().position().x, 4.f);
    EXPECT_EQ(ends, 0);

    // The clock now stands at 0.25 + 0.5 + 1.3 = 2.05 seconds. The timer counts from Show and
    // ended at 2, but the scale-out takes until about 2.2, so the bubble has ended and is still
    // active. The next 0.3 seconds carry it past that.
    Run(1.3);  // two seconds in
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(bubble->TimerActive());
    EXPECT_TRUE(bubble->IsActive()) << "still scaling out: the pool must not hand it out yet";
    Run(0.3);
    EXPECT_FALSE(bubble->IsActive());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(BubbleTest, ABubbleWhoseTargetIsDestroyedHidesInTheNextFrameAndEndsOnce) {
    auto* bubble = Bubble();
    ASSERT_TRUE(bubble);
    int ends = 0;
    // With the longest possible float as its time the timer cannot run out here, so only the loss
    // of the target can end the bubble.
    bubble->Show(&target->transform(), std::numeric_limits<float>::max(), icon, nullptr, [&] { ++ends; });
    Run(0.6);
    Engine::GameObject::Destroy(target);
    Run(Step);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(bubble->IsHiding());
    Run(0.5);
    EXPECT_EQ(ends, 1) << "the timer-end action runs once, not on every frame of the scale-out";
    EXPECT_FALSE(bubble->IsActive());
}

TEST_F(BubbleTest, AClickRunsTheActionOnceAndHides) {
    auto* bubble = Bubble();
    ASSERT_TRUE(bubble);
    int clicks = 0, ends = 0;
    bubble->Click();  // hidden: nothing
    bubble->Show(
        &target->transform(), 10.f, icon, [&] { ++clicks; }, [&] { ++ends; });
    EXPECT_EQ(bubble->ClickPriority(), 0);
    Run(0.6);
    bubble->Click();
    bubble->Click();  // scaling out: a second tap does nothing
    EXPECT_EQ(clicks, 1);
    Run(0.3);
    EXPECT_FALSE(bubble->IsActive());
    bubble->Click();
    EXPECT_EQ(clicks, 1);
    // Hiding by a click does not run the timer-end action, which is kept for the timer and for a
    // lost target.
    EXPECT_EQ(ends, 0);

    // Shown again from the pool while it was scaling out: it comes back and keeps going.
    bubble->Show(&target->transform(), 1.f, icon, nullptr, [&] { ++ends; });
    // Neither Hide nor the Show that is replaced runs its end action. Only the second Show's timer
    // does, after one second: not yet at 0.6, but done at 1.2, which makes the count exactly one.
    bubble->Hide();
    bubble->Show(&target->transform(), 1.f, icon, nullptr, [&] { ++ends; });
    Run(0.6);
    EXPECT_TRUE(bubble->IsActive());
    EXPECT_FLOAT_EQ(bubble->transform().localScale().x, 1.f);
    Run(0.6);
    EXPECT_EQ(ends, 1);
}

TEST_F(BubbleTest, IconAndEmotionGoToPrivateMaterialsAndShowTheirRenderers) {
    auto sad = MakeSprite(16);
    Game::SetEmotionIconSource([&](EmotionTypes e) { return e == EmotionTypes::Sad ? sad : nullptr; });
    auto* bubble = Bubble();
    ASSERT_TRUE(bubble);
    auto* iconRenderer = bubble->iconSpriteRenderer.get();
    auto* emotionRenderer = bubble->emotionSpriteRenderer.get();
    ASSERT_TRUE(iconRenderer && emotionRenderer);
    ASSERT_EQ(iconRenderer->gameObject()->parent(), bubble->gameObject());
    // Read before the first Show, which gives the renderer its private material; the shared one is
    // compared afterwards.
    auto shared = iconRenderer->sharedMaterial;

    bubble->Show(&target->transform(), 1.f, icon, EmotionTypes::Sad, nullptr, nullptr);
    EXPECT_EQ(bubble->Emotion(), EmotionTypes::Sad);
    EXPECT_TRUE(iconRenderer->gameObject()->activeSelf());
    EXPECT_TRUE(emotionRenderer->gameObject()->activeSelf());
    // A picture written to the shared material would appear on every renderer that uses it, so
    // each bubble needs a material of its own.
    EXPECT_TRUE(iconRenderer->hasPrivateMaterial());
    EXPECT_EQ(iconRenderer->material().GetTexture("_BaseMap"), icon->texture());
    EXPECT_EQ(emotionRenderer->material().GetTexture("_BaseMap"), sad->texture());
    if (shared) {
        EXPECT_NE(shared->GetTexture("_BaseMap"), icon->texture()) << "the shared material is untouched";
    }

    // An emotion without an icon (a customer giving up), then the five-argument Show: no emotion.
    bubble->Show(&target->transform(), 1.f, nullptr, EmotionTypes::Sad, nullptr, nullptr);
    EXPECT_FALSE(iconRenderer->gameObject()->activeSelf());
    EXPECT_TRUE(emotionRenderer->gameObject()->activeSelf());
    bubble->Show(&target->transform(), 1.f, icon, nullptr, nullptr);
    EXPECT_EQ(bubble->Emotion(), EmotionTypes::None);
    EXPECT_TRUE(iconRenderer->gameObject()->activeSelf());
    EXPECT_FALSE(emotionRenderer->gameObject()->activeSelf());
    // The source holds a reference to the local sprite, so it must not stay set after this test.
    Game::SetEmotionIconSource(nullptr);
}

TEST_F(BubbleTest, TheDefaultEmotionIconsAreTheAtlasSprites) {
    auto sad = MakeSprite(4);
    Engine::Sprites::Register("icons/sad", sad);
    // No source is set here, so the icon is looked up among the registered sprites by name. This
    // relies on other tests having set the source back to null.
    EXPECT_EQ(Game::GetEmotionIcon(EmotionTypes::Sad), sad);
    EXPECT_EQ(Game::GetEmotionIcon(EmotionTypes::None), nullptr);
}

// A headless run has no icon atlas, so no emotion has a picture: nothing to warn about. In a window a
// missing icon is a content fault, named once.
TEST_F(BubbleTest, AMissingEmotionIconIsAWarningOnlyWhereIconsAreDrawn) {
    Game::SetEmotionIconSource([](EmotionTypes) { return Engine::SpritePtr(); });
    auto* bubble = Bubble();
    ASSERT_TRUE(bubble);
    struct Case {
        bool headless;
        std::size_t warnings;
    };
    // The order matters. The headless case comes first to show that it does not use up the one
    // warning; the first window case then logs it, and the second, with a fresh capture, stays
    // silent.
    for (const Case& c : {Case{true, 0}, Case{false, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.headless ? "headless" : "window");
        Engine::Application::SetHeadless(c.headless);
        Engine::LogCapture log;
        bubble->Show(&target->transform(), 1.f, icon, EmotionTypes::Sad, nullptr, nullptr);
        EXPECT_EQ(log.Count("WorldBubbleWithEmotion: no icon for emotion Sad", Engine::LogLevel::Warning),
                  c.warnings);
        EXPECT_EQ(log.Count("no icon", Engine::LogLevel::Warning), c.warnings) << "once is enough";
    }
    Engine::Application::SetHeadless(true);
    Game::SetEmotionIconSource(nullptr);
}

TEST_F(BubbleTest, PoolCopiesOwnTheirRenderersAndMaterials) {
    auto* bubble = Bubble();
    ASSERT_TRUE(bubble);
    // Shown before it is copied, so the original already has a target and a private material that
    // the copy must not share.
    bubble->Show(&target->transform(), 5.f, icon, nullptr, nullptr);
    auto* copyObject = Engine::GameObject::Instantiate(bubble->gameObject(), nullptr);
    auto* copy = copyObject->GetComponent<Game::WorldBubbleWithEmotion>();
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->iconSpriteRenderer);
    EXPECT_EQ(copy->iconSpriteRenderer->gameObject()->parent(), copyObject);
    EXPECT_EQ(copy->Target(), nullptr) << "a copy follows nothing until it is shown";
    auto other = MakeSprite(2);
    copy->Show(&target->transform(), 5.f, other, nullptr, nullptr);
    EXPECT_EQ(copy->iconSpriteRenderer->material().GetTexture("_BaseMap"), other->texture());
    // The original keeps its icon after the copy was shown with another, which would fail if both
    // drew with one material.
    EXPECT_EQ(bubble->iconSpriteRenderer->material().GetTexture("_BaseMap"), icon->texture());
}

TEST_F(BubbleTest, ProgressFillIsClampedAndReachesTheShadowMaterial) {
    auto* bubble = ProgressBubble();
    ASSERT_TRUE(bubble);
    auto* shadow = bubble->shadowSpriteRenderer.get();
    ASSERT_TRUE(shadow);
    struct Fill {
        float in, stored;
    };
    // The fill is held between 0 and 1: 1.3 becomes 1 and -0.2 becomes 0. NaN needs care of its
    // own, because every ordered comparison with it is false and a plain clamp would let it
    // through; it is stored as 0.
    for (const Fill& f : {Fill{1.3f, 1.f}, Fill{-0.2f, 0.f}, Fill{0.4f, 0.4f},
                          Fill{std::numeric_limits<float>::quiet_NaN(), 0.f}}) {
        SCOPED_TRACE(f.in);
        bubble->SetFillAmount(f.in);
        EXPECT_FLOAT_EQ(bubble->FillAmount(), f.stored);
        // The -1 lies outside the allowed range, so it cannot be mistaken for a stored fill.
        EXPECT_FLOAT_EQ(shadow->material().GetFloat("FillAmount", -1), f.stored);
    }

    // A fill left from earlier use must not show up again: Show sets it back to zero.
    bubble->SetFillAmount(0.7f);
    bubble->Show(&target->transform(), 1.f, icon, nullptr, nullptr);
    EXPECT_FLOAT_EQ(bubble->FillAmount(), 0.f);
    EXPECT_TRUE(shadow->gameObject()->activeSelf());
    EXPECT_EQ(bubble->iconSpriteRenderer->material().GetTexture("_BaseMap"), icon->texture());
    bubble->Show(&target->transform(), 1.f, icon, nullptr, nullptr, false);
    EXPECT_FALSE(shadow->gameObject()->activeSelf());
    EXPECT_TRUE(bubble->IsActive());

    // Shown without the icon it needs: logged, nothing breaks.
    bubble->Show(&target->transform(), 1.f, nullptr, nullptr, nullptr);
    // The renderer still has the texture of the Show before; a null icon does not clear it.
    EXPECT_EQ(bubble->iconSpriteRenderer->material().GetTexture("_BaseMap"), icon->texture());
}
