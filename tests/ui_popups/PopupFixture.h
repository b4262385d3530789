#pragma once
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/render/Screen.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "support/TempProfile.h"
#include "ui/popups/PopupsComponents.h"
#include "ui/widgets/WidgetsComponents.h"

namespace PopupTest {
using namespace Engine;
using namespace Engine::UI;

// A 1080x1920 screen with one scaled canvas (canvas units are screen pixels) and an event system.
class PopupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Loop::ResetAll();
        Input::Reset();
        Input::Install();
        TextMeasurer::SetCurrent(nullptr);
        Screen::SetSize(1080, 1920);
        Screen::SetDpi(96);
        Engine::UI::RegisterComponents();
        Default::RegisterPopupsComponents();
        Default::RegisterWidgetsComponents();
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        Canvas::ForceUpdateCanvases();
    }
    void TearDown() override {
        Tween::KillAll();
        Loop::ResetAll();
        Input::Reset();
    }

    // A centred box of `size` at `centre` (canvas units from the canvas centre).
    RectTransform* Box(const char* name, Vector2 centre, Vector2 size, GameObject* parent = nullptr) {
        auto* go = GameObject::Create(name, parent ? parent : canvas);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchoredPosition = centre;
        rt->sizeDelta = size;
        return rt;
    }
    static Vector2 Centre() { return {540, 960}; }
    static void Frame(double dt = 1.0 / 30.0) { Loop::Frame(dt); }
    static void Frames(int n, double dt = 1.0 / 30.0) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }

    GameObject* canvas = nullptr;
};

// The same screen over a profile folder of its own with the shipped content.
class ProfileFixture : public PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        dir = TestSupport::MakeTempDir("ui");
        ASSERT_FALSE(dir.empty());
        TestSupport::OpenProfile(dir);
    }
    void TearDown() override {
        PopupFixture::TearDown();
        TestSupport::CloseProfile(dir);
    }
    std::string dir;
};

}  // namespace PopupTest
