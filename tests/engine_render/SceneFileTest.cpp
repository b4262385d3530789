/*
 * Loads scenes from JSON text through SceneLoader, then reads the live components and the static
 * RenderSettings to check what the fields became. Both tests follow one order: reset the loop,
 * register the render components so that type names such as MeshRenderer resolve, start capturing
 * the log, load, and compare. Sharing is checked by comparing mesh and material pointers, not
 * contents. The render settings are static, so the second test saves those its scenes change and
 * puts them back at the end.
 */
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
    // Comes before the load because the Coin object names the sprite ui/circle, and the test later
    // expects the very sprite that Sprites::Find returns. The second test places no sprites and
    // skips this step.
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
    // The last byte pair of #336699 is blue: 0x99 is 153, and 153 / 255 gives 0.6.
    EXPECT_NEAR(cam->backgroundColor.b, 0x99 / 255.f, 1e-4f);
    ASSERT_NE(Light::main(), nullptr);
    EXPECT_EQ(Light::main()->shadows, Light::Shadows::None);

    auto* a = scene.Find("A")->GetComponent<MeshRenderer>();
    auto* b = scene.Find("B")->GetComponent<MeshRenderer>();
    auto* c = scene.Find("C")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(a->mesh && b->mesh && c->mesh);
    EXPECT_EQ(a->mesh, b->mesh);
    EXPECT_EQ(a->sharedMaterial, b->sharedMaterial);
    // A sets its own colour and turns shadow casting off while B leaves both out, yet the keys
    // must match. Neither setting may therefore split the batch.
    EXPECT_EQ(a->batchKey(), b->batchKey()) << "one instanced draw";
    EXPECT_FALSE(a->castShadows);
    EXPECT_EQ(a->color, Color(1, 0, 0, 1));
    // The shapes are centred on their origin, so the bounds reach half the size: 2 / 2 = 1 for the
    // box in x, and 3 / 2 = 1.5 for the cylinder in y.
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

