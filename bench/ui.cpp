// UI model and tap physics costs per frame: layout with the draw list, hit tests, a tap through the event
// system, and ray casts against many colliders.
#include "engine/ui/UI.h"

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// Returns the rect rather than the object, since callers set anchors on it and reach the object
// through gameObject(). The size goes into sizeDelta, which is the full size only while the
// anchors coincide; between separated anchors it is added to the span.
RectTransform* Rect_(GameObject* parent, const char* name, Vector2 size) {
    auto* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    return rt;
}

// A screen like the game's upgrade window: a scroll list of `rows` rows, each a panel with an icon, two
// texts and a button.
void BuildList(int rows) {
    // Everything is rebuilt from an empty world, so a benchmark must fetch EventSystem::current()
    // after this call, not before.
    Loop::ResetAll();
    Screen::SetSize(1080, 1920);
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    // The store around it: the UI must not pay for the world's objects.
    for (int i = 0; i < 40; ++i) {
        // Together 40 groups and 2000 parts, none with a UI component.
        auto* group = GameObject::Create("Building");
        for (int k = 0; k < 50; ++k) GameObject::Create("Part", group);
    }
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    auto* view = Rect_(canvas, "View", {1000, 1600});
    view->gameObject()->AddComponent<Image>();
    view->gameObject()->AddComponent<RectMask2D>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    auto* content = Rect_(view->gameObject(), "Content", {0, 0});
    // Anchored along the whole top edge of the view with the pivot there too, so the list takes
    // the view's width and grows downwards as the fitter sets its height.
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    auto* group = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    // Rows keep their preferred 180. With 20 rows the content is 20 * 180 + 19 * 10 = 3790 high
    // against a view of 1600, so even the small case has rows outside the mask.
    group->childForceExpandHeight = false;
    content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    scroll->content = content;
    for (int i = 0; i < rows; ++i) {
        auto* row = Rect_(content->gameObject(), "Row", {0, 180});
        row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 180;
        row->gameObject()->AddComponent<Image>()->type = Image::Type::Sliced;
        auto* h = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
        // Padding of 20 above and below leaves 140 of the row's 180, the height given to the icon,
        // label and button.
        h->padding = {20, 20, 20, 20};
        h->spacing = 20;
        auto* icon = Rect_(row->gameObject(), "Icon", {140, 140});
        icon->gameObject()->AddComponent<Image>();
        icon->gameObject()->AddComponent<LayoutElement>()->preferredWidth = 140;
        auto* label = Rect_(row->gameObject(), "Label", {400, 140});
        auto* text = label->gameObject()->AddComponent<Text>();
        text->fontSize = 40;
        // The row number makes each string different, while the level repeats after 30 rows.
        text->text = "Department " + std::to_string(i) + " <color=#FFD700>level " + std::to_string(i % 30) +
                     "</color>";
        auto* buy = Rect_(row->gameObject(), "Buy", {200, 140});
        buy->gameObject()->AddComponent<Image>();
        buy->gameObject()->AddComponent<Button>();
        buy->gameObject()->AddComponent<LayoutElement>()->preferredWidth = 200;
        Rect_(buy->gameObject(), "Price", {200, 140})->gameObject()->AddComponent<Text>()->text = "1.5K";
    }
    // Settles the layout before timing starts; the hit test and tap loops make no layout call of
    // their own.
    Canvas::ForceUpdateCanvases();
}

void BM_LayoutAndDrawList(benchmark::State& state) {
    BuildList(int(state.range(0)));
    size_t items = 0;
    for (auto _ : state) {
        // Nothing changes in the tree between iterations, so this is the cost of a screen at rest.
        // The item count is the same each time and the last one is reported.
        auto list = BuildDrawList();
        items = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["items"] = double(items);
    Loop::ResetAll();
}
BENCHMARK(BM_LayoutAndDrawList)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& state) {
    BuildList(int(state.range(0)));
    EventSystem* es = EventSystem::current();
    float x = 0;
    for (auto _ : state) {
        // Moves the point across the screen in steps of 7, from 40 up to 1041 of the 1080 width,
        // then starts again, so the tests do not all land on one element.
        x = x > 1000 ? 0 : x + 7;
        benchmark::DoNotOptimize(es->RaycastTop({40 + x, 1000}));
    }
    Loop::ResetAll();
}
BENCHMARK(BM_HitTest)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_TapThroughEventSystem(benchmark::State& state) {
    BuildList(int(state.range(0)));
    EventSystem* es = EventSystem::current();
    // Built once, outside the timed loop. Press and release share a point and go in together, so
    // no press is left open between iterations.
    const std::vector<InputEvent> tap{InputEvent::MouseDown({900, 1650}), InputEvent::MouseUp({900, 1650})};
    for (auto _ : state) es->Process(tap);
    Loop::ResetAll();
}
BENCHMARK(BM_TapThroughEventSystem)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_PhysicsRaycast(benchmark::State& state) {
    Loop::ResetAll();
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* go = GameObject::Create("Box");
        // A grid 32 wide with a spacing of 3: box 33 stands at x 3, z 3. A thousand boxes reach 93
        // along both axes.
        go->transform().SetPosition({float(i % 32) * 3, 0, float(i / 32) * 3});
        // Turns the colliders by varied angles below 90 degrees, for example 6 * 17 % 90 = 12, so
        // that most boxes are not aligned with the axes.
        go->transform().SetEulerAngles({0, float(i * 17 % 90), 0});
        if (i % 2)
            go->AddComponent<BoxCollider>();
        else
            go->AddComponent<SphereCollider>();
    }
    float x = 0;
    for (auto _ : state) {
        x = x > 90 ? 0 : x + 0.37f;
        RaycastHit hit;
        // The ray falls 20 while moving 8 forward, so it crosses height 0 at z 3, the second row
        // of the grid. That row exists even with 100 colliders, and x sweeps along it.
        benchmark::DoNotOptimize(Physics::Raycast(Vector3(x, 20, -5), Vector3(0, -1, 0.4f), hit));
    }
    Loop::ResetAll();
}
BENCHMARK(BM_PhysicsRaycast)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
