#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/gl/Renderer.h"
#include "engine/platform/Desktop.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "support/TestWindow.h"

using namespace Engine;

namespace {

// A grey floor, a still red box on it and a white box sliding to and fro above it, casting its shadow on
// the floor, under a sun from high up. The still things are kept in a picture that frames copy; what a
// frame shows must be what a full draw of everything shows, also right after a still thing changed.
class StillPicture : public TestSupport::WindowTest {
protected:
    StillPicture() : WindowTest("gl-still-picture", 320, 320) {}
    void SetUp() override {
        WindowTest::SetUp();
        if (!open_) return;
        auto lit = Material::Create(Material::Shader::Lit, Colors::White(), "Lit");
        auto* floor = GameObject::Create("Floor")->AddComponent<MeshRenderer>();
        floor->mesh = Mesh::Plane(40, 40, Colors::Hex(0xB0B0B0));
        floor->sharedMaterial = lit;
        floor->castShadows = false;
        auto* boxGo = GameObject::Create("Box");
        boxGo->transform().SetPosition({-3, 1, 2});
        box_ = boxGo->AddComponent<MeshRenderer>();
        box_->mesh = Mesh::Box({2, 2, 2});
        box_->sharedMaterial = Material::Create(Material::Shader::Lit, Colors::Hex(0xD03030), "Red");
        auto* moverGo = GameObject::Create("Mover");
        mover_ = moverGo->AddComponent<MeshRenderer>();
        mover_->mesh = Mesh::Box({2, 0.5f, 2});
        mover_->sharedMaterial = lit;
        auto* sun = GameObject::Create("Sun");
        sun->transform().SetRotation(LookRotation({0.2f, -1, 0.3f}, {0, 0, 1}));
        sun->AddComponent<Light>()->shadowStrength = 0.8f;
        auto* camGo = GameObject::Create("Camera");
        camGo->transform().SetPosition({0, 12, -10});
        camGo->transform().LookAt({0, 0, 0});
        camera_ = camGo->AddComponent<Camera>();
        camera_->clearFlags = Camera::ClearFlags::Color;
        camera_->backgroundColor = Colors::Hex(0x203040);
    }
    // Frames with the mover sliding a little each: long enough for the others to count as still.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            ++step_;
            mover_->transform().SetPosition({2.f + 1.5f * std::sin(0.07f * float(step_)), 3.f, 0.f});
            Desktop::RunFrames(1);
        }
    }
    // The frame drawn again now (nothing moved since the last one), with or without the kept picture.
    std::vector<std::uint8_t> Draw(bool picture) {
        auto* r = Desktop::renderer();
        r->keepStillPicture = picture;
        const int w = Desktop::drawableWidth(), h = Desktop::drawableHeight();
        r->Render(w, h);
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(r->ReadPixels(w, h, rgba));
        r->keepStillPicture = true;
        return rgba;
    }
    // Pixels that differ by more than a little (summed over the channels).
    static int Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int n = 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24;
        return n;
    }
    // Brightness (0..3) of the world point p in a drawn frame.
    float At(const std::vector<std::uint8_t>& rgba, Vector3 p) {
        const Vector3 s = camera_->WorldToScreenPoint(p);
        const size_t i = (size_t(s.y) * size_t(Desktop::drawableWidth()) + size_t(s.x)) * 4;
        return (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 255.f;
    }

    MeshRenderer *box_ = nullptr, *mover_ = nullptr;
    Camera* camera_ = nullptr;
    int step_ = 0;
};

}  // namespace

TEST_F(StillPicture, FramesShowWhatAFullDrawShowsAfterEachChange) {
    if (!open_) GTEST_SKIP() << "No GL context can be created on this machine (no GL driver)";
    struct Case {
        const char* change;
        std::function<void()> apply;
    };
    const Case cases[] = {
        {"nothing", [] {}},
        {"the still box is hidden", [&] { box_->gameObject()->SetActive(false); }},
        {"it shows again", [&] { box_->gameObject()->SetActive(true); }},
        {"it turns blue", [&] { box_->color = Colors::Hex(0x3030D0); }},
        {"its material turns green", [&] { box_->sharedMaterial->SetColor(Colors::Hex(0x30D030)); }},
        {"it moves", [&] { box_->transform().SetPosition({-5, 1, -2}); }},
    };
    Run(150);  // the box and the floor count as still; the mover keeps moving
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        Run(1);
        EXPECT_TRUE(Desktop::renderer()->stats().stillPicture) << "the frame was drawn from the kept picture";
        const auto kept = Draw(true);
        EXPECT_FALSE(Desktop::renderer()->stats().pictureRedrawn) << "nothing changed since the last frame";
        EXPECT_GT(Desktop::renderer()->stats().shadowDecals, 0);
        const auto full = Draw(false);
        EXPECT_FALSE(Desktop::renderer()->stats().stillPicture);
        EXPECT_LT(Differing(kept, full), 80) << "of " << kept.size() / 4 << " pixels";
        Run(1);  // the next frame makes the picture again after the full draw
    }
    // The mover's shadow lies on the floor of the kept picture.
    Run(3);
    const auto kept = Draw(true);
    const Vector3 m = mover_->transform().position();
    const Vector3 L = glm::normalize(Vector3(0.2f, -1, 0.3f));
    const Vector3 under = m + L * (m.y / -L.y);
    EXPECT_LT(At(kept, under), 0.8f * At(kept, {under.x, 0, under.z - 6}));
}

TEST_F(StillPicture, ACameraMoveIsDrawnWholeAndThenKeptAgain) {
    if (!open_) GTEST_SKIP() << "No GL context can be created on this machine (no GL driver)";
    Run(150);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        camera_->transform().SetPosition({float(k) - 1.f, 12, -10});
        camera_->transform().LookAt({0, 0, 0});
        Run(1);
        EXPECT_FALSE(Desktop::renderer()->stats().stillPicture) << "a moving camera draws everything";
        Run(1);
        EXPECT_TRUE(Desktop::renderer()->stats().stillPicture);
        EXPECT_TRUE(Desktop::renderer()->stats().pictureRedrawn) << "held still, the view is kept again";
        const auto kept = Draw(true);
        const auto full = Draw(false);
        EXPECT_LT(Differing(kept, full), 80);
        Run(1);
    }
}
