/*
 * Builds small object trees and checks what the scene graph does with them: callback order,
 * activity, destruction, transforms, cloning and scene replacement. Probe components report their
 * callbacks through g_calls, which the fixture points at its own vector, so a test can compare one
 * ordered list for all its objects. Awake and OnEnable come during AddComponent or SetActive,
 * while Start, the updates and the removal of marked objects wait for Frames. Ref handles tell
 * whether an object is gone, which a raw pointer cannot.
 */
#include <string>
#include <vector>

#include "Fixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

using namespace Engine;

namespace {
// Null while no SceneGraphTest is running; Say checks for that, so a Probe alive at such a time
// records nothing.
std::vector<std::string>* g_calls = nullptr;

class Probe : public Component {
    ENGINE_COMPONENT(Probe)
public:
    std::string tag = "p";
    int updates = 0;
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void Start() override { Say("Start"); }
    void Update() override {
        ++updates;
        Say("Update");
    }
    void LateUpdate() override { Say("LateUpdate"); }
    void OnDisable() override { Say("OnDisable"); }
    void OnDestroy() override { Say("OnDestroy"); }

private:
    void Say(const char* what) {
        if (g_calls) g_calls->push_back(tag + ":" + what);
    }
};

class Pointer : public Component {
    ENGINE_COMPONENT(Pointer)
public:
    Ref<GameObject> target;
    GameObject* raw = nullptr;
    // Both fields are changed in place: a pointer into the cloned tree is swapped for the matching
    // copy, and one that leads out of the tree keeps its value.
    void RemapReferences(const CloneMap& map) override {
        map.Remap(target);
        map.Remap(raw);
    }
};

class SceneGraphTest : public EngineTest {
protected:
    std::vector<std::string> calls;
    void SetUp() override {
        EngineTest::SetUp();
        g_calls = &calls;
    }
    void TearDown() override {
        // The base class tears down first, while g_calls still points at a live vector. The global
        // has to be cleared afterwards because that vector is a member and dies with the fixture.
        EngineTest::TearDown();
        g_calls = nullptr;
    }
};
}  // namespace

TEST_F(SceneGraphTest, LifecycleRunsInOrderWithStartBeforeTheFirstUpdate) {
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Probe>();
    EXPECT_EQ(calls, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
    Frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"p:Awake", "p:OnEnable", "p:Start", "p:Update", "p:LateUpdate",
                                               "p:Update", "p:LateUpdate"}));
    calls.clear();
    go->SetActive(false);
    Frames(1);
    go->SetActive(true);
    GameObject::Destroy(go);
    // Switching the object off and on repeats OnEnable but not Awake. Destroy has only marked it
    // so far, so its OnDisable and OnDestroy are not in the list yet.
    EXPECT_EQ(calls, (std::vector<std::string>{"p:OnDisable", "p:OnEnable"}));
    Frames(1);
    // Marked objects are skipped by the frame that destroys them.
    EXPECT_EQ(calls, (std::vector<std::string>{"p:OnDisable", "p:OnEnable", "p:OnDisable", "p:OnDestroy"}));
}

TEST_F(SceneGraphTest, InactiveParentKeepsChildrenAsleepUntilActivated) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child", parent);
    auto* p = child->AddComponent<Probe>();
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(calls.empty());  // no Awake on an inactive object
    Frames(1);
    EXPECT_EQ(p->updates, 0);

    // With the child's own flag off as well, waking the parent is not enough: an object is active
    // in the hierarchy only when its own flag and those of its ancestors are all set. The Awake
    // held back since AddComponent then runs once, just before OnEnable.
    child->SetActive(false);
    parent->SetActive(true);
    EXPECT_TRUE(calls.empty());  // its own flag still holds it
    child->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
    Frames(1);
    EXPECT_EQ(p->updates, 1);

    // This switches off the component, not its object; the effect on it is the same, OnDisable and
    // no more updates.
    p->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(p->updates, 1);
    EXPECT_EQ(calls.back(), "p:OnDisable");
}

TEST_F(SceneGraphTest, DestroyIsDeferredToTheEndOfTheFrame) {
    GameObject* go = GameObject::Create("a");
    GameObject* child = GameObject::Create("b", go);
    Ref<GameObject> ref(go), childRef(child);
    // Marking the root marks its child too, yet both stay alive and the root is still counted
    // until the frame ends.
    GameObject::Destroy(go);
    EXPECT_TRUE(ref);  // still there until the frame ends
    EXPECT_TRUE(go->IsDestroying());
    EXPECT_TRUE(child->IsDestroying());
    EXPECT_EQ(SceneManager::ActiveScene().rootCount(), 1u);
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(SceneManager::ActiveScene().rootCount(), 0u);
}

TEST_F(SceneGraphTest, DestroyDuringUpdateNeverTouchesFreedMemory) {
    struct Killer : Component {
        ENGINE_COMPONENT(Killer)
    public:
        GameObject* victim = nullptr;
        void Update() override {
            if (victim) GameObject::DestroyImmediate(victim);  // deferred while components run
            // Cleared at once, so a later Update could not use the pointer after the end of the
            // frame has freed the object.
            victim = nullptr;
        }
    };
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    auto* probe = b->AddComponent<Probe>();
    a->AddComponent<Killer>()->victim = b;
    // The handle is taken before the frame because b itself must not be touched afterwards; an
    // empty rb is the proof that it was destroyed.
    Ref<GameObject> rb(b);
    Frames(1);
    EXPECT_FALSE(rb);
    (void)probe;
    EXPECT_EQ(calls.back(), "p:OnDestroy");
}

