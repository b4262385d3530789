/*
 * Scales a sprite to cover the main camera's view. Awake caches the renderer, so SetSprite does
 * nothing before it; afterwards SetSprite stores the sprite and runs Fit, which works out
 * cameraScale. Camera and screen are not watched: a change in either counts from the next
 * SetSprite.
 */
#include "game/world/Background.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprites.h"
#include "engine/render/Texture.h"

namespace Game {

void Background::Awake() {
    spriteRenderer = GetComponent<Engine::SpriteRenderer>();
    if (!spriteName.empty()) {
        if (auto sprite = Engine::Sprites::Find(spriteName)) SetSprite(sprite);
    }
}

std::shared_ptr<Engine::Sprite> Background::Sprite() const {
    return spriteRenderer ? spriteRenderer->sprite : nullptr;
}

void Background::SetSprite(std::shared_ptr<Engine::Sprite> sprite) {
    if (!spriteRenderer) return;
    spriteRenderer->sprite = std::move(sprite);
    Fit();
}

void Background::Fit() {
    const auto& sprite = spriteRenderer ? spriteRenderer->sprite : nullptr;
    Engine::Camera* camera = Engine::Camera::main();
    if (!sprite || !camera) return;
    const glm::vec2 size = sprite->size();
    if (size.x <= 0 || size.y <= 0) return;
    // Matches the heights: orthographic size 5 shows 10 units, so a sprite 1000 high at 100 pixels
    // per unit gets 1.
    cameraScale = camera->orthographicSize * sprite->pixelsPerUnit() * 2.f / size.y;
    const float screenAspect =
        static_cast<float>(Engine::Screen::width()) / static_cast<float>(Engine::Screen::height());
    const float spriteAspect = size.x / size.y;
    // A wider screen needs more: aspect 2 against 1.5 scales by a further 1.33, and the height
    // then overflows.
    if (screenAspect > spriteAspect) cameraScale *= screenAspect / spriteAspect;
    transform().SetLocalScale(Engine::Vector3(1, 1, 1) * (scale * cameraScale));
}

void Background::SetScale(float s) {
    scale = s;
    transform().SetLocalScale(Engine::Vector3(1, 1, 1) * (s * cameraScale));
    transform().SetLocalPosition(Engine::Vector3(0, 0, 3.f - s));
}

Engine::Color Background::color() const {
    return spriteRenderer ? spriteRenderer->color : Engine::Colors::White();
}

void Background::SetColor(const Engine::Color& color) {
    if (spriteRenderer) spriteRenderer->color = color;
}

}  // namespace Game
