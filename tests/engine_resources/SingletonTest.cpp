/*
 * Covers objects that exist once per type, plus the row pool of GetChildOrClone. A singleton
 * component is looked for among the loaded objects, then made from the prefab at its type's asset
 * path, then from scratch, and is kept across scene loads unless it says it is destroyable. A
 * singleton asset reads its JSON on first use and falls back to defaults when that fails. As asset
 * singletons outlive a single test, those tests call Unload around their checks.
 */
#include "Fixture.h"
#include "engine/core/Scene.h"
#include "engine/resources/ChildPool.h"
#include "engine/resources/Singleton.h"

using namespace Engine;

namespace Game::UI {
// Empty on purpose: only its name and namespace matter, for deriving an asset path.
struct Hud {};
}  // namespace Game::UI

namespace Tests {

// Kept across scene loads (the default).
class Scratch : public SingletonBehaviour<Scratch> {
    ENGINE_COMPONENT(Scratch)
};

// Lives and dies with its scene.
class SceneHud : public SingletonBehaviour<SceneHud> {
    ENGINE_COMPONENT(SceneHud)
public:
    // True keeps the instance in its own scene, so it is destroyed along with it instead of moving
    // to the persistent one.
    bool Destroyable() const override { return true; }
};

// Has a prefab at content/Tests/FromPrefab.json.
class FromPrefab : public SingletonBehaviour<FromPrefab> {
    ENGINE_COMPONENT(FromPrefab)
public:
    static constexpr const char* FullName = "Tests::FromPrefab";
    int value = 0;
    void Serialize(FieldReader& f) { f("value", value); }
};

// Refuses to exist (its Awake takes its own object away).
class Refuser : public SingletonBehaviour<Refuser> {
    ENGINE_COMPONENT(Refuser)
public:
    // The object is already on its way out when creation finishes, so Instance() must give null
    // and log an error rather than hand it over.
    void Awake() override { GameObject::Destroy(gameObject()); }
};

class Late : public SingletonBehaviour<Late> {
    ENGINE_COMPONENT(Late)
};

struct CatalogItem {
    std::string Name;
    double Price = 0;
    void Serialize(FieldReader& f) { f("Name", Name)("Price", Price); }
};

struct Catalog : SingletonAsset<Catalog> {
    // Written with a dot here and with "::" in FromPrefab; both become a slash in the asset path.
    static constexpr const char* FullName = "Tests.Catalog";
    std::vector<CatalogItem> Items;
    Kind mode = Kind::Small;
    int loadedCalls = 0;
    // The JSON key is "Kind" although the member is called mode; the key is what the content has
    // to match.
    void Serialize(FieldReader& f) { f("Items", Items)("Kind", mode); }
    void OnLoaded() { ++loadedCalls; }
};

struct MissingCatalog : SingletonAsset<MissingCatalog> {
    int Size = 5;
    void Serialize(FieldReader& f) { f("Size", Size); }
};

// Reads itself with nlohmann's own getters, which throw on a wrong type.
struct StrictAsset : SingletonAsset<StrictAsset> {
    // Points at the same content as Catalog, where Items is a list. Reading it as an int therefore
    // throws before kind is assigned, and kind keeps its -1.
    static std::string AssetPath() { return "Tests/Catalog"; }
    int kind = -1;
    void Load(const nlohmann::json& j) { kind = j.at("Items").get<int>(); }
};

namespace {

class SingletonTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        // Types named in JSON have to be registered: SceneHud sits in a scene and FromPrefab in
        // its prefab. Scratch is first created from code, which works without it.
        ComponentRegistry::Register<SceneHud>();
        ComponentRegistry::Register<FromPrefab>();
    }
};

bool InPersistentScene(const Component* c) {
    return c && c->gameObject() && c->gameObject()->scene() == &SceneManager::PersistentScene();
}

