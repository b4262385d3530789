/*
 * Exercises the object pool, which clones templates on demand and hands a clone out again once it
 * is inactive. Being in use is nothing more than being active: showing a copy takes it, hiding it
 * or clearing the pool frees it. Templates and free copies live among the objects kept across
 * scenes, so the tests also check where copies are parented and what survives a scene change.
 * Templates are made inactive, which makes fresh copies start out free.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Fixtures.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/world/ActiveVisualObject.h"
#include "game/world/ObjectsController.h"
#include "game/world/ToolsTemplates.h"

using Game::ActiveVisualObject;
using Game::ObjectsController;

namespace {

// A particle effect of the fixture: remembers the time limit it was shown with.
class FixtureEffect : public Engine::Component, public Game::IEffect {
    ENGINE_COMPONENT(FixtureEffect)
public:
    // Stays -1 until Show runs, so a limit that was really passed can be told from none.
    float shownWith = -1;
    // Looks at the object's own flag and not at its parents', so the effect counts as running even
    // below an inactive parent.
    bool IsActive() const override { return gameObject()->activeSelf(); }
    void SetIsActive(bool v) override { gameObject()->SetActive(v); }
    void Show(float hideTimer) override {
        gameObject()->SetActive(true);
        shownWith = hideTimer;
    }
};

class ObjectPoolTest : public WorldTest::WorldFixture {
protected:
    // The pool is fetched after the base set-up, which resets the loop and registers the
    // components; asking earlier could leave a pointer to an instance the reset removes.
    void SetUp() override {
        WorldFixture::SetUp();
        pool = ObjectsController::Instance();
        ASSERT_TRUE(pool);
    }
    // A template kept across scene loads, as the pool's own templates are.
    template <class... C>
    Engine::GameObject* Template(const std::string& name) {
        // The fold below adds the components from left to right, so list RectTransform before the
        // components that build on it.
        auto* go = Engine::GameObject::Create(name);
        (go->AddComponent<C>(), ...);
        // Copies inherit this state. An active template would give copies that count as in use
        // from the start.
        go->SetActive(false);
        // Without this the template would go down with the active scene, and the scene change test
        // could not ask for its copies afterwards.
        Engine::GameObject::DontDestroyOnLoad(go);
        return go;
    }
    ObjectsController* pool = nullptr;
};

}  // namespace

TEST_F(ObjectPoolTest, TheShippedPoolIsKeptAcrossScenesWithItsCanvas) {
    // The pool lives in the persistent scene, and its canvas is its child, so both outlast a
    // change of the world scene.
    EXPECT_EQ(pool->gameObject()->scene(), &Engine::SceneManager::PersistentScene());
    ASSERT_TRUE(pool->canvas);
    EXPECT_EQ(pool->canvas->gameObject()->parent(), pool->gameObject());
    EXPECT_EQ(ObjectsController::Instance(), pool);
}

TEST_F(ObjectPoolTest, FreeCopiesAreHandedOutAgainAndCopiesInUseNever) {
    auto* templ = Template<ActiveVisualObject>("Body")->GetComponent<ActiveVisualObject>();
    // The cast gives the null a component type, which selects the overload taking a template
    // rather than the one taking a path.
    EXPECT_EQ(pool->Get<ActiveVisualObject>(static_cast<ActiveVisualObject*>(nullptr)), nullptr);

    ActiveVisualObject* first = pool->Get(templ);
    ASSERT_TRUE(first);
    EXPECT_NE(first, templ);
    EXPECT_FALSE(first->IsActive()) << "a new copy keeps its template's state";
    EXPECT_EQ(first->gameObject()->scene(), &Engine::SceneManager::PersistentScene());
    // Get alone reserves nothing. A caller that needs two copies must activate the first before
    // asking for the second.
    EXPECT_EQ(pool->Get(templ), first) << "handed out but never shown: still free";

    auto* holder = Engine::GameObject::Create("Customer");
    // Show both activates the copy and hangs it under the holder, so the next Get has to make
    // another.
    first->Show(holder);
    EXPECT_TRUE(first->IsActive());
    EXPECT_EQ(first->gameObject()->parent(), holder);
    ActiveVisualObject* second = pool->Get(templ);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // Three calls so far gave two copies, because the repeated request for the free one was
    // answered from the pool.
    EXPECT_EQ(pool->CopiesOf(templ->gameObject())->size(), 2u);

    EXPECT_EQ(pool->TemplateOf(second), templ);
    // The lookup goes from copy to template; a template is not a copy of itself, so it yields
    // null, as a null argument does.
    EXPECT_EQ(pool->TemplateOf(templ), nullptr);
    EXPECT_EQ(pool->TemplateOf(static_cast<ActiveVisualObject*>(nullptr)), nullptr);

    first->Hide();
    // Hide detaches the copy. Left under the customer, it would be destroyed together with it.
    EXPECT_EQ(first->gameObject()->parent(), nullptr);
    EXPECT_EQ(first->gameObject()->scene(), &Engine::SceneManager::PersistentScene())
        << "a hidden pool copy stays out of the world scene";
    EXPECT_EQ(pool->Get(templ), first);
}

TEST_F(ObjectPoolTest, CopiesOfUiTemplatesGoUnderTheCanvas) {
    auto* widget = Template<Engine::UI::RectTransform, ActiveVisualObject>("Pop-up");
    // This template has a RectTransform too, but brings its own canvas, so its copies go to the
    // root instead of under the pool's canvas.
    auto* canvasRoot =
        Template<Engine::UI::RectTransform, Engine::UI::Canvas, Engine::UI::CanvasScaler, ActiveVisualObject>(
            "Overlay");
    auto* world = Template<ActiveVisualObject>("Bubble");

    EXPECT_EQ(pool->GetObject(widget)->parent(), pool->canvas->gameObject());
    EXPECT_EQ(pool->GetObject(canvasRoot)->parent(), nullptr);
    EXPECT_EQ(pool->GetObject(world)->parent(), nullptr);

    // Cleared, a UI copy rests under the canvas again; a world copy at the root of the kept objects.
    auto* popup = pool->GetObject(widget);
    auto* bubble = pool->GetObject(world);
    auto* holder = Engine::GameObject::Create("Holder");
    // The holder is itself a kept root object, so both copies stay alive below it and the checks
    // after Clear concern nothing but their new parents.
    holder->SetParent(nullptr);
    Engine::GameObject::DontDestroyOnLoad(holder);
    popup->SetParent(holder);
    bubble->SetParent(holder);
    pool->Clear();
    EXPECT_EQ(popup->parent(), pool->canvas->gameObject());
    EXPECT_EQ(bubble->parent(), nullptr);
    EXPECT_EQ(bubble->scene(), &Engine::SceneManager::PersistentScene());
}

TEST_F(ObjectPoolTest, ASceneChangeTakesEveryCopyOutOfUseAndDropsDestroyedOnes) {
    auto* templ = Template<ActiveVisualObject>("Body")->GetComponent<ActiveVisualObject>();
    ActiveVisualObject* inScene = pool->Get(templ);
    // Showing it under the customer moves the copy out of the persistent scene, so it shares the
    // fate of the world scene.
    inScene->Show(Engine::GameObject::Create("Customer"));  // under an object of the world scene
    ActiveVisualObject* inUse = pool->Get(templ);
    // Activated without a parent, this copy is in use yet stays in the persistent scene, which
    // makes it the one survivor.
    inUse->SetIsActive(true);
    ActiveVisualObject* gone = pool->Get(templ);
    gone->SetIsActive(true);
    ASSERT_EQ(pool->CopiesOf(templ->gameObject())->size(), 3u);
    // Destroyed at once rather than at a later step, so the pool already holds a dead entry when
    // the scene changes.
    Engine::GameObject::DestroyImmediate(gone->gameObject());

    Engine::SceneManager::ReplaceActiveScene(std::make_unique<Engine::Scene>("Next"));

    const auto* copies = pool->CopiesOf(templ->gameObject());
    ASSERT_TRUE(copies);
    // Of three copies, one went with its scene and one was destroyed directly, which leaves 3 - 2
    // = 1.
    ASSERT_EQ(copies->size(), 1u) << "copies destroyed with their scene or on their own are forgotten";
    EXPECT_EQ((*copies)[0].object.get(), inUse->gameObject());
    EXPECT_FALSE(inUse->IsActive());
    // The survivor was switched off by the change, so it is free and comes back in place of a new
    // clone.
    EXPECT_EQ(pool->Get(templ), inUse);
}

TEST_F(ObjectPoolTest, ShowingTheWorldFreesThePool) {
    auto* templ = Template<ActiveVisualObject>("Body")->GetComponent<ActiveVisualObject>();
    ActiveVisualObject* copy = pool->Get(templ);
    copy->SetIsActive(true);
    auto scene = WorldTest::WorldScene::Make({}, false);
    // The scene has no controllers and no buildings, so it is the world controller's own Show that
    // empties the pool.
    scene.controller->Show(Row(), &bonuses);
    EXPECT_FALSE(copy->IsActive());
    EXPECT_EQ(pool->Get(templ), copy);
}

TEST_F(ObjectPoolTest, EffectsRunUntilTheyEndAtTheirPosition) {
    // Without a template there is nothing to clone, and the call returns null.
    EXPECT_EQ(pool->ShowEffect(nullptr, Engine::Vector3(1, 2, 3)), nullptr);
    auto* templ = Template<FixtureEffect>("Sparks")->GetComponent<FixtureEffect>();
    Game::IEffect* shown = pool->ShowEffect(templ, Engine::Vector3(1, 2, 3));
    ASSERT_TRUE(shown);
    // The pool returns the interface; the cast back to the component gives access to the recorded
    // limit and the transform.
    auto* effect = dynamic_cast<FixtureEffect*>(shown);
    ASSERT_TRUE(effect);
    EXPECT_NE(effect, templ);
    // The largest float serves as no time limit: the effect is left to end by itself.
    EXPECT_EQ(effect->shownWith, std::numeric_limits<float>::max());
    EXPECT_TRUE(effect->IsActive());
    const Engine::Vector3 at = effect->transform().position();
    EXPECT_FLOAT_EQ(at.x, 1);
    EXPECT_FLOAT_EQ(at.y, 2);
    EXPECT_FLOAT_EQ(at.z, 3);
    // The first effect is still active, so a second request must get a different copy rather than
    // move the running one.
    EXPECT_NE(pool->ShowEffect(templ, Engine::Vector3(0, 0, 0)), shown) << "the running one is in use";
}

TEST_F(ObjectPoolTest, TemplatePrefabsLoadOnceAndMissingOnesAreReportedOnce) {
    Engine::LogCapture log;
    // An empty path means no template and returns null; the warning count below covers just the
    // named path.
    EXPECT_EQ(pool->TemplateObject(Engine::AssetPath()), nullptr);
    EXPECT_EQ(pool->Get<ActiveVisualObject>(Engine::AssetPath("Game/NoSuchTemplate")), nullptr);
    EXPECT_EQ(pool->Get<ActiveVisualObject>(Engine::AssetPath("Game/NoSuchTemplate")), nullptr);
    // Both requests return null, yet the warning and the load error appear once, so a failed load
    // is remembered and not tried again.
    EXPECT_EQ(log.Count("template 'Game/NoSuchTemplate' cannot be loaded", Engine::LogLevel::Warning), 1u);
    EXPECT_EQ(log.Count("cannot load 'Game/NoSuchTemplate.json'", Engine::LogLevel::Error), 1u)
        << "the file is looked for once";
    // The shipped catalogue reads; templates not made yet are empty paths.
    Game::ToolsTemplates::Unload();
    (void)Game::ToolsTemplates::Instance();
    EXPECT_TRUE(Game::ToolsTemplates::IsLoaded());
}
