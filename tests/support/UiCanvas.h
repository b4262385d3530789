#pragma once
// A UI drawn on a plain background, for the tests that read its pixels back.
#include "engine/core/GameObject.h"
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

}  // namespace TestSupport
