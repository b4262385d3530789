#pragma once
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/resources/FieldReader.h"
#include "engine/resources/Singleton.h"

namespace Kelvara {

// The name of a sound in the SoundList, as scene authors put it on their objects.
struct SoundName {
    std::string Name;

    SoundName() = default;
    SoundName(std::string name) : Name(std::move(name)) {}
    SoundName(const char* name) : Name(name ? name : "") {}
    bool operator==(const SoundName&) const = default;
    void Serialize(Engine::FieldReader& f) { f("Name", Name); }
};

// Every named clip of the game: the data asset "Kelvara/SoundManager/SoundList", whose "AudioClips" lists
// WAV paths below content/. A clip is known by its file name without the extension.
class SoundList : public Engine::SingletonAsset<SoundList> {
public:
    static std::string AssetPath() { return "Kelvara/SoundManager/SoundList"; }

    std::vector<std::shared_ptr<Engine::AudioClip>> AudioClips;

    void Load(const nlohmann::json& json);

    // Builds the name → clip dictionary once, on first use.
    static void Init();
    static std::shared_ptr<Engine::AudioClip> GetSound(const std::string& name);
    static std::vector<std::string> GetSoundNames();
    // Forgets the asset and the dictionary (tests, content reloads).
    static void Reset();

private:
    static inline std::map<std::string, std::shared_ptr<Engine::AudioClip>> sounds;
    static inline bool initialised = false;
};

}  // namespace Kelvara
