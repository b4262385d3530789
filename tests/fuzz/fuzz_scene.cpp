// Arbitrary bytes as a scene file: the loader must log and go on, never crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/FieldReader.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneLoader.h"
#include "engine/resources/SceneWriter.h"

namespace {

enum class Mode { Off = 0, On = 1 };
// ENGINE_ENUM_NAMES stands outside the enum and before Part and Everything, so the names are known
// by the time Everything::Serialize hands a Mode to the reader.
ENGINE_ENUM_NAMES(Mode, {"Off", Mode::Off}, {"On", Mode::On})

struct Part {
    double weight = 0;
    std::vector<std::string> names;
    Engine::Ref<Engine::GameObject> owner;
    // Nested fields go through the same reader as the component's own. Part is used as a single
    // value, as a vector element and as a map value, so this one chain is reached at three depths
    // of JSON.
    void Serialize(Engine::FieldReader& f) { f("weight", weight)("names", names)("owner", owner); }
};

// One component with many kinds of field, so that a single scene text can reach the conversions
// for numbers, enums, vectors, ranges, containers and references. A new kind of field needs a
// member here and an entry in Serialize, or the fuzzer won't reach it.
class Everything : public Engine::Component {
    ENGINE_COMPONENT(Everything)
public:
    bool b = false;
    int i = 0;
    std::uint8_t small = 0;
    std::int64_t big = 0;
    float f = 0;
    double d = 0;
    std::string s;
    Mode mode = Mode::Off;
    Engine::Vector2 v2{0};
    Engine::Vector3 v3{0};
    Engine::Vector4 color{1};
    Engine::Quaternion q{1, 0, 0, 0};
    Engine::AssetPath asset;
    Engine::IntRange ir;
    Engine::FloatRange fr;
    std::vector<bool> flags;
    std::vector<Part> parts;
    Part part;
    Engine::Ref<Everything> other;
    // Raw pointers start as null because a scene may leave them out; Update tests each one before
    // use.
    Engine::GameObject* target = nullptr;
    Engine::Transform* point = nullptr;
    std::vector<Engine::Ref<Engine::GameObject>> targets;
    std::map<std::string, Part> byName;
    std::optional<Engine::Ref<Everything>> maybe;

    // These keys are the names a scene text must use. Box.json in WritePrefabs sets "target" and
    // "point", so renaming either key leaves that prefab's references unread.
    void Serialize(Engine::FieldReader& r) {
        r("b", b)("i", i)("small", small)("big", big)("f", f)("d", d)("s", s)("mode", mode)("v2", v2)("v3",
                                                                                                      v3);
        r("color", color)("q", q)("asset", asset)("ir", ir)("fr", fr)("flags", flags)("parts", parts)("part",
                                                                                                      part);
        r("other", other)("target", target)("point", point)("targets", targets)("byName", byName)("maybe",
                                                                                                  maybe);
    }
    // Runs inside Loop::Frame. Following the references after loading and copying makes a stale
    // one show up as a bad memory access. The write to other->i also changes a value that the
    // scene writer saves later.
    void Update() override {
        // Touch what the references point at.
        if (other) other->i += 1;
        if (target) target->name.size();
        if (point) point->position();
        for (auto& t : targets)
            if (t) t->activeInHierarchy();
    }
    ENGINE_SERIALIZED_REFERENCES
};

void WritePrefabs(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "prefabs");
    // Box points at its child in two ways, by id "lid" and by path "Lid". It also nests Ball,
    // which nests Box again, so a scene naming either one sends the loader round a cycle.
    std::ofstream(dir / "prefabs/Box.json") << R"({"name": "Box", "components": [{"type": "Everything",
        "fields": {"target": {"ref": "lid"}, "point": {"path": "Lid"}}}],
        "children": [{"id": "lid", "name": "Lid"}, {"prefab": "prefabs/Ball"}]})";
    std::ofstream(dir / "prefabs/Ball.json")
        << R"({"name": "Ball", "children": [{"prefab": "prefabs/Box"}]})";
    // The text stops in the middle of a value, so parsing this prefab fails while the scene around
    // it may be valid.
    std::ofstream(dir / "prefabs/Broken.json") << R"({"name": )";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetStderrEnabled(false);
    auto dir = std::filesystem::temp_directory_path() / "carts-fuzz-scene";
    WritePrefabs(dir);
    Engine::Application::SetContentPath(dir.string());
    Engine::Application::SetPersistentDataPath((dir / "profile").string());
    // Registration comes before the first input, so that "type": "Everything" in a scene or in
    // Box.json can be resolved.
    Engine::ComponentRegistry::Register<Everything>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input has no terminating NUL, so its length must travel with the pointer.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (Engine::SceneLoader::LoadSceneFromText("fuzz", text)) {
        Engine::Loop::Frame(1.0 / 30.0);
        // A copy of each root, to run the reference remapping as well.
        for (Engine::GameObject* root : Engine::SceneManager::ActiveScene().GetRootGameObjects()) {
            Engine::GameObject::Instantiate(root);
            // Only the first root is copied: the loop ends before it goes back to the list of
            // roots after Instantiate.
            break;
        }
        Engine::Loop::Frame(1.0 / 30.0);
        // What the writer makes of it loads again.
        nlohmann::json written = Engine::SceneWriter::WriteScene(Engine::SceneManager::ActiveScene());
        // Strings from the input may hold invalid UTF-8, on which dump throws by default. With
        // replace it writes a substitute character, and the text reaches the loader.
        Engine::SceneLoader::LoadSceneFromText(
            "again", written.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    // Runs for refused texts too, so that the next input doesn't start among this one's objects.
    Engine::Loop::ResetAll();
    return 0;
}
