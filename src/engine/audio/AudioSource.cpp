/*
 * Holds the playback state of each source and turns its settings into backend parameters. Play and
 * PlayOneShot record the state here first and then tell AudioSystem, which reads it back through
 * friendship and moves the time forward each frame. A source must be registered with AudioSystem
 * to be updated, so each path that starts a sound registers it first.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {

namespace {
std::string Where(const AudioSource& s) {
    return s.gameObject() ? "AudioSource on '" + s.gameObject()->name + "'" : std::string("AudioSource");
}
float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
}  // namespace

// Copies the settings only. Playback state, registration and backend ids stay at their defaults,
// because two objects holding one backend id would each delete it.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      mute(o.mute),
      spatialBlend(o.spatialBlend),
      minDistance(o.minDistance),
      maxDistance(o.maxDistance),
      playOnAwake(o.playOnAwake),
      clipPath_(o.clipPath_) {}

AudioSource::~AudioSource() {
    AudioSystem::Unregister(this);
}

void AudioSource::Serialize(FieldReader& f) {
    f("clip", clipPath_)("volume", volume)("pitch", pitch)("loop", loop)("mute", mute)(
        "spatialBlend", spatialBlend)("minDistance", minDistance)("maxDistance", maxDistance)("playOnAwake",
                                                                                              playOnAwake);
}

void AudioSource::Awake() {
    // A clip already set from code wins over the path from the scene file.
    if (!clip && !clipPath_.empty()) clip = AudioClip::Load(clipPath_.path);
    AudioSystem::Register(this);
}

void AudioSource::OnEnable() {
    AudioSystem::Register(this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
    AudioSystem::Unregister(this);
}

void AudioSource::Play() {
    AudioSystem::EnsureStarted();
    if (!clip) return;
    if (!isActiveAndEnabled()) {
        Debug::LogWarning(Where(*this) + " cannot play while it is disabled");
        return;
    }
    AudioSystem::Register(this);
    // Playback holds on to the clip it started with, so assigning another to clip has no effect
    // until the next Play.
    playingClip_ = clip;
    playing_ = true;
    paused_ = false;
    time_ = 0;
    startFrame_ = Time::frameCount();
    AudioSystem::SourceStarted(this);
}

void AudioSource::Stop() {
    const bool had = playing_ || !oneShots_.empty();
    playing_ = false;
    paused_ = false;
    time_ = 0;
    // Must come before the list is cleared, since SourceStopped frees the backend sources of the
    // one-shots still in it.
    if (had) AudioSystem::SourceStopped(this);
    oneShots_.clear();
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    AudioSystem::SourcePaused(this, true);
}

void AudioSource::UnPause() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    AudioSystem::SourcePaused(this, false);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& shot, float volumeScale) {
    AudioSystem::EnsureStarted();
    if (!shot) return;
    if (!isActiveAndEnabled()) {
        Debug::LogWarning(Where(*this) + " cannot play while it is disabled");
        return;
    }
    AudioSystem::Register(this);
    // The shot goes in before the call below, which starts whatever is last in the list.
    oneShots_.push_back({shot, std::clamp(Finite(volumeScale, 1), 0.0f, 1.0f), 0, Time::frameCount(), 0});
    AudioSystem::OneShotStarted(this);
}

AudioSpatialParams AudioSource::BackendParams() const {
    AudioSpatialParams p;
    p.gain = mute ? 0.0f : std::clamp(Finite(volume, 1), 0.0f, 1.0f);
    p.pitch = std::clamp(Finite(pitch, 1), 0.01f, 4.0f);
    p.looping = loop;
    p.referenceDistance = std::max(Finite(minDistance, 1), 0.001f);
    // Never below the reference distance: minDistance 10 with maxDistance 5 gives 10.
    p.maxDistance = std::max(Finite(maxDistance, 500), p.referenceDistance);
    const float blend = std::clamp(Finite(spatialBlend, 0), 0.0f, 1.0f);
    if (blend <= 0) {
        p.relative = true;
        p.rolloff = 0;
        p.position = {0, 0, 0};
    } else {
        p.relative = false;
        // A partial blend weakens the fall-off. With minDistance 1 and the listener 3 away, blend
        // 1 gives a gain of 1/3 and blend 0.5 gives 1 / (1 + 0.5 * 2) = 0.5.
        p.rolloff = blend;
        p.position = gameObject() ? gameObject()->transform().position() : Vector3{0, 0, 0};
    }
    return p;
}

void AudioListener::OnEnable() {
    AudioSystem::RegisterListener(this);
}
void AudioListener::OnDisable() {
    AudioSystem::UnregisterListener(this);
}
AudioListener::~AudioListener() {
    AudioSystem::UnregisterListener(this);
}

}  // namespace Engine
