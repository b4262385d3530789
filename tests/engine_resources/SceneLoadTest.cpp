/*
 * Checks loading scenes and prefabs from JSON: at once, over several frames, and from text written
 * in the test. The tests load through SceneLoader or Resources, then look objects up by path in
 * the active scene and compare Probe and Tag fields, references and flags. A LogCapture opened
 * before the load collects the messages, so it must be in place first. The asynchronous tests step
 * frames by hand until the operation is done, and follow the swap through the SceneManager events.
 */
#include <glm/gtc/epsilon.hpp>

#include "Fixture.h"
#include "engine/core/Scene.h"

using namespace Engine;

namespace Tests {
namespace {

bool Near(const Vector3& a, const Vector3& b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}
bool Near(const Vector4& a, const Vector4& b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}
bool Near(const Quaternion& a, const Quaternion& b) {
    // A quaternion and its negation are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between the two, so the limit 0.99999 allows about
    // half a degree. Both inputs must be of unit length for this to hold.
    return std::abs(glm::dot(a, b)) > 1 - 1e-5f;
}

// Keeps the order of the list, so comparing the result checks sibling order as well as names.
std::vector<std::string> Names(const std::vector<GameObject*>& list) {
    std::vector<std::string> out;
    for (auto* g : list) out.push_back(g->name);
    return out;
}

using SceneLoadTest = ResourcesTest;

TEST_F(SceneLoadTest, SceneWithReferencesAndPrefabInstanceLoadsAndResolves) {
    LogCapture log;
    ASSERT_TRUE(SceneLoader::LoadScene("Store"));
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty()) << Dump(log);

    Scene& scene = SceneManager::ActiveScene();
    EXPECT_EQ(scene.name(), "Store");
    EXPECT_EQ(Names(scene.GetRootGameObjects()), (std::vector<std::string>{"World", "Street", "Shelf 1"}));

    GameObject* world = scene.Find("World");
    GameObject* cash = scene.Find("World/Cash desk");
    GameObject* crate = scene.Find("World/Crate A");
    GameObject* street = scene.Find("Street");
    // The pointers are used without further checks below, so a missing object has to stop the test
    // here.
    ASSERT_TRUE(world && cash && crate && street);

