/*
 * Checks how a camera maps world points to screen pixels and back, how it makes rays from pixels,
 * and which camera counts as the main one. The tests build cameras through one helper and then
 * change fields directly, so the conversions have to follow the current values. Screen size and
 * the set of cameras are global, which is why the fixture resets the scene and the loops destroy
 * each camera before making the next.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

using namespace Engine;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Loop::ResetAll();
        // The literal pixels below depend on this size: the centre is (270, 480) and the aspect
        // 0.5625.
        Screen::SetSize(540, 960);
    }
    void TearDown() override { Loop::ResetAll(); }

    // Sets the values of both projections, so a test can switch orthographic later. The position
    // comes first because LookAt turns the camera from where it stands.
    Camera* MakeCamera(bool ortho, Vector3 position, Vector3 target) {
        auto* go = GameObject::Create("Main Camera");
        go->transform().SetPosition(position);
        go->transform().LookAt(target);
        auto* cam = go->AddComponent<Camera>();
        cam->orthographic = ortho;
        cam->orthographicSize = 8;
        cam->fieldOfView = 50;
        return cam;
    }
};

void ExpectNear(const Vector3& a, const Vector3& b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

}  // namespace

TEST_F(CameraTest, WorldScreenRoundTripForBothProjections) {
    struct Case {
        bool ortho;
        Vector3 position, target;
    };
    const Case cases[] = {
        {false, {0, 0, -10}, {0, 0, 0}},
        {false, {12, 15, -14}, {2, 0, 3}},
        {true, {0, 20, -20}, {0, 0, 0}},
        {true, {-5, 8, 6}, {1, 0, -2}},
    };
    const Vector3 points[] = {{0, 0, 0}, {3, 1, -2}, {-4, 2, 5}, {1.5f, -0.5f, 0.25f}};
    for (const auto& c : cases) {
        auto* cam = MakeCamera(c.ortho, c.position, c.target);
        for (const auto& p : points) {
            // The z of a screen point is its depth. The way back needs it, since a pixel alone
            // only fixes a line.
            Vector3 s = cam->WorldToScreenPoint(p);
            EXPECT_GT(s.z, 0) << "the point is in front of the camera";
            ExpectNear(cam->ScreenToWorldPoint(s), p, 1e-3f, "world → screen → world");
            Ray ray = cam->ScreenPointToRay(Vector2(s));
            // The ray through the point's pixel passes through the point.
            Vector3 toPoint = p - ray.origin;
            // The dot product is the distance along the ray only for a direction of unit length.
            // It picks the ray's closest point to p, which equals p only if the ray passes through
            // it.
            float along = glm::dot(toPoint, ray.direction);
            ExpectNear(ray.GetPoint(along), p, 1e-3f, "ray through the projected pixel");
        }
        GameObject::DestroyImmediate(cam->gameObject());
    }
}

TEST_F(CameraTest, CentreRayIsForwardAndPictureIsNotMirrored) {
    for (bool ortho : {false, true}) {
        auto* cam = MakeCamera(ortho, {0, 0, -10}, {0, 0, 0});
        Ray centre = cam->ScreenPointToRay(Vector2(270, 480));
        ExpectNear(centre.direction, Axis::Forward, 1e-5f, "centre ray looks forward");
        ExpectNear(cam->WorldToScreenPoint({0, 0, 0}), {270, 480, 10}, 1e-3f, "target at the centre");

        // +X is to the right of the screen and +Y up (screen origin bottom-left).
        Vector3 right = cam->WorldToScreenPoint({1, 0, 0});
        Vector3 up = cam->WorldToScreenPoint({0, 1, 0});
        // Only the side is checked, as the amount depends on the projection: one unit is 480 / 8 =
        // 60 pixels in orthographic, but about 103 in perspective at depth 10.
        EXPECT_GT(right.x, 270.f);
        EXPECT_NEAR(right.y, 480.f, 1e-3f);
        EXPECT_GT(up.y, 480.f);
        EXPECT_NEAR(up.x, 270.f, 1e-3f);
        GameObject::DestroyImmediate(cam->gameObject());
    }
}

TEST_F(CameraTest, FieldOfViewAndOrthographicSizeSpanTheScreenHeight) {
    auto* cam = MakeCamera(false, {0, 0, 0}, {0, 0, 1});
    cam->fieldOfView = 90;
    // At distance 5 a 90° vertical field of view spans ±5 vertically.
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 5, 5}).y, 960.f, 1e-2f);
    EXPECT_NEAR(cam->WorldToScreenPoint({0, -5, 5}).y, 0.f, 1e-2f);
    cam->orthographic = true;
    cam->orthographicSize = 4;
    // Orthographic size is half the visible height, so y = 4 reaches the top edge, and the depth
    // of 30 makes no difference.
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 4, 30}).y, 960.f, 1e-2f);
    // Width follows the aspect: 4 * 540/960 = 2.25.
    EXPECT_NEAR(cam->WorldToScreenPoint({2.25f, 0, 30}).x, 540.f, 1e-2f);
}

TEST_F(CameraTest, ViewportRectLimitsThePixels) {
    auto* cam = MakeCamera(false, {0, 0, -10}, {0, 0, 0});
    // The rect is in fractions of the screen, from the bottom left: x = 0.5 * 540 = 270 and height
    // = 0.5 * 960 = 480.
    cam->rect = {0.5f, 0, 0.5f, 0.5f};
    Rect r = cam->pixelRect();
    EXPECT_EQ(r, Rect(270, 0, 270, 480));
    Vector3 s = cam->WorldToScreenPoint({0, 0, 0});
    // Screen points stay in whole-screen pixels, not relative to the viewport: 270 + 270 / 2 =
    // 405, and 480 / 2 = 240.
    EXPECT_NEAR(s.x, 405.f, 1e-3f);
    EXPECT_NEAR(s.y, 240.f, 1e-3f);
}

TEST_F(CameraTest, MainCameraSkipsInactiveDisabledAndUntagged) {
    EXPECT_EQ(Camera::main(), nullptr);
    auto* a = MakeCamera(false, {0, 0, 0}, {0, 0, 1});
    auto* b = MakeCamera(false, {0, 0, 0}, {0, 0, 1});
    // Both cameras qualify by default, and the one created first wins.
    EXPECT_EQ(Camera::main(), a);
    a->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    a->gameObject()->SetActive(true);
    // With b still disabled, clearing this flag leaves no main camera, although the object is
    // still named "Main Camera".
    a->isMainCamera = false;
    EXPECT_EQ(Camera::main(), nullptr);
    // The list keeps a, which is enabled but no longer main, and leaves out the disabled b.
    EXPECT_EQ(Camera::allCameras().size(), 1u);
    GameObject::DestroyImmediate(a->gameObject());
    EXPECT_TRUE(Camera::allCameras().empty());
}
