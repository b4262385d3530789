#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/render/Sprites.h"
#include "engine/resources/SceneLoader.h"

using namespace Engine;

// Scene authors place render components in files; equal descriptions share meshes and materials so the
// renderer batches them.
TEST(RenderSceneFile, ComponentsReadTheirFieldsAndShareMeshesAndMaterials) {
    Loop::ResetAll();
    RegisterRenderComponents();
    Sprites::InstallBuiltins();
    LogCapture log;
    const char* text = R"({
      "objects": [
        { "name": "Main Camera", "transform": { "position": [0, 10, -10], "rotation": [45, 0, 0] },
          "components": [ { "type": "Camera", "fields": { "fieldOfView": 40, "orthographic": true,
                            "orthographicSize": 7, "backgroundColor": "#336699", "viewport": [0, 0, 1, 0.5] } } ] },
        { "name": "Sun", "components": [ { "type": "Light", "fields": { "intensity": 0.7, "shadows": "None" } } ] },
        { "name": "A", "components": [ { "type": "MeshRenderer", "fields": {
            "primitive": { "type": "RoundedBox", "size": [2, 1, 1], "radius": 0.2 },
            "color": "#FF0000", "castShadows": false,
            "material": { "shader": "Lit", "color": [1, 1, 1] } } } ] },
        { "name": "B", "components": [ { "type": "MeshRenderer", "fields": {
            "primitive": { "type": "RoundedBox", "size": [2, 1, 1], "radius": 0.2 },
            "material": { "shader": "Lit", "color": [1, 1, 1] } } } ] },
        { "name": "C", "components": [ { "type": "MeshRenderer", "fields": {
            "primitive": { "type": "Cylinder", "size": [1, 3, 1] } } } ] },
        { "name": "Coin", "components": [ { "type": "SpriteRenderer", "fields": {
            "sprite": "ui/circle", "billboard": true, "size": [1.5, 1.5] } } ] },
        { "name": "Label", "components": [ { "type": "TextMesh", "fields": {
            "text": "Касса", "characterSize": 0.4, "anchor": "LowerCenter", "alignment": "Right" } } ] }
      ]
    })";
    ASSERT_TRUE(SceneLoader::LoadSceneFromText("render", text));
    Loop::Frame(1.0 / 30);
    Scene& scene = SceneManager::ActiveScene();

    auto* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 7);
    EXPECT_EQ(cam->rect, Rect(0, 0, 1, 0.5f));
    EXPECT_NEAR(cam->backgroundColor.b, 0x99 / 255.f, 1e-4f);
    ASSERT_NE(Light::main(), nullptr);
    EXPECT_EQ(Light::main()->shadows, Light::Shadows::None);

    auto* a = scene.Find("A")->GetComponent<MeshRenderer>();
    auto* b = scene.Find("B")->GetComponent<MeshRenderer>();
    auto* c = scene.Find("C")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(a->mesh && b->mesh && c->mesh);
    EXPECT_EQ(a->mesh, b->mesh);
    EXPECT_EQ(a->sharedMaterial, b->sharedMaterial);
    EXPECT_EQ(a->batchKey(), b->batchKey()) << "one instanced draw";
    EXPECT_FALSE(a->castShadows);
    EXPECT_EQ(a->color, Color(1, 0, 0, 1));
    EXPECT_NEAR(a->mesh->boundsMax().x, 1.f, 1e-4f);
    EXPECT_NEAR(c->mesh->boundsMax().y, 1.5f, 1e-4f);
    EXPECT_TRUE(c->sharedMaterial) << "a default material";

    auto* sprite = scene.Find("Coin")->GetComponent<SpriteRenderer>();
    EXPECT_EQ(sprite->sprite, Sprites::Find("ui/circle"));
    EXPECT_EQ(sprite->worldSize(), Vector2(1.5f, 1.5f));
    auto* label = scene.Find("Label")->GetComponent<TextMesh>();
    EXPECT_EQ(label->text, "Касса");
    EXPECT_EQ(label->anchor, TextMesh::Anchor::LowerCenter);
    EXPECT_EQ(label->alignment, TextMesh::Alignment::Right);
    EXPECT_EQ(log.Count("", LogLevel::Warning), 0u) << "every field is known";
    Loop::ResetAll();
}