    // Plain fields of every kind.
    auto* p = world->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->label, "world");
    EXPECT_EQ(p->count, 3);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->kind, Kind::Big);
    EXPECT_TRUE(Near(p->offset, {1, 2, 3}));
    EXPECT_TRUE(Near(p->turn, QuaternionFromEuler({0, 90, 0})));
    // The expected alpha is 128 on a scale of 0 to 255, about 0.50196, and Near accepts a
    // difference of up to 0.0001 in each channel.
    EXPECT_TRUE(Near(p->tint, {1, 0, 0, 128.0f / 255.0f}));
    EXPECT_EQ(p->list, (std::vector<int>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(p->nested.cost, 10.5);
    EXPECT_EQ(p->nested.tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p->asset.path, "prefabs/Crate");
    EXPECT_EQ(p->range.min, 2);
    EXPECT_EQ(p->range.max, 5);

    // References: by id, id/child into a prefab instance, by path, inside nested structs and lists.
    EXPECT_EQ(p->other.get(), cash->GetComponent<Probe>());
    EXPECT_EQ(p->target, crate->Find("Lid"));
    EXPECT_EQ(p->point, &cash->transform());
    EXPECT_EQ(p->nested.owner.get(), cash);
    ASSERT_EQ(p->targets.size(), 3u);
    EXPECT_EQ(p->targets[0].get(), cash);
    // A null entry keeps its slot in the list. If it were dropped, the size would be 2 and the
    // street would move to index 1.
    EXPECT_FALSE(p->targets[1]);
    EXPECT_EQ(p->targets[2].get(), street);
    // Set before anything woke up.
    EXPECT_TRUE(p->awake);
    // Both flags were taken inside Awake, so they prove that references were resolved before the
    // objects woke, not just by the time the load returned.
    EXPECT_TRUE(p->otherSetAtAwake);
    EXPECT_TRUE(p->targetSetAtAwake);

    // Transform, enabled and active flags.
    EXPECT_TRUE(Near(cash->transform().localPosition(), {0, 0, 4}));
    EXPECT_TRUE(Near(cash->transform().localEulerAngles(), {0, 90, 0}));
    EXPECT_TRUE(Near(cash->transform().localScale(), {1, 2, 1}));
    EXPECT_FALSE(cash->GetComponent<Probe>()->enabled());
    EXPECT_FALSE(cash->Find("Queue")->activeSelf());
    EXPECT_FALSE(street->activeSelf());
    EXPECT_TRUE(world->activeSelf());

    // The prefab instance: its own contents, the overrides, the additions.
    auto* cp = crate->GetComponent<Probe>();
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->label, "crate");
    EXPECT_EQ(cp->count, 7);
    EXPECT_EQ(cp->other.get(), cash->GetComponent<Probe>());
    // The prefab's own reference lands on the Lid of this instance, while the one above, to the
    // cash desk, reaches an object outside the prefab.
    EXPECT_EQ(cp->target, crate->Find("Lid"));
    EXPECT_EQ(cp->point, &crate->Find("Lid/Handle")->transform());
    EXPECT_TRUE(Near(crate->transform().localPosition(), {5, 0, 0}));
    // The scale of 2 comes from the prefab itself; an instance made without overrides has it too,
    // as the writer test shows.
    EXPECT_TRUE(Near(crate->transform().localScale(), {2, 2, 2}));
    GameObject* lid = crate->Find("Lid");
    EXPECT_EQ(lid->GetComponent<Probe>()->label, "lid");
    EXPECT_TRUE(Near(lid->transform().localScale(), {3, 3, 3}));
    ASSERT_NE(lid->GetComponent<Tag>(), nullptr);
    EXPECT_EQ(lid->GetComponent<Tag>()->text, "added");
    // The prefab has its Sticker inactive, so an active one here means the scene's override was
    // applied.
    EXPECT_TRUE(crate->Find("Sticker")->activeSelf());
    EXPECT_EQ(crate->GetComponent<Tag>()->text, "extra");
    // Children follow a fixed order, which this comparison pins down along with the count.
    EXPECT_EQ(Names(crate->children()), (std::vector<std::string>{"Lid", "Sticker", "Price tag"}));

    // A prefab inside a prefab: the outer one's reference reaches into the inner instance.
    GameObject* shelf = scene.Find("Shelf 1");
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(shelf->GetComponent<Probe>()->target, shelf->Find("Box/Lid"));
}

TEST_F(SceneLoadTest, InstantiatedPrefabsKeepTheirReferencesInside) {
    GameObject* parent = GameObject::Create("Parent");
    LogCapture log;
    GameObject* a = Resources::InstantiatePrefab("prefabs/Crate", parent);
    GameObject* b = Resources::InstantiatePrefab("prefabs/Crate");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty()) << Dump(log);
    EXPECT_EQ(a->parent(), parent);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(a->name, "Crate");
    // Each instance must point at its own Lid. With two instances alive, a reference resolved
    // against the prefab or against the other instance would show up as a different pointer.
    EXPECT_EQ(a->GetComponent<Probe>()->target, a->Find("Lid"));
    EXPECT_EQ(b->GetComponent<Probe>()->target, b->Find("Lid"));
    EXPECT_TRUE(a->GetComponent<Probe>()->awake);
    EXPECT_TRUE(a->GetComponent<Probe>()->targetSetAtAwake);

    // A copy follows its own objects (references remapped through Serialize).
    GameObject* c = GameObject::Instantiate(a);
    EXPECT_EQ(c->GetComponent<Probe>()->target, c->Find("Lid"));
    EXPECT_EQ(c->GetComponent<Probe>()->point, &c->Find("Lid/Handle")->transform());

    // A missing prefab gives a null pointer and an error in the log. This comes last because the
    // same capture was required to be free of warnings earlier in the test.
    EXPECT_EQ(Resources::InstantiatePrefab("prefabs/Nothing"), nullptr);
    EXPECT_TRUE(log.Contains("'prefabs/Nothing.json': the file does not exist", LogLevel::Error));
}