TEST_F(SingletonTest, FromScratchWhenNothingElseHasOne) {
    std::vector<Scratch*> changes;
    Subscription sub(Scratch::InstanceChanged(), [&](Scratch* s) { changes.push_back(s); });
    LogCapture log;
    Scratch* s = Scratch::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(log.Count("Scratch instanced from scratch."), 1u);
    EXPECT_EQ(s->gameObject()->name, "Scratch");
    EXPECT_TRUE(InPersistentScene(s));
    // A single announcement for the new instance; taking it over into the persistent scene must
    // not raise another.
    EXPECT_EQ(changes, (std::vector<Scratch*>{s}));

    // Asked again: the same one, quietly.
    EXPECT_EQ(Scratch::Instance(), s);
    EXPECT_EQ(log.Count("instanced"), 1u);

    // It outlives a scene load; the active scene's objects do not.
    Ref<GameObject> other(GameObject::Create("Other"));
    ASSERT_TRUE(SceneLoader::LoadScene("Big"));
    EXPECT_FALSE(other);
    EXPECT_EQ(Scratch::Instance(), s);

    // Going away unregisters it; the next call makes a new one.
    GameObject::DestroyImmediate(s->gameObject());
    EXPECT_EQ(Scratch::ExistingInstance(), nullptr);
    // Destroying the instance is announced as a change to null, so listeners can let go of the old
    // pointer.
    EXPECT_EQ(changes.back(), nullptr);
    Scratch* again = Scratch::Instance();
    ASSERT_NE(again, nullptr);
    // The capture has been open since the start, so 2 means one creation for each of the two
    // instances.
    EXPECT_EQ(log.Count("Scratch instanced from scratch."), 2u);
}

TEST_F(SingletonTest, AssetPathsFollowTheFullName) {
    EXPECT_EQ(TypeAssetPath<Game::UI::Hud>(), "Game/UI/Hud");  // from the compiler's name
    EXPECT_EQ(TypeShortName<Game::UI::Hud>(), "Hud");
    EXPECT_EQ(TypeAssetPath<Catalog>(), "Tests/Catalog");  // FullName "Tests.Catalog"
    EXPECT_EQ(TypeShortName<Catalog>(), "Catalog");
    // A type's own AssetPath() decides the path; the name StrictAsset plays no part in it.
    EXPECT_EQ(TypeAssetPath<StrictAsset>(), "Tests/Catalog");  // AssetPath()
    EXPECT_EQ(TypeShortName<Scratch>(), "Scratch");            // ENGINE_COMPONENT name
}

TEST_F(SingletonTest, FromResourceAtTheTypesAssetPath) {
    EXPECT_EQ(TypeAssetPath<FromPrefab>(), "Tests/FromPrefab");
    LogCapture log;
    FromPrefab* p = FromPrefab::Instance();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(log.Count("FromPrefab instanced from resource."), 1u);
    EXPECT_EQ(log.Count("instanced from scratch"), 0u);
    EXPECT_EQ(p->value, 42);
    EXPECT_EQ(p->gameObject()->name, "FromPrefab");
    EXPECT_NE(p->gameObject()->Find("Inside"), nullptr);
    EXPECT_TRUE(InPersistentScene(p));
    ASSERT_TRUE(SceneLoader::LoadScene("Big"));
    EXPECT_EQ(FromPrefab::Instance(), p);
}

TEST_F(SingletonTest, FoundInTheLoadedScenesFirst) {
    // Asleep (inactive parent) and below another object: still found, detached and kept.
    GameObject* parent = GameObject::Create("Parent");
    parent->SetActive(false);
    GameObject* holder = GameObject::Create("Holder", parent);
    auto* existing = holder->AddComponent<FromPrefab>();
    LogCapture log;
    // The parent is inactive, so the component has not woken and could not have registered itself.
    // Instance() has to search the scene, inactive objects included.
    EXPECT_EQ(FromPrefab::Instance(), existing);
    EXPECT_EQ(log.Count("instanced"), 0u);
    // Detached so that keeping the singleton does not also keep its former parent, or tie it to
    // that parent's life.
    EXPECT_EQ(holder->parent(), nullptr);
    EXPECT_TRUE(InPersistentScene(existing));
    // Waking up later does not make it its own duplicate.
    holder->SetActive(true);
    EXPECT_FALSE(existing->isDuplicate());
    EXPECT_EQ(FromPrefab::Instance(), existing);
}

TEST_F(SingletonTest, DestroyableOneStaysInItsSceneAndDiesWithIt) {
    ASSERT_TRUE(SceneLoader::LoadScene("WithHud"));
    SceneHud* hud = SceneHud::ExistingInstance();
    ASSERT_NE(hud, nullptr);  // registered on Awake
    EXPECT_EQ(SceneHud::Instance(), hud);
    EXPECT_EQ(hud->gameObject()->parent(), SceneManager::ActiveScene().Find("Canvas"));
    EXPECT_FALSE(InPersistentScene(hud));
    ASSERT_TRUE(SceneLoader::LoadScene("Big"));
    EXPECT_EQ(SceneHud::ExistingInstance(), nullptr);
}

