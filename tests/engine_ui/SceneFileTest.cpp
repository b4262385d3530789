/*
 * Loads UI scenes from JSON text and checks the resulting component fields, references, layout and
 * draw list. A test first fills the component registry and starts capturing the log, then loads
 * the text and finds objects by path in the active scene. The first scene is well formed and must
 * load without a warning; the second has bad values, which must warn and leave the defaults in
 * place while the load still succeeds.
 */
#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/SceneLoader.h"

using namespace UiTest;

namespace {
class SceneFileTest : public UiTestBase {};

// References name an object's id, and the field's type decides which component is meant. Both
// point forward: ScrollRect names \"list\" and Button names \"label\" before those objects appear
// as children, so a reference can be resolved only once its target exists. A colour may carry
// alpha as a fourth byte.
constexpr const char* kScene = R"({
  "objects": [
    { "name": "Canvas", "components": [
        { "type": "RectTransform" },
        { "type": "Canvas", "fields": { "sortingOrder": 3 } },
        { "type": "CanvasScaler", "fields": { "referenceResolution": [1080, 1920], "matchWidthOrHeight": 1 } },
        { "type": "CanvasGroup", "fields": { "alpha": 0.5 } }
      ],
      "children": [
        { "id": "view", "name": "Scroll", "components": [
            { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1],
                                                   "offsetMin": [20, 20], "offsetMax": [-20, -20] } },
            { "type": "Image", "fields": { "sprite": "panel", "type": "Sliced", "color": "#FF000080" } },
            { "type": "RectMask2D" },
            { "type": "ScrollRect", "fields": { "content": { "ref": "list" }, "horizontal": false,
                                                "movementType": "Clamped" } }
          ],
          "children": [
            { "id": "list", "name": "List", "components": [
                { "type": "RectTransform", "fields": { "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                       "sizeDelta": [0, 0] } },
                { "type": "VerticalLayoutGroup", "fields": { "padding": { "left": 5, "top": 10 }, "spacing": 4,
                                                             "childForceExpandHeight": false,
                                                             "childAlignment": "UpperCenter" } },
                { "type": "ContentSizeFitter", "fields": { "verticalFit": "PreferredSize" } }
              ],
              "children": [
                { "id": "row", "name": "Row", "components": [
                    { "type": "RectTransform" },
                    { "type": "LayoutElement", "fields": { "preferredHeight": 120 } },
                    { "type": "Image", "fields": { "type": "Filled", "fillMethod": "Horizontal", "fillAmount": 0.25 } },
                    { "type": "Button", "fields": { "targetGraphic": { "ref": "label" },
                                                    "colors": { "pressedColor": "#00FF00" } } }
                  ],
                  "children": [
                    { "id": "label", "name": "Label", "components": [
                        { "type": "RectTransform" },
                        { "type": "Text", "fields": { "text": "<color=yellow>Buy</color> now", "fontSize": 40,
                                                      "alignment": "MiddleCenter" } }
                      ] }
                  ] }
              ] }
          ] }
      ] },
    { "name": "EventSystem", "components": [ { "type": "EventSystem", "fields": { "pixelDragThreshold": 25 } } ] },
    { "name": "Crate", "transform": { "position": [0, 0, 5] },
      "components": [ { "type": "BoxCollider", "fields": { "size": [2, 2, 2] } } ] }
  ]
})";
}  // namespace

TEST_F(SceneFileTest, UiScenesLoadFromFilesWithTheirFieldsAndReferences) {
    // The loader finds components by their type names, so the registry is emptied and filled
    // before loading; the log capture must also exist by then to see the warnings.
    ComponentRegistry::Clear();
    RegisterComponents();
    LogCapture log;
    ASSERT_TRUE(SceneLoader::LoadSceneFromText("ui", kScene));
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty()) << log.Texts(LogLevel::Warning).front();

    Scene& scene = SceneManager::ActiveScene();
    GameObject* canvas = scene.Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetComponent<Canvas>()->sortingOrder, 3);
    EXPECT_EQ(canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight, 1);
    auto* scroll = scene.Find("Canvas/Scroll")->GetComponent<ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    // The same kind of reference yields a RectTransform here and, for the button's target graphic
    // below, the Text on the label.
    EXPECT_EQ(scroll->content.get(), scene.Find("Canvas/Scroll/List")->GetComponent<RectTransform>());
    EXPECT_EQ(scroll->movementType, ScrollRect::MovementType::Clamped);
    EXPECT_FALSE(scroll->horizontal);
    auto* panel = scroll->GetComponent<Image>();
    EXPECT_EQ(panel->type, Image::Type::Sliced);
    // The last byte of the colour is 0x80, which is 128 of 255; the pressed colour has no such
    // byte and gets alpha 1.
    EXPECT_NEAR(panel->color.a, 128 / 255.f, 1e-3);
    auto* button = scene.Find("Canvas/Scroll/List/Row")->GetComponent<Button>();
    EXPECT_EQ(button->targetGraphic.get(), scene.Find("Canvas/Scroll/List/Row/Label")->GetComponent<Text>());
    EXPECT_EQ(button->colors.pressedColor, Color(0, 1, 0, 1));
    EXPECT_EQ(EventSystem::current()->pixelDragThreshold, 25);

    // The loaded tree lays out and draws: list sized by its rows, drawn at half alpha.
    Screen::SetSize(540, 960);
    auto items = BuildDrawList();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].graphic, panel);
    EXPECT_NEAR(items[0].color.a, 0.5f * 128 / 255.f, 1e-3);
    EXPECT_TRUE(items[1].clipped) << "the row is inside the mask";
    auto* list = scroll->content.get();
    EXPECT_NEAR(list->rect().height, 10 + 120, 1e-3);
    EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), 0.5f, 1e-5);
    EXPECT_NEAR(panel->rectTransform()->worldRect().x, 10, 1e-3) << "20 reference units at half scale";

    // The crate is centred at z 5 and is 2 deep, so the ray meets its near face at 4. This covers
    // a plain object with a transform in the same file.
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 4, 1e-4);
}

TEST_F(SceneFileTest, BadUiFieldsWarnAndKeepDefaults) {
    ComponentRegistry::Clear();
    RegisterComponents();
    LogCapture log;
    ASSERT_TRUE(SceneLoader::LoadSceneFromText("bad", R"({ "objects": [ { "name": "C", "components": [
        { "type": "RectTransform", "fields": { "pivot": "middle" } },
        { "type": "Image", "fields": { "type": "Wobbly", "fillAmount": "full" } } ] } ] })"));
    // Three values are bad: text for a vector, an unknown enum name and text for a number. Each
    // must bring at least one warning, and the bound leaves room for more.
    EXPECT_GE(log.Texts(LogLevel::Warning).size(), 3u);
    auto* go = SceneManager::ActiveScene().Find("C");
    EXPECT_EQ(go->GetComponent<RectTransform>()->pivot, Vector2(0.5f, 0.5f));
    EXPECT_EQ(go->GetComponent<Image>()->type, Image::Type::Simple);
    EXPECT_EQ(go->GetComponent<Image>()->fillAmount, 1);
}
