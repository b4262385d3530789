// The icon atlas's cache manifest from disk: any text is refused or gives cells inside the picture.
// The first byte picks the picture's size; with its low bit set the current signature is put into a
// manifest that parses, so the cells themselves are reached.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/text/IconAtlas.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int width = 128 << (data[0] >> 5 & 3), height = 128 << (data[0] >> 3 & 3);
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_object()) {
            j["signature"] = Engine::IconAtlas::ManifestSignature();
            text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
    }
    const auto cells = Engine::IconAtlas::ReadManifest(text, width, height);
    if (!cells) return 0;
    for (const auto& [name, c] : *cells)
        if (c.x < 0 || c.y < 0 || c.w <= 0 || c.h <= 0 || c.x + c.w > width || c.y + c.h > height)
            __builtin_trap();
    return 0;
}
