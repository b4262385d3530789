/*
 * Checks how things in the customers' world look to the player. The first test steps frames and
 * compares a sprite's axes with the camera's, because LookToCamera does its work in the frame
 * update. The others call CustomerVisualObject directly and read which effect objects are active,
 * both for a look built by hand and for one loaded from a prefab file and copied.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "engine/render/Camera.h"
#include "game/customers/CustomerVisualObject.h"
#include "game/customers/LookToCamera.h"

using Game::PartPlace;

using CustomersTest::Step;

namespace {

class LookTest : public CustomersTest::Fixture {};

void ExpectSameDirection(const Engine::Vector3& a, const Engine::Vector3& b) {
    EXPECT_GT(glm::dot(a, b), 0.9999f)
        << a.x << " " << a.y << " " << a.z << " vs " << b.x << " " << b.y << " " << b.z;
}

}  // namespace

TEST_F(LookTest, ASpriteFacesTheViewerTheRightWayRound) {
    auto* sprite = Engine::GameObject::Create("Sign");
    sprite->AddComponent<Game::LookToCamera>();
    sprite->transform().SetEulerAngles({0, 30, 0});
    Run(Step);
    // There is no camera yet, so the sprite has to keep the rotation it was given.
    ExpectSameDirection(sprite->transform().forward(),
                        Engine::QuaternionFromEuler({0, 30, 0}) * Engine::Axis::Forward);

    auto* cameraObject = Engine::GameObject::Create("Camera");
    cameraObject->AddComponent<Engine::Camera>();
    // The camera is not aimed at the sprite: the origin lies straight ahead at yaw 0, while the
    // camera is turned to 20. A sprite that faced the camera's position instead of copying its
    // rotation would fail here.
    cameraObject->transform().SetPosition({0, 10, -10});
    cameraObject->transform().SetEulerAngles({40, 20, 0});
    Run(Step);
    const Engine::Transform& cam = cameraObject->transform();
    // The sprite's image axes are its right and up: the camera's, so it is not mirrored.
    ExpectSameDirection(sprite->transform().right(), cam.right());
    ExpectSameDirection(sprite->transform().up(), cam.up());
    // Its plane is parallel to the screen.
    ExpectSameDirection(sprite->transform().forward(), cam.forward());

    // `cam` is a reference, so the check below reads the new rotation. It shows that the sprite
    // follows a moving camera and is not turned just once.
    cameraObject->transform().SetEulerAngles({60, -90, 0});
    Run(Step);
    ExpectSameDirection(sprite->transform().right(), cam.right());
}

TEST_F(LookTest, ALookFromThePoolShowsOnlyTheProductsOfItsNewCustomer) {
    auto* lookObject = Engine::GameObject::Create("Look");
    auto* look = lookObject->AddComponent<Game::CustomerVisualObject>();
    struct Part {
        PartPlace place;
        const char* name;
    };
    std::vector<Engine::GameObject*> effects;
    for (const Part& p : {Part{PartPlace::Head, "Cap"}, Part{PartPlace::Arms, "Bag"},
                          Part{PartPlace::Head, "Glasses"}, Part{PartPlace::Chest, "Shirt"}}) {
        auto* effect = Engine::GameObject::Create(p.name, lookObject);
        effects.push_back(effect);
        look->partsVisual.push_back({p.place, effect});
    }
    look->partsVisual.push_back({PartPlace::Legs, nullptr});  // a part without its effect object
    // Reads each effect's own flag in the order Cap, Bag, Glasses, Shirt. The own flag stays
    // meaningful while the whole look is hidden.
    auto active = [&] {
        std::vector<bool> out;
        for (auto* e : effects) out.push_back(e->activeSelf());
        return out;
    };

    auto* body = Engine::GameObject::Create("Body");
    look->Show(body);
    EXPECT_EQ(lookObject->parent(), body);
    EXPECT_EQ(active(), (std::vector<bool>{false, false, false, false}))
        << "the previous customer's products";

    look->Show(PartPlace::Head);
    look->Show(PartPlace::Legs);
    // One place may hold several parts: Head switches on Cap and Glasses together. Legs has no
    // effect object and must be passed over without harm.
    EXPECT_EQ(active(), (std::vector<bool>{true, false, true, false}));
    look->Show(PartPlace::Arms);
    look->Hide(PartPlace::Head);
    EXPECT_EQ(active(), (std::vector<bool>{false, true, false, false}));

    look->Hide();
    EXPECT_FALSE(look->IsActive());
    // Bag was still on when the look was hidden, so this is the real reuse from the pool:
    // attaching to a body has to switch it off again.
    look->Show(body);
    EXPECT_EQ(active(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(LookTest, LooksReadTheirPartsFromPrefabFiles) {
    WritePrefab("Look", R"({
        "name": "Look",
        "components": [{"type": "CustomerVisualObject",
                        "fields": {"partsVisual": [{"Place": "Hair", "Effect": {"ref": "wig"}},
                                                   {"Place": 5, "Effect": {"ref": "shirt"}}]}}],
        "children": [{"id": "wig", "name": "Wig"}, {"id": "shirt", "name": "Shirt"}]
    })");
    // The components refer to children that stand later in the file, so references can be resolved
    // only once all objects exist.
    auto* go = Engine::Resources::InstantiatePrefab("prefabs/Look");
    ASSERT_TRUE(go);
    auto* look = go->GetComponent<Game::CustomerVisualObject>();
    ASSERT_TRUE(look);
    ASSERT_EQ(look->partsVisual.size(), 2u);
    EXPECT_EQ(look->partsVisual[0].Place, PartPlace::Hair);
    // A place may be written by name or by number; 5 is read as Chest.
    EXPECT_EQ(look->partsVisual[1].Place, PartPlace::Chest);
    ASSERT_TRUE(look->partsVisual[0].Effect);
    EXPECT_EQ(look->partsVisual[0].Effect->name, "Wig");

    // A copy's parts are its own objects.
    auto* copy = Engine::GameObject::Instantiate(go, nullptr)->GetComponent<Game::CustomerVisualObject>();
    ASSERT_TRUE(copy && copy->partsVisual[0].Effect);
    // If the copy still pointed to the original's wig, showing a part on one customer would change
    // another one's look.
    EXPECT_EQ(copy->partsVisual[0].Effect->parent(), copy->gameObject());
}
