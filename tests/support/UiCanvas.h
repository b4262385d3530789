#pragma once
// A UI drawn on a plain background, for the tests that read its pixels back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/gl/Renderer.h"
#include "engine/platform/Desktop.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"

namespace TestSupport {

// A camera that only clears to white, and a canvas over it (scaled to the window with `scaler`).
inline Engine::GameObject* CanvasOnWhite(bool scaler = false) {
    auto* cam = Engine::GameObject::Create("Camera")->AddComponent<Engine::Camera>();
    cam->clearFlags = Engine::Camera::ClearFlags::Color;
    cam->backgroundColor = Engine::Colors::White();
    auto* canvas = Engine::GameObject::Create("Canvas");
    canvas->AddComponent<Engine::UI::RectTransform>();
    canvas->AddComponent<Engine::UI::Canvas>();
    if (scaler) canvas->AddComponent<Engine::UI::CanvasScaler>();
    return canvas;
}

// The window's pixels after one more frame drawn at its full size, the bottom row first.
struct DrawnFrame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* at(int x, int y) const {
        return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    }
};
inline bool DrawOneFrame(DrawnFrame& frame) {
    frame.width = Engine::Desktop::drawableWidth();
    frame.height = Engine::Desktop::drawableHeight();
    Engine::Loop::Frame(1.0 / 60.0);
    Engine::Desktop::renderer()->Render(frame.width, frame.height);
    return Engine::Desktop::renderer()->ReadPixels(frame.width, frame.height, frame.rgba);
}

}  // namespace TestSupport
