#include "engine/showroom/Showroom.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprites.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace Engine::Showroom {

namespace {

// The palette of the toy world.
const Color Grass = Colors::Hex(0x8CCB5E);
const Color Path = Colors::Hex(0xE9DDC4);
const Color Floor = Colors::Hex(0xE6D9C3);
const Color Wall = Colors::Hex(0xFFF6E8);
const Color Roof = Colors::Hex(0xFF7A59);
const Color Shelf = Colors::Hex(0x5DA9E9);
const Color Desk = Colors::Hex(0xE63946);
const Color Trunk = Colors::Hex(0x9C6B43);
const Color Leaves = Colors::Hex(0x4CAF50);
const Color Gold = Colors::Hex(0xFFC93C);
const Color Panel = Colors::Hex(0x24304F);

MaterialPtr LitMaterial(const std::string& name) {
    return Material::Create(Material::Shader::Lit, Colors::White(), name);
}

MeshRenderer* Solid(const std::string& name, GameObject* parent, const MeshPtr& mesh, const MaterialPtr& mat,
                    Vector3 pos, Vector3 euler = {0, 0, 0}, Vector3 scale = {1, 1, 1},
                    Color tint = {1, 1, 1, 1}) {
    auto* go = GameObject::Create(name, parent);
    go->transform().SetLocalPosition(pos);
    go->transform().SetLocalEulerAngles(euler);
    go->transform().SetLocalScale(scale);
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->mesh = mesh;
    mr->sharedMaterial = mat;
    mr->color = tint;
    return mr;
}

// Bobs and turns the crowd a little every frame, as walking people would.
class CrowdMotion : public Component {
    ENGINE_COMPONENT(CrowdMotion)
public:
    std::vector<Transform*> people;
    std::vector<Vector3> home;
    std::vector<float> phase;
    void Update() override {
        float t = float(Time::time());
        for (size_t i = 0; i < people.size(); ++i) {
            float p = phase[i] + t * 3.f;
            people[i]->SetLocalPosition(
                home[i] + Vector3(std::sin(p * 0.3f) * 0.15f, std::abs(std::sin(p)) * 0.12f, 0));
        }
    }
};

// Spins the floating coins.
class Spinner : public Component {
    ENGINE_COMPONENT(Spinner)
public:
    float speed = 90;
    void Update() override { transform().Rotate({0, speed * float(Time::deltaTime()), 0}); }
};

GameObject* UiNode(const std::string& name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax,
                   Vector2 pivot, Vector2 pos, Vector2 size) {
    auto* go = GameObject::Create(name, parent);
    auto* rt = UI::EnsureRectTransform(go);
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
}

UI::Image* AddImage(GameObject* go, const std::string& sprite, Color color,
                    UI::Image::Type type = UI::Image::Type::Simple) {
    auto* img = go->AddComponent<UI::Image>();
    img->sprite = sprite;
    img->color = color;
    img->type = type;
    return img;
}

UI::Text* AddText(GameObject* go, const std::string& text, float size, Color color,
                  UI::TextAnchor align = UI::TextAnchor::MiddleLeft, bool bold = false) {
    auto* t = go->AddComponent<UI::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->alignment = align;
    t->fontStyle = bold ? UI::Text::FontStyle::Bold : UI::Text::FontStyle::Normal;
    return t;
}

// Full-stretch child.
GameObject* Stretch(const std::string& name, GameObject* parent, Vector4 inset = {0, 0, 0, 0}) {
    auto* go = UiNode(name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* rt = go->GetComponent<UI::RectTransform>();
    rt->SetOffsetMin({inset.x, inset.y});
    rt->SetOffsetMax({-inset.z, -inset.w});
    return go;
}

UI::Button* AddButton(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size,
                      Color color, const std::string& icon, const std::string& label) {
    auto* shadow = UiNode(name + " Shadow", parent, anchor, anchor, {0.5f, 0.5f}, pos + Vector2(0, -10),
                          size + Vector2(24, 24));
    AddImage(shadow, "ui/shadow", {1, 1, 1, 1}, UI::Image::Type::Sliced)->raycastTarget = false;
    auto* go = UiNode(name, parent, anchor, anchor, {0.5f, 0.5f}, pos, size);
    AddImage(go, "ui/glossy", color, UI::Image::Type::Sliced);
    auto* button = go->AddComponent<UI::Button>();
    if (!icon.empty()) {
        auto* ic = UiNode("Icon", go, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {24, 4}, {size.y - 40, size.y - 40});
        AddImage(ic, icon, {1, 1, 1, 1})->raycastTarget = false;
    }
    auto* txt = Stretch("Label", go, {icon.empty() ? 16.f : size.y - 4, 8, 16, 8});
    AddText(txt, label, 46, {1, 1, 1, 1},
            icon.empty() ? UI::TextAnchor::MiddleCenter : UI::TextAnchor::MiddleLeft, true);
    return button;
}

void BuildWorld(Scene& out, int crowdCount) {
    auto* world = GameObject::Create("World");

    auto litGround = LitMaterial("Ground");
    auto lit = LitMaterial("Toy");
    auto grass = Mesh::Plane(240, 240, Grass);
    auto box = Mesh::Box({1, 1, 1});
    auto rounded = Mesh::RoundedBox({1, 1, 1}, 0.12f, 3);
    auto cylinder = Mesh::Cylinder(0.5f, 1, 18);
    auto cone = Mesh::Cone(0.5f, 1, 14);
    auto capsule = Mesh::Capsule(0.5f, 2, 10);
    auto sphere = Mesh::Sphere(0.5f, 14);

    Solid("Grass", world, grass, litGround, {0, 0, 0})->castShadows = false;
    Solid("Road", world, box, lit, {0, 0.01f, -7}, {0, 0, 0}, {60, 0.02f, 4}, Colors::Hex(0x6B7280))
        ->castShadows = false;
    for (int i = -7; i <= 7; ++i)
        Solid("Road Line", world, box, lit, {float(i) * 4.f, 0.03f, -7}, {0, 0, 0}, {1.6f, 0.02f, 0.2f},
              {1, 1, 1, 1})
            ->castShadows = false;
    Solid("Path", world, box, lit, {0, 0.02f, -3.2f}, {0, 0, 0}, {3, 0.04f, 3.6f}, Path)->castShadows = false;

    // The store: floor, back and side walls, roof band, shelves with goods, a cash desk.
    auto* store = GameObject::Create("Store", world);
    store->transform().SetLocalPosition({0, 0, 3});
    Solid("Floor", store, rounded, lit, {0, 0.1f, 0}, {0, 0, 0}, {12, 0.2f, 8}, Floor);
    Solid("Back Wall", store, rounded, lit, {0, 1.6f, 3.8f}, {0, 0, 0}, {12, 3, 0.4f}, Wall);
    Solid("Left Wall", store, rounded, lit, {-5.8f, 1.6f, 0}, {0, 0, 0}, {0.4f, 3, 8}, Wall);
    Solid("Right Wall", store, rounded, lit, {5.8f, 1.6f, 0}, {0, 0, 0}, {0.4f, 3, 8}, Wall);
    Solid("Roof Band", store, rounded, lit, {0, 3.5f, 3.8f}, {0, 0, 0}, {12.4f, 1.1f, 0.6f}, Roof);
    const Color goods[] = {Colors::Hex(0xFFD166), Colors::Hex(0x06D6A0), Colors::Hex(0xEF476F),
                           Colors::Hex(0x118AB2), Colors::Hex(0xF78C6B)};
    for (int s = 0; s < 3; ++s) {
        float x = -3.6f + float(s) * 3.6f;
        Solid("Shelf", store, rounded, lit, {x, 0.9f, 2.2f}, {0, 0, 0}, {2.6f, 1.6f, 0.8f}, Shelf);
        for (int k = 0; k < 4; ++k)
            Solid("Goods", store, box, lit, {x - 0.9f + float(k) * 0.6f, 1.9f, 2.1f}, {0, float(k) * 20.f, 0},
                  {0.4f, 0.4f, 0.4f}, goods[(s + k) % 5]);
    }
    out.boxColor = Desk;
    out.redBox =
        Solid("Cash Desk", store, box, lit, {2.8f, 0.75f, -1.2f}, {0, 0, 0}, {2.4f, 1.1f, 1.2f}, Desk);
    Solid("Till", store, rounded, lit, {3.4f, 1.55f, -1.2f}, {0, 0, 0}, {0.6f, 0.5f, 0.5f},
          Colors::Hex(0x2B2D42));
    Solid("Basket", store, cylinder, lit, {-3.2f, 0.55f, -1.5f}, {0, 0, 0}, {0.9f, 0.7f, 0.9f},
          Colors::Hex(0xFFB703));
    Solid("Ball", store, sphere, lit, {-1.6f, 0.6f, -1.8f}, {0, 0, 0}, {0.8f, 0.8f, 0.8f},
          Colors::Hex(0x8338EC));

    // Trees around.
    const Vector3 trees[] = {{-9, 0, 1},    {9, 0, 2},   {-10, 0, 7},
                             {10.5f, 0, 8}, {-8, 0, -3}, {8.5f, 0, -2.5f}};
    for (auto& p : trees) {
        Solid("Trunk", world, cylinder, lit, p + Vector3(0, 0.6f, 0), {0, 0, 0}, {0.4f, 1.2f, 0.4f}, Trunk);
        Solid("Crown", world, cone, lit, p + Vector3(0, 2.1f, 0), {0, 0, 0}, {2.0f, 2.4f, 2.0f}, Leaves);
    }
    // Cars on the road: rounded bodies, cabin, wheels.
    const Color carColors[] = {Colors::Hex(0x3A86FF), Colors::Hex(0xFFBE0B), Colors::Hex(0xFB5607)};
    for (int c = 0; c < 3; ++c) {
        auto* car = GameObject::Create("Car", world);
        car->transform().SetLocalPosition({-7.f + float(c) * 7.f, 0, -7.f + (c % 2 ? 0.9f : -0.9f)});
        Solid("Body", car, rounded, lit, {0, 0.55f, 0}, {0, 0, 0}, {2.2f, 0.6f, 1.1f}, carColors[c]);
        Solid("Cabin", car, rounded, lit, {-0.15f, 1.05f, 0}, {0, 0, 0}, {1.2f, 0.5f, 1.0f},
              Colors::Hex(0xDDEEFF));
        for (int w = 0; w < 4; ++w)
            Solid("Wheel", car, cylinder, lit, {w < 2 ? -0.7f : 0.7f, 0.28f, w % 2 ? 0.55f : -0.55f},
                  {90, 0, 0}, {0.5f, 0.2f, 0.5f}, Colors::Hex(0x222222));
    }
    // Customers near the store: capsule bodies, sphere heads, blob shadows.
    auto blob = Sprites::Find("fx/blob");
    const Color shirts[] = {Colors::Hex(0xF72585), Colors::Hex(0x4CC9F0), Colors::Hex(0x7209B7),
                            Colors::Hex(0xFF9F1C)};
    for (int i = 0; i < 4; ++i) {
        auto* person = GameObject::Create("Customer", world);
        person->transform().SetLocalPosition({-2.5f + float(i) * 1.5f, 0, -0.2f - float(i % 2) * 1.2f});
        Solid("Body", person, capsule, lit, {0, 0.6f, 0}, {0, 0, 0}, {0.55f, 0.55f, 0.55f}, shirts[i]);
        Solid("Head", person, sphere, lit, {0, 1.35f, 0}, {0, 0, 0}, {0.5f, 0.5f, 0.5f},
              Colors::Hex(0xFFD7B5));
        auto* sh = GameObject::Create("Blob", person);
        sh->transform().SetLocalPosition({0, 0.03f, 0});
        sh->transform().SetLocalEulerAngles({90, 0, 0});
        auto* sr = sh->AddComponent<SpriteRenderer>();
        sr->sprite = blob;
        sr->size = {1.1f, 1.1f};
        sr->color = {1, 1, 1, 0.5f};
        sr->sortingOrder = -1;
    }

    // The crowd: one mesh, one material, thousands of instances with their own colours.
    auto crowdMat = LitMaterial("Crowd");
    auto crowdMesh = Mesh::Capsule(0.22f, 0.8f, 8);
    crowdMesh->lod = Mesh::Capsule(0.22f, 0.8f, 4);
    crowdMesh->lodDistance = 22;
    // Blob shadows for the crowd: a soft dark disc under everyone, one more instanced batch.
    auto blobMesh = std::make_shared<Mesh>();
    {
        const int n = 8;
        blobMesh->vertices.push_back({0, 0, 0});
        blobMesh->colors.push_back({0, 0, 0, 0.42f});
        for (int k = 0; k < n; ++k) {
            float a = float(k) / float(n) * 6.2831853f;
            blobMesh->vertices.push_back({std::cos(a) * 0.42f, 0, std::sin(a) * 0.42f});
            blobMesh->colors.push_back({0, 0, 0, 0});
        }
        for (int k = 0; k < n; ++k)
            blobMesh->indices.insert(blobMesh->indices.end(),
                                     {0u, 1u + std::uint32_t(k), 1u + std::uint32_t((k + 1) % n)});
        blobMesh->normals.assign(blobMesh->vertices.size(), Vector3(0, 1, 0));
        blobMesh->name = "Blob";
        blobMesh->Finish();
    }
    auto blobMat = Material::Create(Material::Shader::Unlit, Colors::White(), "Blob");
    blobMat->transparent = true;
    auto* crowd = GameObject::Create("Crowd", world);
    auto* motion = crowd->AddComponent<CrowdMotion>();
    int cols = 50;
    for (int i = 0; i < crowdCount; ++i) {
        int cx = i % cols, cz = i / cols;
        Vector3 p{-17.5f + float(cx) * 0.7f + (cz % 2 ? 0.35f : 0.f), 0.4f, 9.f + float(cz) * 0.8f};
        static const Color palette[] = {Colors::Hex(0xF72585), Colors::Hex(0x4CC9F0), Colors::Hex(0xFFBE0B),
                                        Colors::Hex(0x8AC926), Colors::Hex(0xFF924C), Colors::Hex(0x6A4C93),
                                        Colors::Hex(0xFFFFFF), Colors::Hex(0x1982C4)};
        Color c = palette[(i * 7 + i / 3) % 8];
        auto* mr = Solid("Shopper", crowd, crowdMesh, crowdMat, p, {0, 0, 0}, {1, 1, 1}, c);
        mr->castShadows = false;
        Solid("Blob", mr->gameObject(), blobMesh, blobMat, {0, -0.38f, 0})->castShadows = false;
        out.crowd.push_back(mr);
        motion->people.push_back(&mr->gameObject()->transform());
        motion->home.push_back(p);
        motion->phase.push_back(float(i) * 0.37f);
    }

    // Floating coin billboards, a progress bubble with a radial fill, and 3D texts.
    auto coin = Sprites::Find("icons/coin");
    for (int i = 0; i < 3; ++i) {
        auto* go = GameObject::Create("Coin", world);
        go->transform().SetLocalPosition({-3.6f + float(i) * 3.6f, 5.0f, 5.2f});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = coin;
        sr->billboard = true;
        sr->size = {1.1f, 1.1f};
    }
    auto* bubble = GameObject::Create("Bubble", world);
    bubble->transform().SetLocalPosition({2.8f, 3.0f, 1.8f});
    {
        auto* bg = GameObject::Create("Background", bubble);
        auto* sr = bg->AddComponent<SpriteRenderer>();
        sr->sprite = Sprites::Find("ui/circle");
        sr->billboard = true;
        sr->size = {1.5f, 1.5f};
        sr->color = {1, 1, 1, 0.95f};
        auto* fill = GameObject::Create("Progress", bubble);
        auto* fr = fill->AddComponent<SpriteRenderer>();
        fr->sprite = Sprites::Find("ui/ring");
        fr->billboard = true;
        fr->size = {1.5f, 1.5f};
        fr->sortingOrder = 1;
        fr->sharedMaterial = Material::Create(Material::Shader::Sprite, Colors::Hex(0x2EC4B6), "Progress");
        fr->material().SetFloat("FillAmount", 0.7f);
        auto* icon = GameObject::Create("Icon", bubble);
        auto* ir = icon->AddComponent<SpriteRenderer>();
        ir->billboard = true;
        ir->size = {0.9f, 0.9f};
        ir->sortingOrder = 2;
        ir->sharedMaterial = Material::Create(Material::Shader::Sprite, Colors::White(), "Icon");
        if (auto apple = Sprites::Find("icons/apple")) ir->material().SetTexture("_BaseMap", *apple);
    }
    auto text3d = [&](const std::string& s, Vector3 p, float size, Color c, bool billboard) {
        auto* go = GameObject::Create("Text", world);
        go->transform().SetLocalPosition(p);
        auto* tm = go->AddComponent<TextMesh>();
        tm->text = s;
        tm->characterSize = size;
        tm->color = c;
        tm->bold = true;
        tm->billboard = billboard;
        return tm;
    };
    text3d("SUPERMARKET", {0, 3.5f, 6.45f}, 0.95f, {1, 1, 1, 1}, false);
    text3d("<color=#FFC93C>+125</color> coins", {-3.2f, 2.4f, 1.0f}, 0.45f, {1, 1, 1, 1}, true);
    text3d("Касса", {2.8f, 2.0f, 1.4f}, 0.4f, Colors::Hex(0xFFFFFF), true);
}

void BuildUi(Scene& out) {
    auto* canvasGo = GameObject::Create("Canvas");
    UI::EnsureRectTransform(canvasGo);
    out.canvas = canvasGo->AddComponent<UI::Canvas>();
    auto* scaler = canvasGo->AddComponent<UI::CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    // Portrait follows the width, landscape the height, so the HUD keeps its proportions.
    scaler->matchWidthOrHeight = Screen::width() > Screen::height() ? 1.f : 0.f;
    auto* es = GameObject::Create("EventSystem");
    es->AddComponent<UI::EventSystem>();

    // Top bar: coins, gems, level progress.
    out.panelColor = Panel;
    auto* bar = UiNode("Top Bar", canvasGo, {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {-60, 200});
    auto* barShadow = UiNode("Top Bar Shadow", canvasGo, {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {-20, 240});
    barShadow->SetSiblingIndex(bar->GetSiblingIndex());
    AddImage(barShadow, "ui/shadow", {1, 1, 1, 1}, UI::Image::Type::Sliced);
    out.hudPanel = AddImage(bar, "ui/rounded", Panel, UI::Image::Type::Sliced);

    auto* coinPill = UiNode("Coins", bar, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {30, 0}, {440, 130});
    AddImage(coinPill, "ui/pill", Colors::Hex(0x111827, false) * Color(1, 1, 1, 0.6f),
             UI::Image::Type::Sliced);
    auto* coinIcon = UiNode("Icon", coinPill, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {6, 0}, {118, 118});
    out.coinIcon = AddImage(coinIcon, "icons/coin", {1, 1, 1, 1});
    auto* coinText = UiNode("Amount", coinPill, {0, 0}, {1, 1}, {0, 0.5f}, {140, 0}, {-150, 0});
    coinText->GetComponent<UI::RectTransform>()->SetOffsetMin({140, 0});
    coinText->GetComponent<UI::RectTransform>()->SetOffsetMax({-10, 0});
    out.coinsText = AddText(coinText, "12.5K", 64, {1, 1, 1, 1}, UI::TextAnchor::MiddleLeft, true);

    auto* gemPill = UiNode("Gems", bar, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 0}, {300, 130});
    AddImage(gemPill, "ui/pill", Colors::Hex(0x111827) * Color(1, 1, 1, 0.6f), UI::Image::Type::Sliced);
    AddImage(UiNode("Icon", gemPill, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {104, 104}), "icons/gem",
             {1, 1, 1, 1});
    auto* gemText = Stretch("Amount", gemPill, {124, 0, 10, 0});
    AddText(gemText, "<color=#7FDBFF>250</color>", 60, {1, 1, 1, 1}, UI::TextAnchor::MiddleLeft, true);

    // Level: a radial timer and a horizontal progress bar.
    auto* level = UiNode("Level", bar, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-30, 0}, {130, 130});
    AddImage(level, "ui/circle", Colors::Hex(0x111827) * Color(1, 1, 1, 0.6f));
    auto* ring = UiNode("Ring", level, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* ringImg = AddImage(ring, "ui/ring", Colors::Hex(0x2EC4B6), UI::Image::Type::Filled);
    ringImg->fillMethod = UI::Image::FillMethod::Radial360;
    ringImg->fillOrigin = 2;
    ringImg->fillAmount = 0.72f;
    AddText(Stretch("Number", level), "7", 60, {1, 1, 1, 1}, UI::TextAnchor::MiddleCenter, true);

    auto* track = UiNode("Progress", canvasGo, {0, 1}, {1, 1}, {0.5f, 1}, {0, -250}, {-220, 44});
    AddImage(track, "ui/pill", Colors::Hex(0x000000) * Color(1, 1, 1, 0.35f), UI::Image::Type::Sliced);
    auto* fill = Stretch("Fill", track, {6, 6, 6, 6});
    out.progressFill = AddImage(fill, "ui/white", Gold, UI::Image::Type::Filled);
    out.progressFill->fillMethod = UI::Image::FillMethod::Horizontal;
    out.progressFill->fillAmount = 0.65f;
    AddText(Stretch("Label", track), "Level 7 · Уровень 7", 30, {1, 1, 1, 1}, UI::TextAnchor::MiddleCenter,
            true);

    // Bottom sheet: a scroll list of products and two buttons.
    auto* sheet = UiNode("Sheet", canvasGo, {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {-60, 760});
    AddImage(sheet, "ui/rounded", Colors::Hex(0xFFFFFF) * Color(1, 1, 1, 0.94f), UI::Image::Type::Sliced);
    auto* group = sheet->AddComponent<UI::CanvasGroup>();
    group->alpha = 0.97f;
    auto* title = UiNode("Title", sheet, {0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {-80, 90});
    AddText(title, "Departments  <color=#9CA3AF>· Отделы</color>", 54, Colors::Hex(0x1F2937),
            UI::TextAnchor::MiddleLeft, true);

    auto* scroll = UiNode("Scroll", sheet, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    scroll->GetComponent<UI::RectTransform>()->SetOffsetMin({30, 200});
    scroll->GetComponent<UI::RectTransform>()->SetOffsetMax({-30, -120});
    AddImage(scroll, "ui/rounded_small", Colors::Hex(0xEEF2F7), UI::Image::Type::Sliced);
    scroll->AddComponent<UI::RectMask2D>();
    auto* sr = scroll->AddComponent<UI::ScrollRect>();
    sr->horizontal = false;
    auto* content = UiNode("Content", scroll, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    auto* vlg = content->AddComponent<UI::VerticalLayoutGroup>();
    vlg->padding = {16, 16, 16, 16};
    vlg->spacing = 14;
    vlg->childForceExpandHeight = false;
    auto* fitter = content->AddComponent<UI::ContentSizeFitter>();
    fitter->verticalFit = UI::ContentSizeFitter::FitMode::PreferredSize;
    sr->content = content->GetComponent<UI::RectTransform>();
    sr->viewport = scroll->GetComponent<UI::RectTransform>();

    struct Row {
        const char* icon;
        const char* en;
        const char* ru;
        const char* price;
        float progress;
    };
    const Row rows[] = {
        {"icons/apple", "Fruit", "Фрукты", "1.2K", 0.8f},
        {"icons/bread", "Bakery", "Выпечка", "3.4K", 0.55f},
        {"icons/milk", "Dairy", "Молочное", "8.9K", 0.35f},
        {"icons/fish", "Seafood", "Морепродукты", "21K", 0.2f},
        {"icons/cake", "Sweets", "Сладости", "56K", 0.1f},
        {"icons/teddy", "Toys", "Игрушки", "140K", 0.05f},
    };
    for (const auto& r : rows) {
        auto* row = UiNode(r.en, content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 130});
        AddImage(row, "ui/rounded_small", {1, 1, 1, 1}, UI::Image::Type::Sliced);
        auto* le = row->AddComponent<UI::LayoutElement>();
        le->preferredHeight = 130;
        AddImage(UiNode("Icon", row, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {14, 0}, {104, 104}), r.icon,
                 {1, 1, 1, 1});
        auto* name = UiNode("Name", row, {0, 0.5f}, {1, 1}, {0, 0.5f}, {0, 0}, {0, 0});
        name->GetComponent<UI::RectTransform>()->SetOffsetMin({136, 0});
        name->GetComponent<UI::RectTransform>()->SetOffsetMax({-260, -8});
        AddText(name, std::string(r.en) + " <color=#6B7280>" + r.ru + "</color>", 40, Colors::Hex(0x111827),
                UI::TextAnchor::MiddleLeft, true);
        auto* bar2 = UiNode("Bar", row, {0, 0}, {1, 0}, {0, 0}, {136, 22}, {-420, 22});
        AddImage(bar2, "ui/pill", Colors::Hex(0xE5E7EB), UI::Image::Type::Sliced);
        auto* f2 = AddImage(Stretch("Fill", bar2), "ui/pill", Colors::Hex(0x34D399), UI::Image::Type::Filled);
        f2->fillMethod = UI::Image::FillMethod::Horizontal;
        f2->fillAmount = r.progress;
        auto* buy = UiNode("Buy", row, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-14, 0}, {230, 96});
        AddImage(buy, "ui/glossy", Colors::Hex(0x22C55E), UI::Image::Type::Sliced);
        buy->AddComponent<UI::Button>();
        AddImage(UiNode("Coin", buy, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {64, 64}), "icons/coin",
                 {1, 1, 1, 1});
        AddText(Stretch("Price", buy, {80, 0, 10, 0}), r.price, 42, {1, 1, 1, 1},
                UI::TextAnchor::MiddleCenter, true);
    }

    AddButton(sheet, "Upgrade", {0.27f, 0}, {0, 100}, {440, 140}, Colors::Hex(0xFF8A00), "icons/up",
              "Upgrade");
    AddButton(sheet, "Shop", {0.73f, 0}, {0, 100}, {440, 140}, Colors::Hex(0x3A86FF), "icons/cart",
              "Магазин");

    // A side button with a wrapped hint text.
    auto* hint = UiNode("Hint", canvasGo, {1, 1}, {1, 1}, {1, 1}, {-30, -310}, {440, 190});
    AddImage(hint, "ui/rounded", Colors::Hex(0x000000) * Color(1, 1, 1, 0.45f), UI::Image::Type::Sliced);
    auto* ht = AddText(Stretch("Text", hint, {24, 16, 24, 16}),
                       "Tap a shelf to upgrade it. <color=#FFC93C>Нажмите на полку!</color>", 34,
                       {1, 1, 1, 1}, UI::TextAnchor::MiddleLeft);
    ht->horizontalOverflow = UI::Text::HorizontalWrapMode::Wrap;
    AddImage(UiNode("Gift", canvasGo, {0, 1}, {0, 1}, {0, 1}, {30, -310}, {150, 150}), "ui/circle",
             Colors::Hex(0xFFFFFF) * Color(1, 1, 1, 0.9f));
    AddImage(UiNode("Gift Icon", canvasGo, {0, 1}, {0, 1}, {0, 1}, {45, -325}, {120, 120}), "icons/gift",
             {1, 1, 1, 1});
}

}  // namespace

Scene Build(int crowdCount) {
    Scene out;
    Sprites::InstallBuiltins();
    RenderSettings::ambientSkyColor = Colors::Hex(0xCFE8FF);
    RenderSettings::ambientGroundColor = Colors::Hex(0x9A8F7E);
    RenderSettings::ambientIntensity = 0.52f;
    RenderSettings::fog = true;
    RenderSettings::fogColor = Colors::Hex(0xA7DBF5);
    RenderSettings::fogStart = 30;
    RenderSettings::fogEnd = 90;
    RenderSettings::shadowDistance = 46;

    auto* camGo = GameObject::Create("Main Camera");
    camGo->transform().SetPosition({0, 15, -13.5f});
    camGo->transform().LookAt({0, 0, 3.2f});
    out.camera = camGo->AddComponent<Camera>();
    out.camera->fieldOfView = 48;
    out.camera->nearClipPlane = 0.5f;
    out.camera->farClipPlane = 200;
    out.camera->backgroundColor = Colors::Hex(0xA7DBF5);

    auto* lightGo = GameObject::Create("Sun");
    lightGo->transform().SetEulerAngles({45, -62, 0});
    out.light = lightGo->AddComponent<Light>();
    out.light->intensity = 0.68f;
    out.light->shadowStrength = 0.6f;

    BuildWorld(out, crowdCount);
    BuildUi(out);
    return out;
}

}  // namespace Engine::Showroom