TEST_F(SceneLoadTest, BadContentIsReportedAndTheRestLoads) {
    LogCapture log;
    // The load still succeeds: faults inside the content are logged one by one, and only the part
    // they touch is left out.
    ASSERT_TRUE(SceneLoader::LoadScene("Bad"));
    const std::string at = "scenes/Bad.json: object 'Root'";
    const std::string probe = at + ", component 'Probe'";
    // Each message names the file, the object and, where it applies, the component and field.
    // Errors are expected where a prefab cannot be loaded or includes itself, warnings for the
    // rest.
    const std::vector<std::pair<std::string, LogLevel>> expected = {
        {at + ": unknown component type 'Nope'", LogLevel::Warning},
        {probe + ": unknown field 'speeed'", LogLevel::Warning},
        {probe + ", field 'count': expected an integer, got \"many\"", LogLevel::Warning},
        {probe + ", field 'kind': unknown name \"Huge\" (expected one of Small, Big)", LogLevel::Warning},
        {probe + ", field 'other': no object with id 'ghost'", LogLevel::Warning},
        {probe + ", field 'target': object 'keep' has no child 'Missing'", LogLevel::Warning},
        {probe + ", field 'point': no object at path 'Nowhere'", LogLevel::Warning},
        {probe + ", field 'asset': asset path \"../../etc/passwd\" leaves the content folder",
         LogLevel::Warning},
        {probe + ": unknown field 'nested.colour'", LogLevel::Warning},
        {"Resources: cannot load 'prefabs/Missing.json': the file does not exist", LogLevel::Error},
        {at + ": the instance of prefab 'prefabs/Missing' is skipped", LogLevel::Warning},
        {"prefabs/LoopInner.json: object 'LoopInner': prefab 'prefabs/Loop' includes itself",
         LogLevel::Error},
        {"scenes/Bad.json: object 'Root/Wrong', transform, field 'position': expected 3 numbers",
         LogLevel::Warning},
        {"scenes/Bad.json: object 'Root/Wrong': unknown key 'colour'", LogLevel::Warning},
        {"scenes/Bad.json: object 'Root/Twin': the id 'keep' is already used by object 'Keep'",
         LogLevel::Warning},
        {"scenes/Bad.json: object 'Root/Onlytag', component 'Probe', field 'other': object 'Keep' has no "
         "component 'Probe'",
         LogLevel::Warning},
    };
    // The count must be exactly one, so a message that is missing and one that is repeated both
    // fail.
    for (auto& [text, level] : expected) EXPECT_EQ(log.Count(text, level), 1u) << text << "\n" << Dump(log);

    // What was sound still loaded, and bad values left the defaults alone.
    Scene& scene = SceneManager::ActiveScene();
    EXPECT_EQ(scene.name(), "Bad");
    GameObject* keep = scene.Find("Root/Keep");
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(keep->GetComponent<Tag>()->text, "still here");
    auto* p = scene.Find("Root")->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 0);
    EXPECT_EQ(p->kind, Kind::Small);
    EXPECT_TRUE(p->asset.empty());
    EXPECT_FALSE(p->other);
    // The default cost is 0, so 1 was read from the scene: the unknown 'nested.colour' did not
    // stop its neighbour in the same struct from loading.
    EXPECT_DOUBLE_EQ(p->nested.cost, 1);
    // The instance of the missing prefab leaves no child behind. Loop is still there, as only the
    // inclusion of itself was refused, and Twin stays although its id was already taken by Keep.
    EXPECT_EQ(Names(scene.Find("Root")->children()),
              (std::vector<std::string>{"Keep", "Loop", "Wrong", "Twin", "Onlytag"}));
}

TEST_F(SceneLoadTest, UnreadableScenesLeaveTheActiveSceneAlone) {
    struct Case {
        std::string scene;
        std::string error;
    };
    // One case for each way a load can fail before anything is built: no file, broken JSON, JSON
    // of the wrong shape, and a path that climbs out of its folder with "..".
    const std::vector<Case> cases = {
        {"Nowhere", "Resources: cannot load 'scenes/Nowhere.json': the file does not exist"},
        {"Malformed", "scenes/Malformed.json: malformed JSON at line 3, column 20: syntax error"},
        {"NotAScene", "scenes/NotAScene.json: a scene is an object {\"objects\": [..]}, got a list"},
        {"../Tests/Catalog", "Resources: refusing 'scenes/../Tests/Catalog': asset path"},
    };
    for (const auto& c : cases) {
        GameObject* marker = GameObject::Create("Marker");
        // The Ref turns false once its object is destroyed, so it can be tested after a load that
        // might have removed the marker; the raw pointer could not tell.
        Ref<GameObject> alive(marker);
        LogCapture log;
        EXPECT_FALSE(SceneLoader::LoadScene(c.scene)) << c.scene;
        EXPECT_TRUE(log.Contains(c.error, LogLevel::Error)) << c.scene << "\n" << Dump(log);
        EXPECT_TRUE(log.Contains(
            "SceneLoader: scene '" + c.scene + "' was not loaded; the active scene stays", LogLevel::Error));
        EXPECT_TRUE(alive) << c.scene;
        EXPECT_EQ(SceneManager::ActiveScene().Find("Marker"), marker);
        // Removed at once, so that Find("Marker") in the next round cannot return the object of
        // this one.
        GameObject::DestroyImmediate(marker);
    }
}

