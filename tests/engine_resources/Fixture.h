/*
 * Gives the resource tests a shared engine environment and component types to load, write and
 * copy. ResourcesTest resets the engine around each test, points it at the fixture content and a
 * temporary data folder, then registers Probe and Tag so that JSON can name them. Probe's
 * Serialize hands its fields to a FieldReader, while its Awake records which references were
 * already set, so a test can tell early resolution from late. Frames drives the loop by hand, and
 * Dump turns captured log lines into failure messages.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/FieldReader.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneLoader.h"
#include "support/Paths.h"

namespace Tests {

enum class Kind { Small = 0, Big = 1, Huge = 7 };
// Huge has a value but no entry in this table, so the text "Huge" is refused on reading and the
// field keeps its default. The bad-content scene relies on that.
ENGINE_ENUM_NAMES(Kind, {"Small", Kind::Small}, {"Big", Kind::Big})

struct Nested {
    double cost = 0;
    std::vector<std::string> tags;
    Engine::Ref<Engine::GameObject> owner;
    void Serialize(Engine::FieldReader& f) { f("cost", cost)("tags", tags)("owner", owner); }
};

// A component with one field of every kind the reader supports.
class Probe : public Engine::Component {
    ENGINE_COMPONENT(Probe)
public:
    std::string label = "default";
    int count = 0;
    float speed = 1;
    bool flag = false;
    Kind kind = Kind::Small;
    Engine::Vector3 offset{0, 0, 0};
    Engine::Quaternion turn{1, 0, 0, 0};
    Engine::Vector4 tint{1, 1, 1, 1};
    std::vector<int> list;
    Nested nested;
    Engine::AssetPath asset;
    Engine::IntRange range{0, 0};
    Engine::Ref<Probe> other;
    Engine::GameObject* target = nullptr;
    Engine::Transform* point = nullptr;
    std::vector<Engine::Ref<Engine::GameObject>> targets;
    std::map<std::string, int> prices;
    std::optional<float> limit;
    std::optional<Engine::Ref<Engine::GameObject>> maybe;

    // What the references looked like when the component woke up.
    bool awake = false;
    // These two are written once, in Awake, and stay false if it never runs. Checking other or
    // target after a load would not show when they were filled.
    bool otherSetAtAwake = false;
    bool targetSetAtAwake = false;

    void Serialize(Engine::FieldReader& f) {
        f("label", label)("count", count)("speed", speed)("flag", flag)("kind", kind)("offset", offset);
        f("turn", turn)("tint", tint)("list", list)("nested", nested)("asset", asset)("range", range);
        f("other", other)("target", target)("point", point)("targets", targets)("prices", prices)(
            "limit", limit)("maybe", maybe);
    }
    void Awake() override {
        awake = true;
        otherSetAtAwake = static_cast<bool>(other);
        targetSetAtAwake = target != nullptr;
    }
    ENGINE_SERIALIZED_REFERENCES
};

class Tag : public Engine::Component {
    ENGINE_COMPONENT(Tag)
public:
    std::string text;
    void Serialize(Engine::FieldReader& f) { f("text", text); }
};

// Runs in each SetUp, so the same types are registered again for every test that shares a process.
inline void RegisterTestComponents() {
    Engine::ComponentRegistry::Register<Probe>();
    Engine::ComponentRegistry::Register<Tag>();
}

inline std::string FixtureContent() {
    return std::string(TestSupport::SourceDir) + "/tests/engine_resources/content";
}

// Every test starts from an empty engine, reading the fixture content.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Loop::ResetAll();
        Engine::SceneLoader::CancelAll();
        Engine::Resources::Reload();
        Engine::Application::SetContentPath(FixtureContent());
        // The seed and the test name make up the folder name, so tests with different names in one
        // run do not write into each other's files.
        temp_ = std::filesystem::temp_directory_path() /
                ("carts-resources-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(temp_);
        Engine::Application::SetPersistentDataPath(temp_.string());
        RegisterTestComponents();
    }
    void TearDown() override {
        Engine::SceneLoader::CancelAll();
        Engine::Loop::ResetAll();
        Engine::Resources::Reload();
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing, so a
        // leftover folder cannot fail a test.
        std::filesystem::remove_all(temp_, ec);
    }
    void Frames(int n, double dt = 1.0 / 30.0) {
        // Time advances only through these calls. With the default step, Frames(3) is three frames
        // of 1/30 s, a tenth of a second in all.
        for (int i = 0; i < n; ++i) Engine::Loop::Frame(dt);
    }
    std::filesystem::path temp_;
};

// The warning and error lines of a capture, for failure messages.
inline std::string Dump(const Engine::LogCapture& log) {
    std::string out;
    for (auto& t : log.Texts(Engine::LogLevel::Warning)) out += "  " + t + "\n";
    return out;
}

}  // namespace Tests
