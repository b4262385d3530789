/*
 * Plays effects through a ring of pooled audio sources and music through one looping source, and
 * keeps the volume and vibration settings in the preferences. The Play overloads reduce a name, or
 * one pick from a list, to a clip, which PlayOn starts on a source from GetSource. An active
 * object marks its source as busy; after a one-shot, a delayed call switches it off again. Awake
 * has to run first, since it builds the pool.
 */
#include "services/sound/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Device.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/storage/Preferences.h"
#include "engine/tween/Tween.h"

namespace Kelvara {

using Engine::AudioClip;
using Engine::AudioSource;
using Engine::GameObject;
using Engine::Preferences;

namespace {
constexpr int InitialSources = 20;
constexpr float SourceMinDistance = 10;
constexpr float SourceMaxDistance = 1000;

// A stored level outside 0..1 (or not a number) would make every sound silent or distorted.
float Level(float value) {
    // The finite test comes first because clamp lets NaN through. So 1.7 gives 1, -0.2 gives 0 and
    // NaN gives 1.
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 1.0f;
}

void StoreFloat(const char* key, float value) {
    // The key test matters on a new profile: GetFloat falls back to 1, so a first value of 1 would
    // look unchanged and not be saved.
    const bool changed = !Preferences::HasKey(key) || Preferences::GetFloat(key, 1) != value;
    Preferences::SetFloat(key, value);
    if (changed) Preferences::Save();
}

template <class T>
const T* PickOne(const std::vector<T>& items) {
    // The result points into the caller's list and is valid only as long as that list; null means
    // there was nothing to pick.
    if (items.empty()) return nullptr;
    if (items.size() == 1) return &items[0];
    return Engine::GetRandom(items);
}
}  // namespace

void SoundManager::Awake() {
    SingletonBehaviour::Awake();
    // A duplicate stops here, before it creates sources or writes settings.
    if (isDuplicate()) return;

    GameObject* music = GameObject::Create("MusicSource", gameObject());
    MusicSource = music->AddComponent<AudioSource>();
    MusicSource->playOnAwake = false;
    MusicSource->loop = true;

    for (int i = 0; i < InitialSources; ++i) {
        AudioSource* source = CreateSource("AudioSource" + std::to_string(i), 1);
        // Inactive means free to GetSource.
        source->gameObject()->SetActive(false);
    }

    // The setters run after the sources exist: the volumes are pushed into them, and SetVibration
    // ignores calls while the pool is empty.
    SetSoundVolume(Preferences::GetFloat("soundLevel", 1));
    SetMusicVolume(Preferences::GetFloat("musicLevel", 1));
    SetVibration(Preferences::GetInt("vibration", 0) == 1);
}

AudioSource* SoundManager::CreateSource(const std::string& name, float volume) {
    GameObject* go = GameObject::Create(name, gameObject());
    auto* source = go->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->minDistance = SourceMinDistance;
    source->maxDistance = SourceMaxDistance;
    source->volume = volume;
    Sources.items.push_back(source);
    return source;
}

// Looks at one source only, the next in the ring, and does not search on for a free one. With 20
// sources the 21st call comes back to items[1]; if that is still active, AudioSource20 is appended
// and the following call goes on to items[2].
AudioSource* SoundManager::GetSource() {
    AudioSource* source = Sources.next();
    if (!source || !source->gameObject()) return nullptr;
    if (!source->gameObject()->activeSelf()) return source;
    // Still playing: the pool grows by one rather than cutting a sound short.
    return CreateSource("AudioSource" + std::to_string(Sources.Count()),
                        Level(Preferences::GetFloat("soundLevel", 1)));
}

// The clip must not be null, which the callers check; a null source is logged and gives null.
AudioSource* SoundManager::PlayOn(AudioSource* source, const std::shared_ptr<AudioClip>& clip,
                                  const Engine::Vector3* position, bool loop) {
    if (!source) {
        Engine::Debug::LogError("AudioSource is null");
        return nullptr;
    }
    // Both branches set spatialBlend, because a reused source still carries the value of its last
    // play.
    if (position) {
        source->gameObject()->transform().SetPosition(*position);
        source->spatialBlend = 1;
    } else {
        source->spatialBlend = 0;
    }
    source->loop = loop;
    source->clip = clip;
    // A return to the pool still pending from an earlier play must not cut this one short.
    Engine::Tween::KillTarget(source->gameObject());
    if (!loop) {
        // Back to the pool once the clip is over (real time: a paused game still hears its clicks end).
        Engine::Ref<GameObject> owner(source->gameObject());
        // A 0.4 s clip frees its source after 0.5 s. The target set here is what lets KillTarget
        // find this call on the next play, and the Ref covers an object destroyed in the meantime.
        // A looping play gets no such call and stays busy until its object is deactivated.
        Engine::Tween::DelayedCall(clip->length() + 0.1f, [owner] {
            if (GameObject* go = owner.get()) go->SetActive(false);
        }).SetTarget(source->gameObject());
    }
    source->gameObject()->SetActive(true);
    source->Play();
    return source;
}

AudioSource* SoundManager::Play(const std::string& name, bool loop) {
    auto clip = SoundList::GetSound(name);
    if (!clip) {
        Engine::Debug::LogWarning("Sound " + name + " doesn't exist");
        return nullptr;
    }
    return Play(clip, loop);
}

AudioSource* SoundManager::Play(const std::string& name, const Engine::Vector3& position, bool loop) {
    auto clip = SoundList::GetSound(name);
    if (!clip) {
        Engine::Debug::LogWarning("Sound " + name + " doesn't exist");
        return nullptr;
    }
    return Play(clip, position, loop);
}

AudioSource* SoundManager::Play(const std::shared_ptr<AudioClip>& clip, bool loop) {
    if (!clip) {
        Engine::Debug::LogWarning("Sound clip is missing");
        return nullptr;
    }
    return PlayOn(GetSource(), clip, nullptr, loop);
}

AudioSource* SoundManager::Play(const std::shared_ptr<AudioClip>& clip, const Engine::Vector3& position,
                                bool loop) {
    if (!clip) {
        Engine::Debug::LogWarning("Sound clip is missing");
        return nullptr;
    }
    return PlayOn(GetSource(), clip, &position, loop);
}

AudioSource* SoundManager::Play(const std::vector<SoundName>& names, bool loop) {
    // One draw only: if the drawn name is unknown, nothing plays and no other is tried.
    const SoundName* one = PickOne(names);
    return one ? Play(one->Name, loop) : nullptr;
}

AudioSource* SoundManager::Play(const std::vector<SoundName>& names, const Engine::Vector3& position,
                                bool loop) {
    const SoundName* one = PickOne(names);
    return one ? Play(one->Name, position, loop) : nullptr;
}

AudioSource* SoundManager::Play(const std::vector<std::shared_ptr<AudioClip>>& clips, bool loop) {
    const auto* one = PickOne(clips);
    return one ? Play(*one, loop) : nullptr;
}

AudioSource* SoundManager::Play(const std::vector<std::shared_ptr<AudioClip>>& clips,
                                const Engine::Vector3& position, bool loop) {
    const auto* one = PickOne(clips);
    return one ? Play(*one, position, loop) : nullptr;
}

void SoundManager::PlayMusic(const std::string& name) {
    if (!MusicSource) return;
    auto clip = SoundList::GetSound(name);
    // An unknown name returns before the source is touched, so the current track keeps its clip.
    if (!clip) {
        Engine::Debug::LogWarning("Sound " + name + " doesn't exist");
        return;
    }
    MusicSource->clip = clip;
    MusicSource->Play();
}

void SoundManager::SetSoundVolume(float value) {
    // The limited value is what gets stored and applied, to sources in mid-play as well as free
    // ones.
    soundVolume = Level(value);
    StoreFloat("soundLevel", soundVolume);
    for (AudioSource* source : Sources.items)
        if (source) source->volume = soundVolume;
}

void SoundManager::SetMusicVolume(float value) {
    musicVolume = Level(value);
    StoreFloat("musicLevel", musicVolume);
    if (MusicSource) MusicSource->volume = musicVolume;
}

void SoundManager::SetVibration(bool value) {
    // Without a pool, as before Awake or on a duplicate, neither the field nor the stored setting
    // changes.
    if (Sources.Count() == 0) return;
    vibration = value;
    const int stored = value ? 1 : 0;
    const bool changed = !Preferences::HasKey("vibration") || Preferences::GetInt("vibration", 0) != stored;
    Preferences::SetInt("vibration", stored);
    if (changed) Preferences::Save();
}

void SoundManager::Vibrate() {
    if (vibration) Engine::Device::Vibrate();
}

void RegisterSoundComponents() {
    Engine::ComponentRegistry::Register<SoundManager>();
}

}  // namespace Kelvara