TEST_F(SceneLoadTest, AsyncLoadBuildsOverFramesAndKeepsPersistentObjects) {
    // At two objects a frame, the 15 objects need at least 8 frames (15 / 2 = 7.5, rounded up),
    // which leaves a stretch of half-built frames to look at.
    SceneLoader::SetObjectsPerFrame(2);
    const std::string before = SceneManager::ActiveScene().name();
    Ref<GameObject> kept(GameObject::Create("Kept"));
    // Kept moves out of reach of the swap while Dropped stays in the active scene, so the pair
    // shows both outcomes of one load.
    GameObject::DontDestroyOnLoad(kept.get());
    Ref<GameObject> dropped(GameObject::Create("Dropped"));
    std::vector<std::pair<std::string, std::string>> changes;
    Subscription sub(SceneManager::activeSceneChanged(),
                     [&](const std::string& from, const std::string& to) { changes.emplace_back(from, to); });

    auto op = SceneLoader::LoadSceneAsync("Big");
    int completed = 0;
    op->completed += [&](SceneLoadOperation& o) {
        ++completed;
        // The operation is already marked done when its handlers run, so a handler may rely on
        // isDone.
        EXPECT_TRUE(o.isDone);
    };
    EXPECT_TRUE(SceneLoader::isLoading());
    // Starts with the value before the first frame, then gains one sample a frame, so the list can
    // be checked for never going backwards.
    std::vector<float> progress{op->progress};
    int frames = 0;
    // The limit of 100 frames turns a load that never finishes into a failed assertion instead of
    // an endless loop.
    while (!op->isDone && frames < 100) {
        Frames(1);
        ++frames;
        progress.push_back(op->progress);
        if (!op->isDone) {
            // The old scene runs on while the new one is built.
            EXPECT_TRUE(dropped);
            EXPECT_EQ(SceneManager::ActiveScene().name(), before);
        }
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    EXPECT_GE(frames, 8);  // 15 objects, 2 a frame
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // Counts samples strictly between 0 and 0.9, so at least four frames must report partial
    // progress. The upper bound is 0.9 because that is where a built scene waits for its
    // activation.
    EXPECT_GT(std::count_if(progress.begin(), progress.end(), [](float p) { return p > 0 && p < 0.9f; }), 3);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(SceneLoader::isLoading());

    EXPECT_EQ(SceneManager::ActiveScene().name(), "Big");
    EXPECT_TRUE(kept);
    EXPECT_FALSE(dropped);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(before, std::string("Big")));
    // A reference across roots built on different frames.
    GameObject* r1 = SceneManager::ActiveScene().Find("R1");
    ASSERT_NE(r1, nullptr);
    // R1 is built before R3/Last exists, so its reference has to be resolved after the last root
    // is built, yet still before R1 wakes.
    EXPECT_EQ(r1->GetComponent<Probe>()->other.get(),
              SceneManager::ActiveScene().Find("R3/Last")->GetComponent<Probe>());
    EXPECT_TRUE(r1->GetComponent<Probe>()->awake);

    // Frames go on quietly once nothing loads.
    Frames(3);
    EXPECT_TRUE(kept);
}