TEST_F(SceneGraphTest, ComponentsInChildrenComeInHierarchyOrderWithInactiveOnesOnRequest) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", root);
    GameObject* a1 = GameObject::Create("a1", a);
    GameObject* b = GameObject::Create("b", root);
    // The probes are added in an order unlike the tree's, so the results below can only come from
    // walking the hierarchy, not from the order of creation.
    for (auto& [go, tag] : std::vector<std::pair<GameObject*, const char*>>{{b, "b"}, {a1, "a1"}, {a, "a"}, {root, "r"}})
        go->AddComponent<Probe>()->tag = tag;
    a->SetActive(false);
    auto tags = [](const std::vector<Probe*>& v) {
        std::string s;
        for (auto* p : v) s += p->tag + " ";
        return s;
    };
    EXPECT_EQ(tags(root->GetComponentsInChildren<Probe>(true)), "r a a1 b ");
    // With a switched off, a1 below it is inactive too, though its own flag is still set.
    EXPECT_EQ(tags(root->GetComponentsInChildren<Probe>(false)), "r b ");
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true)->tag, "r");
    EXPECT_EQ(root->Find("a/a1"), a1);
    EXPECT_EQ(root->Find("a/zz"), nullptr);
    // The search starts at a1 itself, so its own Probe wins over those of a and root, and it is
    // found although a1 is inactive.
    EXPECT_EQ(a1->GetComponentInParent<Probe>()->tag, "a1");

    b->SetSiblingIndex(0);
    // Only b moved: a1 still comes right after a, since each object is followed by its whole
    // subtree before the next sibling.
    EXPECT_EQ(tags(root->GetComponentsInChildren<Probe>(true)), "r b a a1 ");
}

TEST_F(SceneGraphTest, SetParentKeepsTheWorldPlacement) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("child");
    child->transform().SetPosition({10, 0, 4});
    // With true, the local placement is worked out from the world one. The child is (0, 0, 4) away
    // from the parent; undoing the 90° turn gives (-4, 0, 0), and dividing by the scale of 2 gives
    // a local x of -2.
    child->SetParent(parent, true);
    Vector3 p = child->transform().position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.z, 4, 1e-4);
    EXPECT_NEAR(child->transform().localPosition().x, -2, 1e-4);  // +Z of the world is -X of a parent turned 90°
    // A parent turned 90° about Y looks along +X.
    Vector3 f = parent->transform().forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
    // Moving the parent moves the child.
    parent->transform().SetLocalPosition({0, 0, 0});
    // The local placement is now fixed, so the same steps run forwards: -2 times 2, turned by 90°,
    // is (0, 0, 4) from the new origin, and x becomes 0.
    EXPECT_NEAR(child->transform().position().x, 0, 1e-4);
    // Never under its own descendant.
    parent->SetParent(child);
    EXPECT_EQ(parent->parent(), nullptr);
}

TEST_F(SceneGraphTest, EulerAnglesRoundTrip) {
    for (Vector3 e : {Vector3(0, 0, 0), Vector3(30, 45, 60), Vector3(0, 270, 0), Vector3(350, 10, 0), Vector3(80, 200, 15)}) {
        Vector3 back = EulerFromQuaternion(QuaternionFromEuler(e));
        Quaternion a = QuaternionFromEuler(e), b = QuaternionFromEuler(back);
        // Rotations are compared rather than angles, because different angle triples can describe
        // the same turn. The absolute value is needed since a quaternion and its negative are one
        // rotation, with a dot product of -1.
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4) << e.x << " " << e.y << " " << e.z;
    }
    EXPECT_NEAR(EulerFromQuaternion(QuaternionFromEuler({0, 90, 0})).y, 90, 1e-3);
}

TEST_F(SceneGraphTest, InstantiateCopiesTheTreeAndRemapsInnerReferences) {
    GameObject* outside = GameObject::Create("outside");
    GameObject* root = GameObject::Create("row");
    GameObject* label = GameObject::Create("label", root);
    auto* ptr = root->AddComponent<Pointer>();
    // One pointer leads into the tree and the other out of it, so a single clone shows both
    // outcomes of the remapping.
    ptr->target = label;
    ptr->raw = outside;
    label->AddComponent<Probe>()->tag = "label";
    label->SetActive(false);

    GameObject* copy = GameObject::Instantiate(root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "row(Clone)");
    ASSERT_EQ(copy->childCount(), 1u);
    GameObject* copyLabel = copy->GetChild(0);
    EXPECT_NE(copyLabel, label);
    EXPECT_FALSE(copyLabel->activeSelf());
    EXPECT_EQ(copy->GetComponent<Pointer>()->target.get(), copyLabel);  // inside: follows the clone
    EXPECT_EQ(copy->GetComponent<Pointer>()->raw, outside);             // outside: kept
    EXPECT_EQ(copyLabel->GetComponent<Probe>()->tag, "label");
}

TEST_F(SceneGraphTest, ReplacingTheSceneKeepsPersistentObjects) {
    GameObject* keep = GameObject::Create("keep");
    GameObject::DontDestroyOnLoad(keep);
    GameObject* lose = GameObject::Create("lose");
    Ref<GameObject> rk(keep), rl(lose);
    std::string from, to;
    // Declared after from and to, so it is destroyed before the strings that its lambda captures
    // by reference.
    Subscription sub(SceneManager::activeSceneChanged(), [&](const std::string& a, const std::string& b) {
        from = a;
        to = b;
    });
    // Ownership of the new scene passes to the manager. Objects of the old scene are gone when the
    // call returns, with no frame needed, unlike after Destroy.
    SceneManager::ReplaceActiveScene(std::make_unique<Scene>("World1"));
    EXPECT_TRUE(rk);
    EXPECT_FALSE(rl);
    EXPECT_EQ(from, "Untitled");
    EXPECT_EQ(to, "World1");
    EXPECT_EQ(SceneManager::ActiveScene().name(), "World1");
}
