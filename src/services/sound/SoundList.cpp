/*
 * Turns the clip paths of a data asset into loaded clips and finds them by name. Load fills
 * AudioClips in file order; the first lookup builds a static name map from that list through Init,
 * and GetSound then reads the map alone. Load leaves the map as it is, so after a lookup has been
 * made, newly loaded clips are found by name only once Reset has run.
 */
#include "services/sound/SoundList.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Kelvara {

void SoundList::Load(const nlohmann::json& json) {
    AudioClips.clear();
    auto it = json.find("AudioClips");
    if (it == json.end() || !it->is_array()) {
        Engine::Debug::LogError("SoundList: \"AudioClips\" is missing or not a list");
        return;
    }
    for (const auto& entry : *it) {
        if (!entry.is_string()) {
            Engine::Debug::LogWarning("SoundList: an entry of \"AudioClips\" is not a path: " + entry.dump());
            continue;
        }
        // A clip that does not load is logged by the loader and left out.
        if (auto clip = Engine::AudioClip::Load(entry.get<std::string>()))
            AudioClips.push_back(std::move(clip));
    }
}

void SoundList::Init() {
    if (initialised) return;
    // Set even when the list turns out empty, so a failed load is not retried on each lookup.
    initialised = true;
    sounds.clear();
    for (const auto& clip : Instance().AudioClips) {
        if (!clip) continue;
        if (!sounds.emplace(clip->name, clip).second)
            Engine::Debug::LogWarning("SoundList: the name " + clip->name +
                                      " is used twice; the first is kept");
    }
}

std::shared_ptr<Engine::AudioClip> SoundList::GetSound(const std::string& name) {
    Init();
    auto it = sounds.find(name);
    return it == sounds.end() ? nullptr : it->second;
}

std::vector<std::string> SoundList::GetSoundNames() {
    Init();
    // In the list's order, each name once.
    std::vector<std::string> names;
    for (const auto& clip : Instance().AudioClips)
        if (clip && std::find(names.begin(), names.end(), clip->name) == names.end())
            names.push_back(clip->name);
    return names;
}

void SoundList::Reset() {
    sounds.clear();
    initialised = false;
    Unload();
}

}  // namespace Kelvara
