/*
 * Turns JSON text into a section's values without leaving the section half restored.
 */
#include "core/persistence/StoredInfo.h"

#include "engine/core/Log.h"

namespace Data {

nlohmann::json ParseJson(const std::string& text) {
    return nlohmann::json::parse(text);
}

bool StoredInfo::SetValues(const std::string& data) {
    // Reading goes into a fresh section first, so an error midway through ReadJson leaves this one
    // unchanged; only a complete read is copied over.
    std::unique_ptr<StoredInfo> fresh;
    try {
        nlohmann::json j = ParseJson(data);
        if (!j.is_object())
            throw nlohmann::json::type_error::create(302, "the section is not a JSON object", nullptr);
        fresh = Fresh();
        fresh->ReadJson(j);
    } catch (const nlohmann::json::exception& e) {
        Engine::Debug::LogError("Section \"" + Key() + "\" not restored: " + e.what());
        return false;
    }
    SetValues(fresh.get());
    return true;
}

}  // namespace Data
