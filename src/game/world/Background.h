#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/resources/FieldReader.h"

namespace Engine {
class Sprite;
class SpriteRenderer;
}  // namespace Engine

namespace Game {

// A sprite backdrop that fills the main camera's view.
class Background : public Engine::Component {
    ENGINE_COMPONENT(Background)
public:
    // A sprite by name (Engine::Sprites), taken on creation when set.
    std::string spriteName;

    void Serialize(Engine::FieldReader& f) { f("scale", scale)("sprite", spriteName); }

    void Awake() override;

    std::shared_ptr<Engine::Sprite> Sprite() const;
    // Stores the sprite and fits it to the camera again.
    void SetSprite(std::shared_ptr<Engine::Sprite> sprite);
    float Scale() const { return scale; }
    // Local scale s × cameraScale, and the backdrop moved to depth 3 − s.
    void SetScale(float s);
    float CameraScale() const { return cameraScale; }
    Engine::Color color() const;
    void SetColor(const Engine::Color& color);

private:
    void Fit();
    Engine::SpriteRenderer* spriteRenderer = nullptr;
    float scale = 1;
    float cameraScale = 1;
};

}  // namespace Game