TEST_F(SingletonTest, LaterDuplicateDestroysItsOwnObject) {
    Scratch* first = Scratch::Instance();
    LogCapture log;
    GameObject* copy = GameObject::Create("Copy");
    Ref<GameObject> copyRef(copy);
    // Awake runs inside AddComponent, so the warning and the duplicate mark can be checked right
    // away. The object itself stays until the end of the frame.
    auto* dup = copy->AddComponent<Scratch>();
    EXPECT_EQ(log.Count("Scratch instance duplication.", LogLevel::Warning), 1u);
    EXPECT_TRUE(dup->isDuplicate());
    EXPECT_EQ(Scratch::Instance(), first);
    Frames(1);
    EXPECT_FALSE(copyRef);  // gone at the end of the frame
    EXPECT_EQ(Scratch::Instance(), first);

    // A scene that brings its own copy of a kept one: the scene's copy goes.
    ComponentRegistry::Register<Scratch>();
    ASSERT_TRUE(SceneLoader::LoadSceneFromText(
        "Dup", R"({"objects": [{"name": "S", "components": [{"type": "Scratch"}]}]})"));
    EXPECT_EQ(log.Count("Scratch instance duplication.", LogLevel::Warning), 2u);
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveScene().Find("S"), nullptr);
    EXPECT_EQ(Scratch::Instance(), first);
}

TEST_F(SingletonTest, NothingIsCreatedWhileQuittingOrWhenCreationFails) {
    LogCapture log;
    Application::RaiseQuit();
    EXPECT_EQ(Late::Instance(), nullptr);
    EXPECT_EQ(log.Count("instanced"), 0u);
    // Ends the quitting state. Without it, Instance() below would give null for that reason and
    // the failed creation would go untested.
    Application::ResetState();

    EXPECT_EQ(Refuser::Instance(), nullptr);
    EXPECT_EQ(log.Count("Refuser cannot be instanced.", LogLevel::Error), 1u);
}

TEST_F(SingletonTest, DataAssetLoadsOnFirstUse) {
    // Drops a copy that an earlier test may have loaded, so the next Instance() really reads the
    // file.
    Catalog::Unload();
    EXPECT_FALSE(Catalog::IsLoaded());
    Catalog& c = Catalog::Instance();
    EXPECT_TRUE(Catalog::IsLoaded());
    ASSERT_EQ(c.Items.size(), 2u);
    EXPECT_EQ(c.Items[1].Name, "bread");
    EXPECT_DOUBLE_EQ(c.Items[1].Price, 3);
    EXPECT_EQ(c.mode, Kind::Big);
    EXPECT_EQ(c.loadedCalls, 1);
    EXPECT_EQ(&Catalog::Instance(), &c);
    // The second Instance() call returned the same object and did not run OnLoaded again.
    EXPECT_EQ(c.loadedCalls, 1);
    Catalog::Unload();
}

