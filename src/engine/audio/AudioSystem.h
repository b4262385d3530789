#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"

namespace Engine {

enum class AudioBackend {
    Default,   // the system's output device (none headless)
    Loopback,  // renders only when asked (tests)
    None,      // silence
};

// The audio backend (OpenAL Soft) and the per-frame update of every source. Without a device (or when
// OpenAL fails) the game runs silent after one log line; sources still keep their playback state.
class AudioSystem {
public:
    // Opens a backend, closing any open one first; true when sound is rendered. `device` names an output
    // device (empty: the default one).
    static bool Open(AudioBackend backend = AudioBackend::Default, const std::string& device = "");
    static void Close();
    // Opens the default backend on first use (nothing when headless) and joins the frame loop.
    static void EnsureStarted();
    static bool HasDevice();
    static std::string DeviceName();

    // Advances playback by real seconds and passes positions and settings to the backend.
    static void Update(double realDelta);

    // Loopback only: mixes `frames` stereo frames (interleaved floats) of what is playing now.
    static std::vector<float> RenderLoopback(int frames);
    static constexpr int LoopbackFrequency = 44100;

    // What the backend holds for a source (tests and diagnostics).
    struct BackendState {
        bool exists = false;
        bool playing = false;
        AudioSpatialParams params;
        Vector3 listenerPosition{0, 0, 0};
    };
    static BackendState QueryBackend(const AudioSource& source);

    static AudioListener* ActiveListener();
    static void SetMasterVolume(float volume);
    static float MasterVolume();

    // Called by the components and clips.
    static void Register(AudioSource* source);
    static void Unregister(AudioSource* source);
    static void SourceStarted(AudioSource* source);
    static void SourceStopped(AudioSource* source);
    static void SourcePaused(AudioSource* source, bool paused);
    static void OneShotStarted(AudioSource* source);
    static void RegisterListener(AudioListener* listener);
    static void UnregisterListener(AudioListener* listener);
    static void ReleaseClip(AudioClip& clip);
};

// Lets scene files and prefabs name AudioSource and AudioListener; the program calls it at start-up.
void RegisterAudioComponents();

}  // namespace Engine