// The swap is announced before the new objects wake, the activation once they are awake: loaded now, or
// over frames with the swap at the end of a frame.
TEST_F(SceneLoadTest, TheActivationIsRaisedOnceTheNewObjectsAreAwake) {
    for (const bool async : {false, true}) {
        std::vector<std::string> events;
        // Looks R1 up afresh in the scene that is active at the time of the event. In the second
        // round the first copy of Big is still loaded and awake, so an event raised before the
        // swap would read "awake" and fail the comparison.
        auto probeAwake = [] {
            GameObject* r1 = SceneManager::ActiveScene().Find("R1");
            return r1 && r1->GetComponent<Probe>() && r1->GetComponent<Probe>()->awake;
        };
        // Declared after the list its handler writes to, so it is destroyed first at the end of
        // each round.
        Subscription changed(SceneManager::activeSceneChanged(),
                             [&](const std::string&, const std::string& to) {
                                 events.push_back("changed " + to + (probeAwake() ? " awake" : " asleep"));
                             });
        Subscription activated(SceneManager::activeSceneActivated(), [&](const std::string& name) {
            events.push_back("activated " + name + (probeAwake() ? " awake" : " asleep"));
        });
        if (async) {
            auto op = SceneLoader::LoadSceneAsync("Big");
            for (int i = 0; i < 100 && !op->isDone; ++i) Frames(1);
            ASSERT_TRUE(op->isDone);
        } else {
            ASSERT_TRUE(SceneLoader::LoadScene("Big"));
        }
        // The exact list also proves that each event came once, in this order, whichever way the
        // scene was loaded.
        EXPECT_EQ(events, (std::vector<std::string>{"changed Big asleep", "activated Big awake"})) << async;
    }
    // A scene swapped in by hand has nothing to wake; it is activated at once.
    std::vector<std::string> names;
    Subscription activated(SceneManager::activeSceneActivated(),
                           [&](const std::string& name) { names.push_back(name); });
    SceneManager::ReplaceActiveScene(std::make_unique<Scene>("Bare"));
    EXPECT_EQ(names, std::vector<std::string>{"Bare"});
}

TEST_F(SceneLoadTest, AsyncActivationCanBeHeldBack) {
    auto op = SceneLoader::LoadSceneAsync("Big");
    // Set before the first frame runs, so the load cannot have activated yet.
    op->allowSceneActivation = false;
    Frames(20);
    EXPECT_FALSE(op->isDone);
    // Progress stops at 0.9 while the finished scene is held back; the step to 1 comes with the
    // activation.
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_NE(SceneManager::ActiveScene().name(), "Big");
    op->allowSceneActivation = true;
    // The building is already over, so a single frame after the release is enough for the swap.
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::ActiveScene().name(), "Big");
}

TEST_F(SceneLoadTest, AsyncLoadsRunInTurnAndFailuresComplete) {
    LogCapture log;
    // A scene that cannot be loaded goes first in the queue, to show that its failure does not
    // block the two behind it.
    auto missing = SceneLoader::LoadSceneAsync("Nowhere");
    auto store = SceneLoader::LoadSceneAsync("Store");
    auto big = SceneLoader::LoadSceneAsync("Big");
    std::vector<std::string> order;
    Subscription sub(SceneManager::activeSceneChanged(),
                     [&](const std::string&, const std::string& to) { order.push_back(to); });
    // Waiting for the last request is enough, as the loads run in the order they were asked for.
    for (int i = 0; i < 100 && !big->isDone; ++i) Frames(1);
    EXPECT_TRUE(missing->isDone);
    EXPECT_TRUE(missing->failed);
    // A failed load still completes, with isDone set and progress at 1. Code that waits for isDone
    // must look at failed to know the outcome.
    EXPECT_FLOAT_EQ(missing->progress, 1.0f);
    EXPECT_TRUE(
        log.Contains("SceneLoader: scene 'Nowhere' was not loaded; the active scene stays", LogLevel::Error));
    EXPECT_TRUE(store->isDone && !store->failed);
    EXPECT_TRUE(big->isDone && !big->failed);
    // No change is announced for the failed load, since the active scene stayed.
    EXPECT_EQ(order, (std::vector<std::string>{"Store", "Big"}));
}

