#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/resources/FieldReader.h"

namespace Engine {

// What a source asks of the audio backend, worked out from its settings and position.
struct AudioSpatialParams {
    Vector3 position{0, 0, 0};  // world position; unused when relative
    bool relative = true;       // true: at the listener (2D)
    float gain = 1;
    float pitch = 1;
    float referenceDistance = 1;  // full volume up to here
    float maxDistance = 500;      // no further fall-off beyond here
    float rolloff = 0;            // 0 for 2D; spatialBlend for 3D
    bool looping = false;
};

// Plays a clip, in 2D (spatialBlend 0) or placed in the world (spatialBlend 1: louder near the listener,
// falling off as minDistance / distance up to maxDistance). Playback state is kept here, so it behaves
// the same with no audio device (silently).
class AudioSource : public Component {
    ENGINE_COMPONENT(AudioSource)
public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;
    bool playOnAwake = true;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays a clip once over whatever this source plays, with this source's settings.
    void PlayOneShot(const std::shared_ptr<AudioClip>& shot, float volumeScale = 1);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return playing_ && paused_; }
    // Seconds into the clip.
    float time() const { return static_cast<float>(time_); }
    std::size_t oneShotsPlaying() const { return oneShots_.size(); }

    AudioSpatialParams BackendParams() const;

    // Scene files: "clip" is a WAV path below content/.
    void Serialize(FieldReader& f);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1;
        double time = 0;
        std::uint64_t startFrame = 0;
        unsigned backendSource = 0;
    };

    AssetPath clipPath_;
    std::shared_ptr<AudioClip> playingClip_;  // the clip bound to the backend
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0;
    std::uint64_t startFrame_ = 0;
    bool registered_ = false;
    unsigned backendSource_ = 0;
    std::uint64_t backendGeneration_ = 0;
    std::vector<OneShot> oneShots_;
};

// Hears the sources from its object's position and facing; put one on the main camera.
class AudioListener : public Component {
    ENGINE_COMPONENT(AudioListener)
public:
    void OnEnable() override;
    void OnDisable() override;
    ~AudioListener() override;
    void Serialize(FieldReader&) {}
};

}  // namespace Engine