// What a scene needs beyond shapes and colours: named materials kept apart from equal-looking ones, a soft
// shadow disc, a coarse copy by distance, and the scene's own light and fog.
TEST(RenderSceneFile, NamedMaterialsDiscsDistanceLodAndTheScenesLook) {
    Loop::ResetAll();
    RegisterRenderComponents();
    // fogEnd and ambientIntensity are left out of the scene and saved only to show that they stay
    // unchanged. The other four are overwritten by the load and restored from these copies.
    const float fogEnd = RenderSettings::fogEnd, ambient = RenderSettings::ambientIntensity;
    const float fogStart = RenderSettings::fogStart, shadowDistance = RenderSettings::shadowDistance;
    const bool fog = RenderSettings::fog;
    const Color sky = RenderSettings::ambientSkyColor;
    LogCapture log;
    const char* text = R"({
      "objects": [
        { "name": "Look", "components": [ { "type": "SceneRenderSettings", "fields": {
            "fog": false, "fogStart": 12, "shadowDistance": 33, "ambientSkyColor": "#102030" } } ] },
        { "name": "Ground", "components": [ { "type": "MeshRenderer", "fields": {
            "primitive": { "type": "Box" }, "material": { "name": "Ground", "shader": "Lit" } } } ] },
        { "name": "Wall", "components": [ { "type": "MeshRenderer", "fields": {
            "primitive": { "type": "Box" }, "material": { "name": "Toy", "shader": "Lit" } } } ] },
        { "name": "Shelf", "components": [ { "type": "MeshRenderer", "fields": {
            "primitive": { "type": "Box" }, "material": { "name": "Toy", "shader": "Lit" } } } ] },
        { "name": "Blob", "components": [ { "type": "MeshRenderer", "fields": {
            "primitive": { "type": "Disc", "size": [0.8, 1, 0.8], "segments": 8, "vertexColor": [0, 0, 0, 0.4] },
            "material": { "name": "Blob", "shader": "Unlit", "transparent": true } } } ] },
        { "name": "Near", "components": [ { "type": "MeshRenderer", "fields": {
            "primitive": { "type": "Capsule", "size": [0.44, 0.8, 0.44], "segments": 8 } } } ] },
        { "name": "Far", "components": [ { "type": "MeshRenderer", "fields": {
            "primitive": { "type": "Capsule", "size": [0.44, 0.8, 0.44], "segments": 8,
                           "lodSegments": 4, "lodDistance": 22 } } } ] }
      ]
    })";
    ASSERT_TRUE(SceneLoader::LoadSceneFromText("look", text));
    Scene& scene = SceneManager::ActiveScene();
    auto mr = [&](const char* name) { return scene.Find(name)->GetComponent<MeshRenderer>(); };

    // The name counts as part of the description: Wall and Shelf agree in name and shader and
    // share one material, while Ground differs from them in name alone.
    EXPECT_NE(mr("Ground")->sharedMaterial, mr("Wall")->sharedMaterial) << "equal looks, two names";
    EXPECT_EQ(mr("Wall")->sharedMaterial, mr("Shelf")->sharedMaterial);
    EXPECT_EQ(mr("Ground")->sharedMaterial->name, "Ground");

    const Mesh& disc = *mr("Blob")->mesh;
    // Eight segments give one centre vertex plus 8 on the rim, so 9, and 8 triangles of 3 indices,
    // so 24. Vertex 0 is the centre and keeps the alpha of 0.4 from the file; vertex 1 is on the
    // rim and fades to 0. The ASSERT guards the indexing into colors.
    ASSERT_EQ(disc.vertices.size(), 9u);
    EXPECT_EQ(disc.indices.size(), 24u);
    EXPECT_NEAR(disc.colors[0].a, 0.4f, 1e-4f) << "dark in the middle";
    EXPECT_EQ(disc.colors[1].a, 0.f) << "clear at the rim";
    EXPECT_NEAR(disc.boundsMax().x, 0.4f, 1e-4f);
    EXPECT_TRUE(mr("Blob")->sharedMaterial->transparent);

    const Mesh& near = *mr("Near")->mesh;
    const Mesh& far = *mr("Far")->mesh;
    // Near and Far describe the same capsule and differ only in the lod fields, so those fields
    // must take part in deciding which meshes are shared.
    EXPECT_NE(&near, &far) << "another coarse copy is another mesh";
    ASSERT_TRUE(near.lod && far.lod);
    // There are two ways of choosing the coarse copy, and each mesh here carries one: Near has a
    // positive lodError and distance 0, Far has distance 22 and lodError 0.
    EXPECT_GT(near.lodError, 0.f);
    EXPECT_EQ(near.lodDistance, 0.f) << "by screen error unless asked";
    EXPECT_EQ(far.lodDistance, 22.f);
    EXPECT_EQ(far.lodError, 0.f);
    EXPECT_LT(far.lod->vertices.size(), near.lod->vertices.size()) << "four segments, not the default";

    EXPECT_FALSE(RenderSettings::fog);
    EXPECT_EQ(RenderSettings::fogStart, 12.f);
    EXPECT_EQ(RenderSettings::shadowDistance, 33.f);
    EXPECT_NEAR(RenderSettings::ambientSkyColor.b, 0x30 / 255.f, 1e-4f);
    EXPECT_EQ(RenderSettings::fogEnd, fogEnd) << "a field left out keeps the look in force";
    EXPECT_EQ(RenderSettings::ambientIntensity, ambient);
    // Has to come before the next load: the same capture goes on recording, and that load adds a
    // warning on purpose.
    EXPECT_EQ(log.Count("", LogLevel::Warning), 0u) << "every field is known";

    // A misspelt field is a warning naming it, and the rest still applies.
    ASSERT_TRUE(SceneLoader::LoadSceneFromText("look-typo", R"({ "objects": [ { "name": "Look", "components": [
        { "type": "SceneRenderSettings", "fields": { "fogEnds": 5, "fogStart": 7 } } ] } ] })"));
    // The second scene replaces the 12 of the first with 7, although the unknown field fogEnds
    // stands before fogStart in the object.
    EXPECT_EQ(RenderSettings::fogStart, 7.f);
    EXPECT_EQ(log.Count("fogEnds", LogLevel::Warning), 1u);

    RenderSettings::fog = fog;
    RenderSettings::fogStart = fogStart;
    RenderSettings::shadowDistance = shadowDistance;
    RenderSettings::ambientSkyColor = sky;
    Loop::ResetAll();
}
