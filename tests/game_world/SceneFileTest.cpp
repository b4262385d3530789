/*
 * Loads a scene from JSON text and checks two things: that type names, field values and references
 * become the right components, and that a scene change leaves the object pool working. Both tests
 * load the same text; the second loads it twice under different names, so that the first scene is
 * replaced by the next.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/resources/SceneLoader.h"
#include "game/world/ActiveVisualObject.h"
#include "game/world/Background.h"
#include "game/world/ObjectsController.h"

namespace {

using SceneFileTest = WorldTest::WorldFixture;

// A "ref" names the "id" of another object in the same text, here the children of the object that
// holds the fields. Body starts inactive, so finding it also shows that Find reaches inactive
// objects.
constexpr const char* kScene = R"({"objects": [
  {"name": "World", "components": [{"type": "WorldController", "fields": {"saveInterval": 2.5}}],
   "children": [
     {"name": "Info", "components": [{"type": "WorldObjectInfo", "fields": {
        "CustomerRespawn": {"ref": "respawn"}, "CustomerExit": {"ref": "exit"}, "SalonEnter": {"ref": "enter"}}}],
      "children": [
        {"id": "respawn", "name": "Respawn", "transform": {"position": [0, 0, -8]}},
        {"id": "exit", "name": "Exit", "transform": {"position": [6, 0, -8]}},
        {"id": "enter", "name": "Enter", "transform": {"position": [0, 0, 2], "rotation": [0, 180, 0]}}]}]},
  {"name": "Backdrop", "components": [{"type": "SpriteRenderer"}, {"type": "Background", "fields": {"scale": 1.5}}]},
  {"name": "Body", "active": false, "components": [{"type": "ActiveVisualObject"}]}
]})";

}  // namespace

TEST_F(SceneFileTest, WorldScenesNameTheWorldComponents) {
    Engine::LogCapture log;
    ASSERT_TRUE(Engine::SceneLoader::LoadSceneFromText("Town", kScene));
    // front() is evaluated only when the check fails, and then the list has an entry, so the
    // message can't read from an empty list.
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Warning).empty()) << log.Texts(Engine::LogLevel::Warning).front();

    Engine::Scene& scene = Engine::SceneManager::ActiveScene();
    auto* world = scene.Find("World")->GetComponent<Game::WorldController>();
    ASSERT_TRUE(world);
    EXPECT_FLOAT_EQ(world->SaveInterval(), 2.5f);
    auto* info = scene.Find("World/Info")->GetComponent<Game::WorldObjectInfo>();
    ASSERT_TRUE(info);
    ASSERT_TRUE(info->SalonEnter && info->CustomerExit && info->CustomerRespawn);
    // The positions tell the references apart: z = 2 belongs to "enter" and x = 6 to "exit", so
    // swapped links would fail.
    EXPECT_FLOAT_EQ(info->SalonEnter->position().z, 2.f);
    EXPECT_FLOAT_EQ(info->CustomerExit->position().x, 6.f);
    EXPECT_FLOAT_EQ(scene.Find("Backdrop")->GetComponent<Game::Background>()->Scale(), 1.5f);
    EXPECT_TRUE(scene.Find("Body")->GetComponent<Game::ActiveVisualObject>());
}

TEST_F(SceneFileTest, LoadingTheNextSceneKeepsThePoolAndFreesItsCopies) {
    auto* pool = Game::ObjectsController::Instance();
    ASSERT_TRUE(pool);
    ASSERT_TRUE(Engine::SceneLoader::LoadSceneFromText("Town", kScene));
    auto* body = Engine::SceneManager::ActiveScene().Find("Body")->GetComponent<Game::ActiveVisualObject>();
    // The original body must outlive Town, because it is the key for CopiesOf and Get after the
    // next load.
    Engine::GameObject::DontDestroyOnLoad(body->gameObject());
    auto* copy = pool->Get(body);
    copy->Show(Engine::SceneManager::ActiveScene().Find("World"));  // a body on a customer of this scene
    // The first copy is in use on World, so this is a second one. It is switched on but not shown
    // on a scene object, which leaves it with the pool when Town goes.
    auto* free = pool->Get(body);
    free->SetIsActive(true);

    // Loading City destroys Town's World and the copy shown on it, so `copy` must not be used from
    // here on.
    ASSERT_TRUE(Engine::SceneLoader::LoadSceneFromText("City", kScene));
    EXPECT_EQ(Game::ObjectsController::Instance(), pool);
    const auto* copies = pool->CopiesOf(body->gameObject());
    ASSERT_TRUE(copies);
    // Two copies were handed out and one is left. It has been switched off although it was active
    // before the load, and the next Get hands out that same copy instead of making another.
    ASSERT_EQ(copies->size(), 1u);
    EXPECT_FALSE(free->IsActive());
    EXPECT_EQ(pool->Get(body), free);
}