TEST_F(SingletonTest, MissingDataAssetLogsAndGivesDefaults) {
    MissingCatalog::Unload();
    LogCapture log;
    MissingCatalog& m = MissingCatalog::Instance();
    EXPECT_EQ(m.Size, 5);
    // Instance() still returns a usable reference, so IsLoaded() is the way to tell defaults from
    // content.
    EXPECT_FALSE(MissingCatalog::IsLoaded());
    EXPECT_EQ(log.Count("MissingCatalog cannot be instanced.", LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("'Tests/MissingCatalog.json': the file does not exist", LogLevel::Error));
    MissingCatalog::Instance();
    EXPECT_EQ(log.Count("MissingCatalog cannot be instanced.", LogLevel::Error), 1u);  // once, not per call
    MissingCatalog::Unload();
}

TEST_F(SingletonTest, DataAssetThatThrowsWhileReadingKeepsDefaults) {
    StrictAsset::Unload();
    LogCapture log;
    EXPECT_EQ(StrictAsset::Instance().kind, -1);
    EXPECT_FALSE(StrictAsset::IsLoaded());
    // The exception is caught by the loading code and its text goes into the log with the file
    // name; the caller just gets the defaults.
    EXPECT_TRUE(log.Contains("Tests/Catalog.json: [json.exception.type_error", LogLevel::Error)) << Dump(log);
    EXPECT_EQ(log.Count("StrictAsset cannot be instanced.", LogLevel::Error), 1u);
    StrictAsset::Unload();
}

// ---- GetChildOrClone ----

class ChildPoolTest : public ResourcesTest {
protected:
    // List: Row0, Row1 (inactive), Group/Row2
    void SetUp() override {
        // The base class resets the engine, so the rows must be created after it.
        ResourcesTest::SetUp();
        list = GameObject::Create("List");
        row0 = Row("Row0", list);
        row1 = Row("Row1", list);
        row1->gameObject()->SetActive(false);
        GameObject* group = GameObject::Create("Group", list);
        row2 = Row("Row2", group);
    }
    Tag* Row(const char* name, GameObject* parent) {
        auto* t = GameObject::Create(name, parent)->AddComponent<Tag>();
        // The text repeats the name, so a clone shows which row it was copied from.
        t->text = name;
        return t;
    }
    GameObject* list = nullptr;
    Tag *row0 = nullptr, *row1 = nullptr, *row2 = nullptr;
};

TEST_F(ChildPoolTest, CachedRowsInHierarchyOrderInactiveIncluded) {
    // An unset optional means the rows were never collected; a set but empty vector means they
    // were and none was found.
    std::optional<std::vector<Tag*>> cache;
    EXPECT_EQ(GetChildOrClone<Tag>(list, -1, cache), nullptr);
    ASSERT_TRUE(cache.has_value());  // cached on first use even for a negative index
    // Row2 sits a level deeper, under Group, so the search goes through the whole hierarchy and
    // not just the direct children.
    EXPECT_EQ(*cache, (std::vector<Tag*>{row0, row1, row2}));
    const std::vector<Tag*> expected = {row0, row1, row2};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(GetChildOrClone<Tag>(list, i, cache), expected[size_t(i)]) << i;
    EXPECT_EQ(list->childCount(), 3u);  // nothing cloned

    // The cache is not taken again: a row added later is not seen.
    Row("Late", list);
    EXPECT_EQ(cache->size(), 3u);
    EXPECT_EQ(GetChildOrClone<Tag>(list, 2, cache), row2);
}

TEST_F(ChildPoolTest, ClonesTheFirstRowUnderItsParentUntilTheIndexExists) {
    std::optional<std::vector<Tag*>> cache;
    // Three rows exist, at indices 0 to 2, so asking for index 4 has to make two clones, at 3 and
    // 4.
    Tag* fifth = GetChildOrClone<Tag>(list, 4, cache);
    ASSERT_NE(fifth, nullptr);
    ASSERT_EQ(cache->size(), 5u);
    EXPECT_EQ((*cache)[4], fifth);
    for (size_t i = 3; i < 5; ++i) {
        Tag* clone = (*cache)[i];
        EXPECT_NE(clone, row0);
        EXPECT_EQ(clone->text, "Row0");
        // Clones go under the parent of Row0, which is List, even though the last row found lives
        // under Group.
        EXPECT_EQ(clone->gameObject()->parent(), list);
    }
    // Appended after the existing children, in order.
    ASSERT_EQ(list->childCount(), 5u);
    EXPECT_EQ(list->GetChild(3), (*cache)[3]->gameObject());
    EXPECT_EQ(list->GetChild(4), (*cache)[4]->gameObject());
    EXPECT_EQ(GetChildOrClone<Tag>(list, 4, cache), fifth);
    EXPECT_EQ(list->childCount(), 5u);
}

TEST_F(ChildPoolTest, NothingFromAnEmptyContainer) {
    GameObject* empty = GameObject::Create("Empty");
    // A child without a Tag is no row, so there is nothing to clone from and each index gives
    // null.
    GameObject::Create("Plain", empty);
    std::optional<std::vector<Tag*>> cache;
    for (int index : {-1, 0, 3}) EXPECT_EQ(GetChildOrClone<Tag>(empty, index, cache), nullptr) << index;
    EXPECT_TRUE(cache.has_value());
    EXPECT_TRUE(cache->empty());
    EXPECT_EQ(empty->childCount(), 1u);

    std::optional<std::vector<Tag*>> none;
    // A null container is allowed and gives null; the cast is there to give the bare nullptr a
    // type.
    EXPECT_EQ(GetChildOrClone<Tag>(static_cast<GameObject*>(nullptr), 0, none), nullptr);
}

}  // namespace
}  // namespace Tests
