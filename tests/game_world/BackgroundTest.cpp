/*
 * Checks how a background sprite is scaled to cover an orthographic camera's view, and that it
 * stays unscaled when there is nothing to fit. The expected scale depends on the camera's size,
 * the global screen size and the sprite's pixels, so the test sets all three before it assigns the
 * sprite.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "game/world/Background.h"

namespace {

class BackgroundTest : public WorldTest::WorldFixture {
protected:
    // The screen size is global and outlives the test's objects, so it is put back to 540 by 960
    // for the tests that follow.
    void TearDown() override {
        Engine::Screen::SetSize(540, 960);
        WorldFixture::TearDown();
    }
    // The renderer is added together with the background because a background without one does not
    // keep a sprite, as the last test shows.
    Game::Background* Make() {
        auto* go = Engine::GameObject::Create("Backdrop");
        go->AddComponent<Engine::SpriteRenderer>();
        return go->AddComponent<Game::Background>();
    }
    // At 100 pixels per unit a sprite of 100 by 200 measures 1 by 2 units. It has no texture,
    // since the fit needs just the rectangle.
    static std::shared_ptr<Engine::Sprite> Sprite(float w, float h) {
        return std::make_shared<Engine::Sprite>(nullptr, Engine::Rect(0, 0, w, h), glm::vec2(0.5f, 0.5f),
                                                100.f);
    }
};

}  // namespace

TEST_F(BackgroundTest, TheSpriteFillsTheCameraView) {
    auto* camera = Engine::GameObject::Create("Camera")->AddComponent<Engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 5;
    struct Case {
        int screenW, screenH;
        float spriteW, spriteH;
        float cameraScale;
    };
    const Case cases[] = {
        // 5 × 100 px/unit × 2 / 200 px = 5; the screen (0.5625) is wider than the sprite (0.5): × 1.125.
        {540, 960, 100, 200, 5.625f},
        // A screen narrower than the sprite keeps the height fit.
        {540, 960, 400, 200, 5.f},
    };
    // In the second case the sprite's aspect is 400 / 200 = 2, above the screen's 0.5625, so the
    // height fit of 5 already covers the width and no extra factor applies.
    for (const Case& c : cases) {
        Engine::Screen::SetSize(c.screenW, c.screenH);
        auto* background = Make();
        background->SetSprite(Sprite(c.spriteW, c.spriteH));
        EXPECT_FLOAT_EQ(background->CameraScale(), c.cameraScale);
        EXPECT_FLOAT_EQ(background->transform().localScale().x, c.cameraScale);

        // The caller's scale multiplies the camera's: 2 × 5.625 = 11.25 in the first case, while
        // CameraScale itself is kept apart.
        background->SetScale(2);
        EXPECT_FLOAT_EQ(background->transform().localScale().y, 2 * c.cameraScale);
        EXPECT_FLOAT_EQ(background->transform().localPosition().z, 1.f);
    }
}

TEST_F(BackgroundTest, NothingHappensWithoutCameraOrSprite) {
    auto* background = Make();
    background->SetSprite(Sprite(100, 200));  // no camera
    EXPECT_FLOAT_EQ(background->CameraScale(), 1.f);
    EXPECT_FLOAT_EQ(background->transform().localScale().x, 1.f);
    auto* bare = Engine::GameObject::Create("Bare")->AddComponent<Game::Background>();
    bare->SetSprite(Sprite(100, 200));  // no renderer
    EXPECT_FALSE(bare->Sprite());
    bare->SetColor(Engine::Color(1, 0, 0, 1));
    // The call on the bare object above just has to return without a renderer; this one must reach
    // the stored colour.
    background->SetColor(Engine::Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(background->color().g, 0.f);
}
