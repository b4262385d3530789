// The shipped people, cars and bubbles the worlds take from the pool: current with their generator, loaded
// without a warning, and complete enough for the code and animators that drive them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "data/catalog/World.h"
#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Sprites.h"
#include "engine/resources/Resources.h"
#include "engine/text/IconAtlas.h"
#include "game/customers/Bubbles.h"
#include "game/customers/CustomerVisualObject.h"
#include "game/customers/WalkingObject.h"
#include "game/effects/Icons.h"
#include "game/effects/MoneyIncomeObject.h"
#include "game/effects/UIEffects.h"
#include "game/startup/Startup.h"
#include "game/vehicles/CustomerCar.h"
#include "store_prefabs.h"
#include "support/Paths.h"
#include "ui/camera/CameraComponents.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

const std::string Content = std::string(TestSupport::SourceDir) + "/content";

// Binary mode keeps the bytes as they are on disk, so a difference in line endings counts as a
// difference. A file that cannot be opened gives an empty string rather than an error, which is
// why the currency test asks whether the file exists first.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test a reset loop, its own profile folder, the shipped content and the registered
// components. These settings belong to the whole process, not to the fixture object, so a test
// that changes more of them has to put them back itself.
class Prefabs : public ::testing::Test {
protected:
    // The content path is set before the resources are reloaded, and the components are registered
    // before a test body instantiates its first prefab, whose components it then looks up by type.
    void SetUp() override {
        Loop::ResetAll();
        profile = fs::temp_directory_path() / ("carts-prefabs-" + std::to_string(::getpid()));
        fs::create_directories(profile);
        Application::SetPersistentDataPath(profile.string());
        Application::SetContentPath(Content);
        Resources::Reload();
        Game::RegisterGameComponents();
        Game::RegisterCameraComponents();
    }
    void TearDown() override {
        Loop::ResetAll();
        // With an error code the removal does not throw, so a folder that cannot be deleted does
        // not fail a test that has passed.
        std::error_code ec;
        fs::remove_all(profile, ec);
    }
    // Every state of the animator played for a few frames.
    static void PlayAll(Animator* animator, std::initializer_list<const char*> states) {
        HeadlessRunner runner(1.0 / 30.0);
        for (const char* state : states) {
            // An expectation, not an assertion, so one run names every missing state. Each state
            // plays for 10 frames of 1/30 s, a third of a second.
            EXPECT_TRUE(animator->HasState(state)) << state;
            animator->Play(state);
            runner.RunFrames(10);
        }
    }
    fs::path profile;
};

}  // namespace

TEST(PrefabFiles, CommittedPrefabsAreCurrent) {
    for (const auto& [path, text] : StoreScenes::BuildPrefabs()) {
        const fs::path committed = fs::path(Content) / path;
        ASSERT_TRUE(fs::exists(committed)) << committed << " is missing: run the store_scenes tool";
        // Comparing inside EXPECT_TRUE keeps the full text of both files out of the failure
        // message, which names only the path.
        EXPECT_TRUE(ReadFile(committed) == text)
            << committed << " is not current: run the store_scenes tool and commit its output";
    }
}

