/*
 * Turns live scenes and prefab instances into JSON with SceneWriter and loads the result again, to
 * show that nothing the tests look at is lost on the way. Each test builds or loads objects,
 * writes them, reads the JSON back through SceneLoader or Resources, and compares fields and
 * references with what went in. What cannot be written, such as a reference to an outside object
 * or an unregistered component, must leave a warning in the log and be left out or nulled.
 */
#include <fstream>

#include "Fixture.h"
#include "engine/core/Scene.h"
#include "engine/resources/SceneWriter.h"

using namespace Engine;

namespace Tests {
namespace {

using SceneWriterTest = ResourcesTest;

TEST_F(SceneWriterTest, WrittenSceneLoadsBackTheSame) {
    ASSERT_TRUE(SceneLoader::LoadScene("Store"));
    const nlohmann::json first = SceneWriter::WriteScene(SceneManager::ActiveScene());

    LogCapture log;
    ASSERT_TRUE(SceneLoader::LoadSceneFromText("Copy", first.dump()));
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty()) << Dump(log);
    // Writing the reloaded scene must give the same JSON, which covers whatever the writer puts
    // out. The field checks below are still needed, because something the writer left out both
    // times would compare equal.
    EXPECT_EQ(SceneWriter::WriteScene(SceneManager::ActiveScene()), first);

    Scene& scene = SceneManager::ActiveScene();
    GameObject* cash = scene.Find("World/Cash desk");
    GameObject* crate = scene.Find("World/Crate A");
    ASSERT_TRUE(cash && crate);
    auto* p = scene.Find("World")->GetComponent<Probe>();
    EXPECT_EQ(p->kind, Kind::Big);
    EXPECT_EQ(p->list, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(p->nested.tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p->asset.path, "prefabs/Crate");
    EXPECT_EQ(p->other.get(), cash->GetComponent<Probe>());
    EXPECT_EQ(p->target, crate->Find("Lid"));
    EXPECT_EQ(p->point, &cash->transform());
    ASSERT_EQ(p->targets.size(), 3u);
    EXPECT_FALSE(p->targets[1]);
    EXPECT_EQ(p->targets[2].get(), scene.Find("Street"));
    EXPECT_FALSE(cash->GetComponent<Probe>()->enabled());
    EXPECT_FALSE(scene.Find("Street")->activeSelf());
    EXPECT_EQ(crate->GetComponent<Probe>()->target, crate->Find("Lid"));
    EXPECT_EQ(first["objects"][0]["components"][0]["fields"]["kind"], "Big");
    // Compared exactly, without a tolerance: the float must survive the trip through JSON text bit
    // for bit.
    EXPECT_EQ(first["objects"][0]["components"][0]["fields"]["tint"][3].get<float>(), 128.0f / 255.0f);
    EXPECT_EQ(first["objects"][0]["components"][0]["fields"]["speed"].dump(), "2.5");
}

TEST_F(SceneWriterTest, AmbiguousPathsGetIds) {
    // Two roots share a name and each has a Leaf, so the path "Same/Leaf" fits two objects.
    // "Odd/Name" holds the path separator and would read as a child called Name below Odd. None of
    // these can be referred to by path.
    GameObject* a = GameObject::Create("Same");
    GameObject::Create("Leaf", a);
    GameObject* b = GameObject::Create("Same");
    GameObject* leaf = GameObject::Create("Leaf", b);
    GameObject* odd = GameObject::Create("Odd/Name", b);
    auto* p = GameObject::Create("Holder")->AddComponent<Probe>();
    p->target = leaf;
    p->targets = {Ref<GameObject>(odd), Ref<GameObject>(a)};
    GameObject* outside = GameObject::Create("Outside");
    // This takes Outside away from the active scene, so it is not written. Three roots remain:
    // Same, Same and Holder.
    GameObject::DontDestroyOnLoad(outside);
    p->nested.owner = outside;

    LogCapture log;
    const nlohmann::json j = SceneWriter::WriteScene(SceneManager::ActiveScene());
    EXPECT_TRUE(
        log.Contains("a reference to 'Outside', which is not among the written objects, is written as null",
                     LogLevel::Warning));
    ASSERT_TRUE(SceneLoader::LoadSceneFromText("Again", j.dump()));
    Scene& scene = SceneManager::ActiveScene();
    auto roots = scene.GetRootGameObjects();
    ASSERT_EQ(roots.size(), 3u);
    auto* q = roots[2]->GetComponent<Probe>();
    ASSERT_NE(q, nullptr);
    // The Leaf under the second Same is the right one; a lookup by path could have picked the
    // first.
    EXPECT_EQ(q->target, roots[1]->GetChild(0));
    ASSERT_EQ(q->targets.size(), 2u);
    EXPECT_EQ(q->targets[0].get(), roots[1]->GetChild(1));
    EXPECT_EQ(q->targets[1].get(), roots[0]);
    EXPECT_FALSE(q->nested.owner);
}

class Unlisted : public Component {
    ENGINE_COMPONENT(Unlisted)
};

TEST_F(SceneWriterTest, PrefabWrittenFromAnInstanceInstantiatesAgain) {
    GameObject* crate = Resources::InstantiatePrefab("prefabs/Crate");
    ASSERT_NE(crate, nullptr);
    crate->AddComponent<Unlisted>();
    LogCapture log;
    const nlohmann::json j = SceneWriter::WritePrefab(*crate);
    EXPECT_TRUE(log.Contains("SceneWriter: object 'Crate': component type 'Unlisted' is not registered",
                             LogLevel::Warning));
    // The path is relative to the written prefab's root, with no "Crate/" in front, so it still
    // holds under a new name or parent.
    EXPECT_EQ(j["components"][0]["fields"]["target"], (nlohmann::json{{"path", "Lid"}}));

    Application::SetContentPath(temp_.string());
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before the next line reads it.
    std::ofstream(temp_ / "Written.json") << j.dump(2);
    GameObject* again = Resources::InstantiatePrefab("Written");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetComponent<Probe>()->target, again->Find("Lid"));
    EXPECT_EQ(again->GetComponent<Probe>()->point, &again->Find("Lid/Handle")->transform());
    EXPECT_FALSE(again->Find("Sticker")->activeSelf());
    EXPECT_EQ(again->transform().localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(again->GetComponent<Unlisted>(), nullptr);
}

}  // namespace
}  // namespace Tests
