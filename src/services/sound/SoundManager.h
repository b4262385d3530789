#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/resources/Singleton.h"
#include "services/sound/SoundList.h"

namespace Kelvara {

// The game's one sound player: named effects from a pool of sources that only grows, one music track,
// and the player's sound, music and vibration settings in the plain preferences.
class SoundManager : public Engine::SingletonBehaviour<SoundManager> {
    ENGINE_COMPONENT(SoundManager)
public:
    static constexpr const char* FullName = "Kelvara::SoundManager";

    // A list walked round and round.
    struct CyclicSources {
        std::vector<Engine::AudioSource*> items;
        std::size_t index = 0;
        Engine::AudioSource* next() {
            if (items.empty()) return nullptr;
            index = (index + 1) % items.size();
            return items[index];
        }
        std::size_t Count() const { return items.size(); }
    };

    CyclicSources Sources;
    Engine::AudioSource* MusicSource = nullptr;

    // Each returns the source used, or none.
    Engine::AudioSource* Play(const std::string& name, bool loop = false);
    Engine::AudioSource* Play(const char* name, bool loop = false) {
        return Play(std::string(name ? name : ""), loop);
    }
    Engine::AudioSource* Play(const SoundName& name, bool loop = false) { return Play(name.Name, loop); }
    Engine::AudioSource* Play(const std::shared_ptr<Engine::AudioClip>& clip, bool loop = false);
    Engine::AudioSource* Play(const std::string& name, const Engine::Vector3& position, bool loop = false);
    Engine::AudioSource* Play(const char* name, const Engine::Vector3& position, bool loop = false) {
        return Play(std::string(name ? name : ""), position, loop);
    }
    Engine::AudioSource* Play(const SoundName& name, const Engine::Vector3& position, bool loop = false) {
        return Play(name.Name, position, loop);
    }
    Engine::AudioSource* Play(const std::shared_ptr<Engine::AudioClip>& clip, const Engine::Vector3& position,
                              bool loop = false);
    // None or no element plays nothing; one plays it; more play one drawn at random.
    Engine::AudioSource* Play(const std::vector<SoundName>& names, bool loop = false);
    Engine::AudioSource* Play(const std::vector<SoundName>& names, const Engine::Vector3& position,
                              bool loop = false);
    Engine::AudioSource* Play(const std::vector<std::shared_ptr<Engine::AudioClip>>& clips,
                              bool loop = false);
    Engine::AudioSource* Play(const std::vector<std::shared_ptr<Engine::AudioClip>>& clips,
                              const Engine::Vector3& position, bool loop = false);

    Engine::AudioSource* PlayClick() { return Play(std::string("ButtonClick"), false); }

    void PlayMusic(const std::string& name);
    void PlayMusic(const char* name) { PlayMusic(std::string(name ? name : "")); }
    void PlayMusic(const SoundName& name) { PlayMusic(name.Name); }

    float SoundVolume() const { return soundVolume; }
    void SetSoundVolume(float value);
    float MusicVolume() const { return musicVolume; }
    void SetMusicVolume(float value);
    bool Vibration() const { return vibration; }
    void SetVibration(bool value);

    // Vibrates the device when vibration is on.
    void Vibrate();

    void Awake() override;

private:
    Engine::AudioSource* GetSource();
    Engine::AudioSource* CreateSource(const std::string& name, float volume);
    Engine::AudioSource* PlayOn(Engine::AudioSource* source, const std::shared_ptr<Engine::AudioClip>& clip,
                                const Engine::Vector3* position, bool loop);

    float soundVolume = 1;
    float musicVolume = 1;
    bool vibration = false;
};

// Lets scene files and prefabs name SoundManager; the program calls it at start-up.
void RegisterSoundComponents();

}  // namespace Kelvara