// Every customer set's bodies and looks: a walker with its agent and bubble point, looks that the customer
// animator can move limb by limb and that carry one product effect for each body part a department names.
TEST_F(Prefabs, CustomerBodiesAndLooksOfEveryWorld) {
    // Drops whatever catalogue an earlier test left, so the worlds counted next do not depend on
    // the order of the tests.
    Data::Worlds::SetInstance(nullptr);
    ASSERT_EQ(Data::Worlds::Instance().worlds.size(), 3u);
    for (const auto& world : Data::Worlds::Instance().worlds) {
        SCOPED_TRACE(world->Name);
        auto set = world->Customers;
        ASSERT_TRUE(set);
        // A new capture for each world ties a warning to the world named in the trace.
        LogCapture log;
        // One body serves all the looks of its world in turn: each is shown on it, checked, played
        // and hidden before the next one arrives.
        GameObject* body = Resources::InstantiatePrefab(set->customerBase);
        ASSERT_TRUE(body);
        auto* walker = body->GetComponent<Game::WalkingObject>();
        ASSERT_TRUE(walker);
        EXPECT_TRUE(body->GetComponent<NavMeshAgent>());
        ASSERT_TRUE(walker->bubblePoint);
        EXPECT_GT(walker->bubblePoint->position().y, 1.5f) << "above the head";
        ASSERT_GE(set->defaultCustomerVisuals.size(), 3u) << "customers should not all look alike";
        for (const std::string& visual : set->defaultCustomerVisuals) {
            SCOPED_TRACE(visual);
            GameObject* look = Resources::InstantiatePrefab(visual);
            ASSERT_TRUE(look);
            auto* visualObject = look->GetComponent<Game::CustomerVisualObject>();
            ASSERT_TRUE(visualObject);
            visualObject->Show(body);
            for (Game::PartPlace place : {Game::PartPlace::Head, Game::PartPlace::Hair, Game::PartPlace::Arms,
                                          Game::PartPlace::Chest}) {
                bool found = false;
                // A part counts only when it has both the place and an effect; an entry for the
                // right place with no effect leaves found false.
                for (const auto& part : visualObject->partsVisual)
                    found |= part.Place == place && part.Effect;
                EXPECT_TRUE(found) << "no effect for part " << static_cast<int>(place);
            }
            // Read right after Show and before any state plays, so showing a look must leave all
            // its effects off.
            for (const auto& part : visualObject->partsVisual) EXPECT_FALSE(part.Effect->activeSelf());
            auto* animator = look->GetComponent<Animator>();
            ASSERT_TRUE(animator);
            PlayAll(animator, {"Idle", "Move", "Wait", "Pay"});
            visualObject->Hide();
        }
        // Comparing with an empty list, rather than checking a count, makes a failure print the
        // warnings themselves.
        EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{});
        GameObject::DestroyImmediate(body);
    }
}

TEST_F(Prefabs, CustomerCarsAndTheirBodies) {
    Data::Worlds::SetInstance(nullptr);
    // Only the first world's cars are covered here, unlike the customers, which are checked for
    // every world.
    auto set = Data::Worlds::Instance().First()->Customers;
    ASSERT_TRUE(set);
    LogCapture log;
    GameObject* car = Resources::InstantiatePrefab(set->customerCarBase);
    ASSERT_TRUE(car);
    ASSERT_TRUE(car->GetComponent<Game::CustomerCar>());
    ASSERT_GE(set->carVisuals.size(), 3u);
    for (const std::string& visual : set->carVisuals) {
        SCOPED_TRACE(visual);
        GameObject* body = Resources::InstantiatePrefab(visual);
        ASSERT_TRUE(body);
        auto* look = body->GetComponent<Game::ActiveVisualObject>();
        ASSERT_TRUE(look);
        look->Show(car);
        auto* animator = body->GetComponent<Animator>();
        ASSERT_TRUE(animator);
        // Move is switched on first and off afterwards, so both directions are seen. Each change
        // has 5 frames of 1/30 s, about 0.17 s, to reach its state; a longer transition in the
        // animator would fail here.
        animator->SetBool("Move", true);
        HeadlessRunner(1.0 / 30.0).RunFrames(5);
        EXPECT_EQ(animator->GetCurrentStateInfo(0).name, "Drive");
        animator->SetBool("Move", false);
        HeadlessRunner(1.0 / 30.0).RunFrames(5);
        EXPECT_EQ(animator->GetCurrentStateInfo(0).name, "Idle");
        look->Hide();
    }
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{});
    GameObject::DestroyImmediate(car);
}

