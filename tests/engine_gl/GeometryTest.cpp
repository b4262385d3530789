#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Loop.h"
#include "engine/gl/Renderer.h"
#include "engine/platform/Desktop.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "support/TestWindow.h"

using namespace Engine;

namespace {

// How much geometry the renderer sends for a scene: coarser copies of round shapes far away.
class Geometry : public TestSupport::WindowTest {
protected:
    Geometry() : WindowTest("gl-geometry") {}
    void SetUp() override {
        WindowTest::SetUp();
        if (!open_) return;
        auto* camGo = GameObject::Create("Camera");
        camGo->transform().SetPosition({0, 0, -10});
        camGo->transform().LookAt({0, 0, 0});
        camera_ = camGo->AddComponent<Camera>();
    }
    const GL::FrameStats& Draw() {
        Desktop::renderer()->Render(Desktop::drawableWidth(), Desktop::drawableHeight());
        return Desktop::renderer()->stats();
    }

    Camera* camera_ = nullptr;
};

int Triangles(const Mesh& m) { return int(m.indices.size() / 3); }

// A fine sphere close by is drawn whole; the further it stands, the further down its chain of coarser
// copies the renderer goes, to the coarsest when it is a few pixels wide.
TEST_F(Geometry, FarRoundShapesAreDrawnWithFewerTriangles) {
    if (!open_) GTEST_SKIP() << "no GL context";
    PrimitiveShape shape;
    shape.type = PrimitiveShape::Type::Sphere;
    shape.segments = 16;
    auto* go = GameObject::Create("Ball");
    auto* ball = go->AddComponent<MeshRenderer>();
    ball->primitive = shape;
    ball->Awake();
    ASSERT_TRUE(ball->mesh && ball->mesh->lod);
    const Mesh* coarsest = ball->mesh.get();
    while (coarsest->lod) coarsest = coarsest->lod.get();

    int previous = 1 << 30;
    for (float distance : {2.f, 20.f, 80.f, 400.f}) {
        SCOPED_TRACE(distance);
        go->transform().SetPosition({0, 0, distance - 10});
        int triangles = Draw().triangles;
        if (distance == 2.f) {
            EXPECT_EQ(triangles, Triangles(*ball->mesh));
        }
        if (distance == 400.f) {
            EXPECT_EQ(triangles, Triangles(*coarsest));
        }
        EXPECT_LE(triangles, previous);
        previous = triangles;
    }
    EXPECT_LT(Triangles(*coarsest), Triangles(*ball->mesh) / 4);
}

}  // namespace
