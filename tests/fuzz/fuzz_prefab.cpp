// Arbitrary bytes as a prefab file, instantiated the way scenes and pools do it, with the engine's own
// components registered (render, UI, animation, navigation): the loader logs and goes on, never crashes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/Renderers.h"
#include "engine/resources/Resources.h"
#include "engine/ui/UI.h"

namespace {
std::filesystem::path Dir() {
    return std::filesystem::temp_directory_path() / ("carts-fuzz-prefab-" + std::to_string(::getpid()));
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetStderrEnabled(false);
    const auto dir = Dir();
    std::filesystem::create_directories(dir / "Prefabs");
    // A prefab the fuzzed one may nest, and one that nests the fuzzed one back.
    std::ofstream(dir / "Prefabs/Inner.json") << R"({"name": "Inner", "components": [{"type": "MeshRenderer"}],
        "children": [{"prefab": "Prefabs/Fuzz"}]})";
    Engine::Application::SetContentPath(dir.string());
    Engine::Application::SetPersistentDataPath((dir / "profile").string());
    Engine::UI::RegisterComponents();
    Engine::RegisterRenderComponents();
    Engine::RegisterAnimComponents();
    Engine::RegisterNavComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(Dir() / "Prefabs/Fuzz.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Engine::Resources::Reload();
    if (Engine::GameObject* go = Engine::Resources::InstantiatePrefab("Prefabs/Fuzz")) {
        Engine::GameObject::Instantiate(go);
        Engine::Loop::Frame(1.0 / 30.0);
    }
    Engine::Loop::ResetAll();
    return 0;
}
