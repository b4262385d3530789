/*
 * Checks ray queries against boxes and spheres that sit in a live scene: which hit comes first,
 * how distance, point and normal are measured, and which colliders are left out. The helpers
 * create game objects and hand back their colliders; the static Physics calls then find those
 * colliders without being passed them. The scene is therefore global state shared by all tests,
 * and the fixture empties it around each one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

using namespace Engine;

namespace {

class PhysicsTest : public ::testing::Test {
protected:
    // Objects left over from another test would join this test's hits, so the scene is cleared at
    // both ends, even after a failed assertion.
    void SetUp() override { Loop::ResetAll(); }
    void TearDown() override { Loop::ResetAll(); }

    // The size is the full edge length before the transform's scale: a default box at z = 10 has
    // faces at 9.5 and 10.5. Tests reach the object through the returned collider and never delete
    // it themselves.
    static BoxCollider* Box(const char* name, Vector3 position, Vector3 size = {1, 1, 1}) {
        auto* go = GameObject::Create(name);
        go->transform().SetPosition(position);
        auto* box = go->AddComponent<BoxCollider>();
        box->size = size;
        return box;
    }
    static SphereCollider* Sphere(const char* name, Vector3 position, float radius) {
        auto* go = GameObject::Create(name);
        go->transform().SetPosition(position);
        auto* s = go->AddComponent<SphereCollider>();
        s->radius = radius;
        return s;
    }
};

// A hit without an object yields a readable text, so a name check fails with a message instead of
// dereferencing null.
std::string Name(const RaycastHit& h) {
    return h.gameObject() ? h.gameObject()->name : "<none>";
}

}  // namespace

TEST_F(PhysicsTest, RaycastHitsTheNearestColliderWithDistancePointAndNormal) {
    Box("far box", {0, 0, 10});
    Sphere("near sphere", {0, 0, 5}, 1);
    Box("beside", {5, 0, 3});

    RaycastHit hit;
    // The distance is in world units, not multiples of the direction: 5 - 1 = 4, where an
    // unnormalised direction of length 3 would give 4/3.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 3), hit));  // direction of any length
    EXPECT_EQ(Name(hit), "near sphere");
    EXPECT_NEAR(hit.distance, 4, 1e-4);
    EXPECT_NEAR(hit.point.z, 4, 1e-4);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4);

    // From the other side the box is first; its face normal points back at the ray.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 20), Vector3(0, 0, -1), hit));
    // The same hit variable is reused, so this also shows that the earlier result was overwritten.
    // The face towards the ray is at z = 10.5, hence 20 - 10.5 = 9.5.
    EXPECT_EQ(Name(hit), "far box");
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4);
    EXPECT_NEAR(hit.normal.z, 1, 1e-4);

    EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 1, 0), hit)) << "nothing above";
    // A zero vector cannot be normalised, so the query has to answer false rather than work with
    // NaN.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 0), hit)) << "no direction, no hit";
}

TEST_F(PhysicsTest, RaycastAllSortsByDistanceAndRespectsMaxDistance) {
    // Created out of order on purpose.
    Box("c", {0, 0, 30});
    Sphere("a", {0, 0, 10}, 0.5f);
    Box("b", {0, 0, 20}, {2, 2, 2});

    auto hits = Physics::RaycastAll(Vector3(0, 0, 0), Vector3(0, 0, 1));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(Name(hits[0]), "a");
    EXPECT_EQ(Name(hits[1]), "b");
    EXPECT_EQ(Name(hits[2]), "c");
    // Distances run to the entry surface, not the centre: 10 - 0.5, then 20 - 1 for the box of
    // size 2, then 30 - 0.5.
    EXPECT_NEAR(hits[0].distance, 9.5f, 1e-4);
    EXPECT_NEAR(hits[1].distance, 19, 1e-4);
    EXPECT_NEAR(hits[2].distance, 29.5f, 1e-4);

    // The limit is compared with the entry distance. "b" enters at 19 and counts, although its
    // centre at 20 lies past 19.5.
    hits = Physics::RaycastAll(Vector3(0, 0, 0), Vector3(0, 0, 1), 19.5f);
    ASSERT_EQ(hits.size(), 2u) << "the far box is beyond the maximum distance";
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit, 9.0f));
}

TEST_F(PhysicsTest, RotatedAndScaledShapes) {
    // A unit box turned 45 degrees about Y: its corner points at the ray, sqrt(2)/2 from its centre.
    auto* box = Box("turned", {0, 0, 10});
    box->transform().SetEulerAngles({0, 45, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 10 - std::sqrt(2.0f) / 2, 1e-4);
    // Off-centre by 0.6 misses an unturned unit box but hits the turned one (its half-diagonal is 0.707).
    EXPECT_TRUE(Physics::Raycast(Vector3(0.6f, 0, 0), Vector3(0, 0, 1), hit));
    // The next query must see the new rotation at once, with no frame or update step in between.
    box->transform().SetEulerAngles({0, 0, 0});
    EXPECT_FALSE(Physics::Raycast(Vector3(0.6f, 0, 0), Vector3(0, 0, 1), hit));

    // Scale applies to the box and to the sphere (largest axis), and to the centre offset.
    box->transform().SetLocalScale({4, 1, 1});
    // Half the width is now 0.5 * 4 = 2, so 1.9 is inside and 2.1 outside, while the collider's
    // own size stays 1.
    EXPECT_TRUE(Physics::Raycast(Vector3(1.9f, 0, 0), Vector3(0, 0, 1), hit));
    EXPECT_FALSE(Physics::Raycast(Vector3(2.1f, 0, 0), Vector3(0, 0, 1), hit));

    auto* s = Sphere("ball", {0, 5, 0}, 0.5f);
    s->center = {0, 0, 1};
    // The Y scale of 3 sets the world radius, 0.5 * 3 = 1.5, even for a ray along Z. The offset is
    // scaled per axis, and with Z at 1 it stays 1.
    s->transform().SetLocalScale({1, 3, 1});
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, -10), Vector3(0, 0, 1), hit));
    EXPECT_EQ(Name(hit), "ball");
    EXPECT_NEAR(hit.distance, 10 + 1 - 1.5f, 1e-4);  // centre at z=1, world radius 1.5

    // A box rotated about X seen from above: the slanted top face is hit at its height above the ray's x.
    auto* slab = Box("slab", {20, 0, 0}, {2, 0.2f, 2});
    slab->transform().SetEulerAngles({30, 0, 0});
    ASSERT_TRUE(Physics::Raycast(Vector3(20, 10, 0), Vector3(0, -1, 0), hit));
    EXPECT_EQ(Name(hit), "slab");
    // The half thickness of 0.1 is measured square to the tilted face, so straight up from the
    // centre the face is 0.1 / cos 30° = 0.115 away.
    EXPECT_NEAR(hit.point.y, 0.1f / std::cos(glm::radians(30.0f)), 1e-3);
    EXPECT_NEAR(hit.normal.y, std::cos(glm::radians(30.0f)), 1e-3);
}

TEST_F(PhysicsTest, InactiveDisabledDestroyedAndInsideAreIgnored) {
    // This box stands in front of "far", so whenever it is left out the ray passes through and
    // reports "far" instead.
    auto* near = Box("near", {0, 0, 5});
    Box("far", {0, 0, 10});
    RaycastHit hit;
    const Vector3 o(0, 0, 0), d(0, 0, 1);

    near->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(o, d, hit));
    EXPECT_EQ(Name(hit), "far") << "disabled collider";
    near->SetEnabled(true);

    near->gameObject()->SetActive(false);
    ASSERT_TRUE(Physics::Raycast(o, d, hit));
    EXPECT_EQ(Name(hit), "far") << "inactive object";
    near->gameObject()->SetActive(true);

    // The parent sits at the origin, so the box stays at z = 5. Its own active flag remains true;
    // only the parent's state hides it.
    auto* parent = GameObject::Create("parent");
    near->gameObject()->SetParent(parent);
    parent->SetActive(false);
    ASSERT_TRUE(Physics::Raycast(o, d, hit));
    EXPECT_EQ(Name(hit), "far") << "inactive parent";
    parent->SetActive(true);
    ASSERT_TRUE(Physics::Raycast(o, d, hit));
    EXPECT_EQ(Name(hit), "near");

    // Destroy only marks the objects until the flush, yet the child must already be skipped. After
    // the flush the near pointer is not used again.
    GameObject::Destroy(parent);
    ASSERT_TRUE(Physics::Raycast(o, d, hit));
    EXPECT_EQ(Name(hit), "far") << "marked for destruction";
    Loop::FlushDestroyed();
    EXPECT_EQ(Physics::RaycastAll(o, d).size(), 1u);

    // A ray that starts inside a shape does not hit it.
    EXPECT_EQ(Physics::RaycastAll(Vector3(0, 0, 10), d).size(), 0u);
}

TEST_F(PhysicsTest, CameraRayThroughTheScreenCentreHitsWhatItLooksAt) {
    Screen::SetSize(540, 960);
    auto* camGo = GameObject::Create("Main Camera");
    camGo->transform().SetPosition({0, 10, -10});
    camGo->transform().LookAt({0, 0, 0});
    auto* cam = camGo->AddComponent<Camera>();
    Box("target", {0, 0, 0}, {2, 2, 2});
    Box("off", {6, 0, 0}, {2, 2, 2});

    RaycastHit hit;
    // Half of 540 by 960 is (270, 480), the pixel the camera's forward direction passes through.
    ASSERT_TRUE(Physics::Raycast(cam->ScreenPointToRay(Vector2(270, 480)), hit));
    EXPECT_EQ(Name(hit), "target");
    // Projects the second box's centre and shoots back through that pixel. The ray leaves the
    // target's width, x = 1, after a sixth of the way, still at y = 8.3, so the first box cannot
    // block it.
    const Vector3 s = cam->WorldToScreenPoint({6, 0, 0});
    ASSERT_TRUE(Physics::Raycast(cam->ScreenPointToRay(Vector2(s)), hit));
    EXPECT_EQ(Name(hit), "off");
}