TEST_F(SceneLoadTest, ALaterOverrideOfTheSameFieldWins) {
    // Both overrides fill the same list of references; only the second one's may be set.
    LogCapture log;
    // The first override gives one reference to A, the second gives B, null, B. If the first one's
    // pending reference were still applied after the second, slot 0 and nested.owner would end up
    // pointing at A.
    ASSERT_TRUE(SceneLoader::LoadSceneFromText("twice", R"({"objects": [
        {"id": "a", "name": "A"}, {"id": "b", "name": "B"},
        {"prefab": "prefabs/Crate", "overrides": [
            {"path": "", "components": [{"type": "Probe", "fields": {"targets": [{"ref": "a"}],
                                                                      "nested": {"owner": {"ref": "a"}}}}]},
            {"path": "", "components": [{"type": "Probe", "fields": {"targets": [{"ref": "b"}, null, {"ref": "b"}], "maybe": {"ref": "b"},
                                                                      "nested": {"owner": {"ref": "b"}}}}]}]}]})"));
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty()) << Dump(log);
    Scene& scene = SceneManager::ActiveScene();
    auto* p = scene.Find("Crate")->GetComponent<Probe>();
    ASSERT_EQ(p->targets.size(), 3u);
    EXPECT_EQ(p->targets[0].get(), scene.Find("B"));
    EXPECT_FALSE(p->targets[1]);
    EXPECT_EQ(p->targets[2].get(), scene.Find("B"));
    EXPECT_EQ(p->nested.owner.get(), scene.Find("B"));
    ASSERT_TRUE(p->maybe.has_value());
    EXPECT_EQ(p->maybe->get(), scene.Find("B"));
    EXPECT_EQ(p->target, scene.Find("Crate/Lid"));  // the prefab's own, untouched
}

// Reads a field of its own format and throws on a bad one.
class Strict : public Component {
    ENGINE_COMPONENT(Strict)
public:
    int code = 0;
    void Serialize(FieldReader& f) {
        // A missing field gives a null pointer and leaves code at 0. The value must be a string of
        // digits: "12" becomes 12, while "x" makes std::stoi throw, as would a JSON number in the
        // conversion to a string.
        if (const auto* raw = f.Raw("code")) code = std::stoi(raw->get<std::string>());
    }
};

// An exception from Serialize must stay within one component. The Tag beside it on the same object
// and the Strict on the next object both load as usual.
TEST_F(SceneLoadTest, AThrowingReaderSkipsItsFieldsOnly) {
    ComponentRegistry::Register<Strict>();
    LogCapture log;
    ASSERT_TRUE(SceneLoader::LoadSceneFromText("inline", R"({"objects": [
        {"name": "A", "components": [{"type": "Strict", "fields": {"code": "x"}}, {"type": "Tag", "fields": {"text": "t"}}]},
        {"name": "B", "components": [{"type": "Strict", "fields": {"code": "12"}}]}]})"));
    EXPECT_TRUE(log.Contains("inline.json: object 'A', component 'Strict': reading the fields failed",
                             LogLevel::Warning))
        << Dump(log);
    Scene& scene = SceneManager::ActiveScene();
    EXPECT_EQ(scene.Find("A")->GetComponent<Tag>()->text, "t");
    EXPECT_EQ(scene.Find("B")->GetComponent<Strict>()->code, 12);
}

TEST_F(SceneLoadTest, LoadsOfAnEarlierRunAreDroppedAfterAReset) {
    Frames(5);
    auto op = SceneLoader::LoadSceneAsync("Big");
    Frames(1);
    Loop::ResetAll();
    Frames(10);
    // A dropped operation is never marked done, so a loop that waits on isDone alone would not end
    // after a reset.
    EXPECT_FALSE(op->isDone);
    EXPECT_FALSE(SceneLoader::isLoading());
    EXPECT_NE(SceneManager::ActiveScene().name(), "Big");
}

// Loads a scene from its own Update: the swap waits for the end of the frame.
class LoadFromUpdate : public Component {
    ENGINE_COMPONENT(LoadFromUpdate)
public:
    bool loaded = false;
    void Update() override {
        if (loaded) return;
        // Set before the request, so later updates of this component return early and the scene is
        // asked for once.
        loaded = true;
        SceneLoader::LoadScene("Big");
    }
};

TEST_F(SceneLoadTest, SynchronousLoadFromAComponentSwapsAtTheEndOfTheFrame) {
    GameObject::Create("Boot")->AddComponent<LoadFromUpdate>();
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveScene().name(), "Big");
    // The object that asked for the load belonged to the old scene and goes with it, but not while
    // its own Update is still running.
    EXPECT_EQ(SceneManager::ActiveScene().Find("Boot"), nullptr);
    GameObject* last = SceneManager::ActiveScene().Find("R3/Last");
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->GetComponent<Probe>()->awake);
    // Runs the new scene for two more frames to show that the loop carries on after the swap.
    Frames(2);
}

}  // namespace
}  // namespace Tests
