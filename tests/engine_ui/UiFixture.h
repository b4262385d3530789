/*
 * Common ground for the engine UI tests: a fixture that resets the engine's global state around
 * each test, builders for small UI hierarchies, and a component that logs pointer events. A test
 * builds its objects, pushes input, then calls `Frame()` to let the engine loop process both.
 * Derived fixtures that override `SetUp` call the base version first, since it clears the loop and
 * sets the screen size.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/UI.h"

namespace UiTest {
using namespace Engine;
using namespace Engine::UI;

class UiTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        // Loop, input, text measurer and screen are reached through static calls and shared by the
        // whole process, so a value left by one test would reach the next.
        Loop::ResetAll();
        Input::Reset();
        TextMeasurer::SetCurrent(nullptr);
        Screen::SetSize(1080, 1920);
        Screen::SetDpi(96);
    }
    void TearDown() override {
        Loop::ResetAll();
        Input::Reset();
    }

    static GameObject* MakeCanvas(const char* name = "Canvas", int sortingOrder = 0, float match = 0) {
        auto* go = GameObject::Create(name);
        go->AddComponent<RectTransform>();
        auto* canvas = go->AddComponent<Canvas>();
        canvas->sortingOrder = sortingOrder;
        auto* scaler = go->AddComponent<CanvasScaler>();
        scaler->matchWidthOrHeight = match;
        return go;
    }

    // With equal anchors `size` is the size of the rect; with stretched anchors it is added to the
    // anchored span. Anchors {0, 0} to {1, 1} with size {0, 0} fill the parent, while {0, 1} to
    // {1, 1} with {0, 1200} give the parent's width and a height of 1200.
    static RectTransform* MakeRect(const char* name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax,
                                   Vector2 pivot, Vector2 position, Vector2 size) {
        auto* go = GameObject::Create(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        return rt;
    }

    // A centred box of `size` at `centre` (canvas units from the parent's centre).
    static Image* MakeImage(const char* name, GameObject* parent, Vector2 centre, Vector2 size) {
        auto* rt = MakeRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, centre, size);
        return rt->gameObject()->AddComponent<Image>();
    }

    static GameObject* MakeEventSystem() {
        auto* go = GameObject::Create("EventSystem");
        go->AddComponent<EventSystem>();
        return go;
    }

    // At the default step, 30 calls make one second of engine time.
    static void Frame(double dt = 1.0 / 30.0) { Loop::Frame(dt); }
};

// Writes every pointer event it receives as "name:event#pointer".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IScrollHandler {
    ENGINE_COMPONENT(Recorder)
public:
    // Borrowed: the test owns the vector and keeps it alive while events can arrive. Recorders
    // sharing one vector show the order of events across objects; with null, events are dropped.
    std::vector<std::string>* log = nullptr;

    void OnPointerDown(PointerEventData& e) override { Write("down", e); }
    void OnPointerUp(PointerEventData& e) override { Write("up", e); }
    void OnPointerClick(PointerEventData& e) override { Write("click", e); }
    void OnBeginDrag(PointerEventData& e) override { Write("begin", e); }
    void OnDrag(PointerEventData& e) override { Write("drag", e); }
    void OnEndDrag(PointerEventData& e) override { Write("end", e); }
    void OnPointerEnter(PointerEventData& e) override { Write("enter", e); }
    void OnPointerExit(PointerEventData& e) override { Write("exit", e); }
    void OnScroll(PointerEventData& e) override { Write("scroll", e); }

private:
    // An object named "Box" pressed by pointer 0 adds "Box:down#0".
    void Write(const char* what, const PointerEventData& e) {
        if (log) log->push_back(gameObject()->name + ":" + what + "#" + std::to_string(e.pointerId));
    }
};

}  // namespace UiTest