TEST_F(Prefabs, TheCustomerBubbleShowsAnEmotion) {
    LogCapture log;
    GameObject* target = GameObject::Create("Target");
    GameObject* bubbleObject = Resources::InstantiatePrefab("Prefabs/Bubbles/CreaturesBubble");
    ASSERT_TRUE(bubbleObject);
    auto* bubble = bubbleObject->GetComponent<Game::WorldBubbleWithEmotion>();
    ASSERT_TRUE(bubble);
    ASSERT_TRUE(bubble->emotionSpriteRenderer);
    ASSERT_TRUE(bubble->iconSpriteRenderer);
    // Every emotion gets a blank sprite, so the test needs no icon atlas. The source is set
    // through a free function and would outlast the test, hence the reset to nullptr below.
    Game::SetEmotionIconSource([](Game::EmotionTypes) { return std::make_shared<Sprite>(); });
    // An emotion without an icon: the bubble must turn on the one renderer and keep the other off,
    // not show an empty icon.
    bubble->Show(&target->transform(), 5, nullptr, Game::EmotionTypes::Sad, nullptr, nullptr);
    HeadlessRunner(1.0 / 30.0).RunFrames(3);
    EXPECT_TRUE(bubble->emotionSpriteRenderer->gameObject()->activeSelf());
    EXPECT_FALSE(bubble->iconSpriteRenderer->gameObject()->activeSelf()) << "no icon given";
    Game::SetEmotionIconSource(nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{});
}

TEST_F(Prefabs, ThePaymentPopUpHasItsTextAndIcon) {
    LogCapture log;
    GameObject* o = Resources::InstantiatePrefab("Prefabs/Effects/MoneyIncomeObject");
    ASSERT_TRUE(o);
    auto* popup = o->GetComponent<Game::MoneyIncomeObject>();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->text && popup->icon);
    // This has to be read before Show, as it is about the prefab's state when it is loaded.
    EXPECT_FALSE(o->activeSelf()) << "the pool's copies start hidden";
    popup->Show(45, nullptr, {0, 0, 0});
    EXPECT_EQ(popup->text->text, "+45");
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{});
}

TEST_F(Prefabs, TheWorkersBubbleFillsItsRing) {
    LogCapture log;
    GameObject* target = GameObject::Create("Worker");
    GameObject* o = Resources::InstantiatePrefab("Prefabs/Bubbles/WorkerBubble");
    ASSERT_TRUE(o);
    auto* bubble = o->GetComponent<Game::WorldBubbleWithProgress>();
    ASSERT_TRUE(bubble);
    ASSERT_TRUE(bubble->iconSpriteRenderer && bubble->shadowSpriteRenderer);
    EXPECT_TRUE(bubble->shadowSpriteRenderer->sprite)
        << "the ring is a built-in shape, there without a window";
    // The bubble is driven through the interface, so the test also holds the component to
    // implementing it.
    Game::IProgressBubble* progress = bubble;
    progress->ShowProgress(&target->transform(), 2, std::make_shared<Sprite>());
    progress->SetProgress(0.4f);
    // Read before any frame has run, so SetProgress must take effect at once and not wait for an
    // update.
    EXPECT_FLOAT_EQ(bubble->FillAmount(), 0.4f);
    EXPECT_TRUE(bubble->shadowSpriteRenderer->gameObject()->activeSelf());
    // 75 frames of 1/30 s are 2.5 s, half a second more than the 2 given to ShowProgress.
    HeadlessRunner(1.0 / 30.0).RunFrames(75);
    EXPECT_FALSE(o->activeSelf()) << "gone after its time";
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{});
}

// Products, buildings, boosters and talents show in bubbles and windows as sprites of the icon atlas: every
// icon the shipped data names has one (a row without it would show the shop's star).
TEST(ContentIcons, EveryIconTheDataNamesIsInTheIconAtlas) {
    // The registry is emptied first so that only the atlas's own names can be found. Blank sprites
    // are enough, since the test asks whether a name resolves and not what it looks like.
    Sprites::Clear();
    for (const auto& i : IconAtlas::DefaultIcons()) Sprites::Register("icons/" + i.name, std::make_shared<Sprite>());
    std::map<std::string, int> checked;
    auto check = [&](const fs::path& file, const std::string& icon) {
        // Counts icons, not files, under the name of the folder that holds the file: a building
        // with an Icon, a WorkerIcon and two UpgradeIcons adds four to "Buildings".
        ++checked[file.parent_path().filename().string()];
        EXPECT_TRUE(Game::IconSprite(icon)) << file.filename() << ": " << icon;
    };
    for (const char* folder : {"Data/World/Products", "Data/World/Buildings", "Data/Bonuses/Buffs", "Data/Bonuses/Talents"})
        for (const auto& entry : fs::directory_iterator(fs::path(Content) / folder)) {
            // With exceptions turned off, a file that is not valid JSON comes back as a discarded
            // value, and the assertion can then name it.
            const auto asset = nlohmann::json::parse(ReadFile(entry.path()), nullptr, false);
            ASSERT_FALSE(asset.is_discarded()) << entry.path();
            for (const char* key : {"Icon", "WorkerIcon"})
                if (asset.contains(key)) check(entry.path(), asset[key].get<std::string>());
            // A file without this list, or without the set below, gives an empty array and the
            // loop does nothing.
            for (const auto& icon : asset.value("UpgradeIcons", nlohmann::json::array())) check(entry.path(), icon);
            // Entries of a set are stricter than the keys above: one without an Icon is still
            // checked, with an empty name, where a missing Icon or WorkerIcon of the file itself
            // is passed over.
            for (const auto& product : asset.value("set", nlohmann::json::array()))
                check(entry.path(), product.value("Icon", ""));
        }
    // The registry is shared by the process, so the blank sprites are taken out again before other
    // tests can find them.
    Sprites::Clear();
    // Without these counts an emptied folder or a renamed key would pass, as nothing would be
    // checked. The talents' number is exact: adding a talent with an icon means raising it.
    EXPECT_GT(checked["Products"], 20);
    EXPECT_EQ(checked["Talents"], 4);
    EXPECT_GE(checked["Buffs"], 2);
    EXPECT_GT(checked["Buildings"], 10);
}

namespace {

TEST_F(Prefabs, TheInterfaceEffectsLoadWithTheirPartsAndStartHidden) {
    LogCapture log;
    for (const char* path : {"Prefabs/Effects/MoneyIncomeObjectUI", "Prefabs/Effects/IconFloat",
                             "Prefabs/Effects/MoneyExplosion", "Prefabs/Effects/IconMover",
                             "Prefabs/Effects/MoneyFountain"}) {
        // Each copy is looked at straight after loading, before anything could show or hide it.
        GameObject* o = Resources::InstantiatePrefab(path);
        ASSERT_TRUE(o) << path;
        EXPECT_FALSE(o->activeSelf()) << path;
    }
    GameObject* text = Resources::InstantiatePrefab("Prefabs/Effects/MoneyIncomeObjectUI");
    EXPECT_TRUE(text->GetComponent<Game::MoneyIncomeObjectUI>()->text);
    EXPECT_TRUE(Resources::InstantiatePrefab("Prefabs/Effects/IconFloat")->GetComponent<Game::IconFloat>()->icon);
    EXPECT_TRUE(Resources::InstantiatePrefab("Prefabs/Effects/IconMover")->GetComponent<Game::IconMover>()->icon);
    GameObject* burst = Resources::InstantiatePrefab("Prefabs/Effects/MoneyExplosion");
    auto* explosion = burst->GetComponent<Game::MoneyExplosion>();
    ASSERT_TRUE(explosion);
    // The authored icon is one of the 60, so Init has to add 59; cloning 60 times would leave 61
    // children.
    explosion->Init(60);
    EXPECT_EQ(burst->childCount(), 60u) << "the authored icon and its 59 clones";
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{});
}

}  // namespace
