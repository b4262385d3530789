/*
 * Keeps the clock of every registered source and mirrors what is playing into OpenAL while a
 * context is open. Open makes the context, sources start their sounds through SourceStarted and
 * OneShotStarted, and Update, registered in the Render phase, moves times on, ends finished sounds
 * and passes on settings and the listener. All of it shares one State, whose generation rises with
 * each successful Open and each Close, so ids kept in sources and clips can be told stale without
 * visiting them. Ends of sounds come from the frame clock, not from OpenAL, so they do not depend
 * on a device.
 */
#include "engine/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Time.h"

namespace Engine {

namespace {

struct State {
    bool tried = false;   // a backend was chosen (opened or not)
    bool inLoop = false;  // the per-frame update is registered
    AudioBackend backend = AudioBackend::None;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::string deviceName;
    std::uint64_t generation = 1;  // backend objects of an older generation are gone
    std::vector<AudioSource*> sources;
    std::vector<AudioListener*> listeners;
    // Ids made by BufferFor in the current context, so that Close can delete them without reaching
    // the clips.
    std::vector<ALuint> buffers;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    // Kept here so that a volume set before a device is open still applies once Open succeeds.
    float master = 1;
    bool warnedSources = false;
};
// Never destroyed: clips held by static caches release their buffers at exit.
State& S() {
    static State* s = new State();
    return *s;
}

// The context is stored only after it has been made current, so true means OpenAL calls can be
// made.
bool Live() {
    return S().context != nullptr;
}

// Our +Z is forward; OpenAL's listener looks down -Z.
void ToAL(const Vector3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

ALuint NewSource() {
    // Clears an error left by an earlier call, which would otherwise be taken for a failure of
    // alGenSources.
    alGetError();
    ALuint id = 0;
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR) {
        if (!S().warnedSources) Debug::LogWarning("Audio: out of backend sources; some sounds stay silent");
        S().warnedSources = true;
        return 0;
    }
    return id;
}

// Frees the source and zeroes the caller's id, also when no context is open. Callers check the
// generation first where an id may be stale, as the same number can name another source in a newer
// context.
void DeleteSource(ALuint& id) {
    if (id && Live()) {
        alSourceStop(id);
        alSourcei(id, AL_BUFFER, 0);
        alDeleteSources(1, &id);
    }
    id = 0;
}

// Uploads the clip on first use in this generation and reuses that buffer afterwards, so many
// sources can share it. Returns 0 for an empty clip or a failed upload, which callers treat as
// silence.
ALuint BufferFor(AudioClip& clip) {
    auto& s = S();
    if (clip.backendBuffer && clip.backendGeneration == s.generation) return clip.backendBuffer;
    if (clip.data().empty()) return 0;
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(b, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.data().data(),
                 static_cast<ALsizei>(clip.data().size() * sizeof(std::int16_t)), clip.frequency());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b);
        Debug::LogWarning("Audio: clip '" + clip.name + "' was refused by the backend");
        return 0;
    }
    clip.backendBuffer = b;
    clip.backendGeneration = s.generation;
    s.buffers.push_back(b);
    return b;
}

// Looping is passed apart from the params because one-shots take their source's settings but must
// not loop. gainScale carries the volume of a single shot: a source gain of 0.5 with a scale of
// 0.5 plays at 0.25.
void ApplyParams(ALuint id, const AudioSpatialParams& p, float gainScale, bool looping) {
    ALfloat pos[3];
    ToAL(p.position, pos);
    alSourcef(id, AL_GAIN, p.gain * gainScale);
    alSourcef(id, AL_PITCH, p.pitch);
    alSourcei(id, AL_SOURCE_RELATIVE, p.relative ? AL_TRUE : AL_FALSE);
    alSourcefv(id, AL_POSITION, pos);
    alSourcef(id, AL_REFERENCE_DISTANCE, p.referenceDistance);
    alSourcef(id, AL_MAX_DISTANCE, p.maxDistance);
    alSourcef(id, AL_ROLLOFF_FACTOR, p.rolloff);
    alSourcei(id, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

// Binds and starts the backend source of a playing source, at its current time.
void StartBackend(AudioSource& src, ALuint& id, std::uint64_t& generation, AudioClip& clip, bool looping,
                  double offset, float gainScale) {
    auto& s = S();
    if (!Live()) return;
    // The old id went away with its context, so it is forgotten rather than deleted.
    if (generation != s.generation) id = 0;
    if (!id) id = NewSource();
    // Recorded even when no source could be made. Update starts playing sources whose generation
    // differs, so without this a failed start would be tried again every frame.
    generation = s.generation;
    if (!id) return;
    const ALuint buffer = BufferFor(clip);
    // OpenAL refuses to change the buffer of a source that is playing, which is the case when Play
    // restarts a sound.
    alSourceStop(id);
    alSourcei(id, AL_BUFFER, static_cast<ALint>(buffer));
    if (!buffer) return;
    ApplyParams(id, src.BackendParams(), gainScale, looping);
    // The offset counts seconds of clip time and needs the buffer bound first.
    if (offset > 0) alSourcef(id, AL_SEC_OFFSET, static_cast<ALfloat>(offset));
    alSourcePlay(id);
}

void JoinLoop() {
    auto& s = S();
    // The flag outlives Close, so opening another backend does not add a second update that would
    // run the clocks twice as fast.
    if (s.inLoop) return;
    s.inLoop = true;
    Loop::AddSystem(Loop::Phase::Render, "audio", [] { AudioSystem::Update(Time::unscaledDeltaTime()); });
}

}  // namespace

bool AudioSystem::Open(AudioBackend backend, const std::string& deviceName) {
    Close();
    auto& s = S();
    JoinLoop();
    // Set after Close, which clears it, and before anything can fail. A machine with no device is
    // therefore tried once and not again at each Play.
    s.tried = true;
    s.backend = backend;
    if (backend == AudioBackend::None) {
        Debug::Log("Audio: no audio backend; the game runs silent");
        return false;
    }

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<ALCint> attrs;
    if (backend == AudioBackend::Loopback) {
        // Loopback is an extension whose functions are looked up at run time. If either is absent,
        // device stays null and the failure path below applies.
        auto open = alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")
                        ? reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
                              alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"))
                        : nullptr;
        s.render =
            open
                ? reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"))
                : nullptr;
        if (open && s.render) device = open(nullptr);
        attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                 ALC_FLOAT_SOFT,           ALC_FREQUENCY,   LoopbackFrequency};
    } else {
        device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    }
    if (!device) {
        s.backend = AudioBackend::None;
        Debug::LogWarning(std::string("Audio: no audio device could be opened") +
                          (deviceName.empty() ? "" : " ('" + deviceName + "')") + "; the game runs silent");
        return false;
    }
    // Plain stereo panning: the same mix on every machine.
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) {
        attrs.push_back(ALC_HRTF_SOFT);
        attrs.push_back(ALC_FALSE);
    }
    // OpenAL reads the attributes as key and value pairs up to a zero.
    attrs.push_back(0);
    context = alcCreateContext(device, attrs.data());
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        s.backend = AudioBackend::None;
        Debug::LogWarning("Audio: the audio device could not be started; the game runs silent");
        return false;
    }
    s.device = device;
    s.context = context;
    // Ids that sources and clips got before this point no longer match, so buffers are uploaded
    // again when next needed.
    ++s.generation;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alListenerf(AL_GAIN, s.master);
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    s.deviceName = name ? name : "";
    Debug::Log("Audio: playing on '" + s.deviceName + "'");
    // Sources that were already playing carry on from where they are.
    for (AudioSource* src : s.sources)
        if (src->playing_ && src->playingClip_)
            StartBackend(*src, src->backendSource_, src->backendGeneration_, *src->playingClip_, src->loop,
                         src->time_, 1);
    if (s.sources.empty()) return true;
    // StartBackend always plays, so sources that were paused are paused again, now at their stored
    // time.
    for (AudioSource* src : s.sources)
        if (src->paused_ && src->backendSource_) alSourcePause(src->backendSource_);
    return true;
}

// Leaves every registered source with no backend id but with its playback state intact, so a later
// Open can resume it. Clearing tried lets the next EnsureStarted open a backend again.
void AudioSystem::Close() {
    auto& s = S();
    if (s.context) {
        // Sources go before the buffers, because OpenAL does not delete a buffer that a source
        // still uses. The context is then released before it is destroyed, and the device is
        // closed last.
        for (AudioSource* src : s.sources) {
            if (src->backendGeneration_ == s.generation) DeleteSource(src->backendSource_);
            for (auto& shot : src->oneShots_) DeleteSource(shot.backendSource);
        }
        if (!s.buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(s.buffers.size()), s.buffers.data());
        s.buffers.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s.context);
        alcCloseDevice(s.device);
    }
    s.context = nullptr;
    s.device = nullptr;
    s.render = nullptr;
    s.deviceName.clear();
    s.backend = AudioBackend::None;
    s.tried = false;
    ++s.generation;
    for (AudioSource* src : s.sources) {
        src->backendSource_ = 0;
        for (auto& shot : src->oneShots_) shot.backendSource = 0;
    }
}

void AudioSystem::EnsureStarted() {
    JoinLoop();
    if (!S().tried) Open(Application::isHeadless() ? AudioBackend::None : AudioBackend::Default);
}

bool AudioSystem::HasDevice() {
    return Live();
}
std::string AudioSystem::DeviceName() {
    return S().deviceName;
}

void AudioSystem::Update(double dt) {
    auto& s = S();
    // Written this way round so that NaN becomes 0 as well as negative values.
    if (!(dt >= 0)) dt = 0;
    const auto frame = Time::frameCount();
    const std::vector<AudioSource*> sources = s.sources;  // a source may go away while we walk
    for (AudioSource* src : sources) {
        // Looked up in the current list before it is touched, as the pointer in the copy may be
        // dangling by now.
        if (std::find(s.sources.begin(), s.sources.end(), src) == s.sources.end()) continue;
        const AudioSpatialParams params = src->BackendParams();
        if (src->playing_ && !src->paused_) {
            const double length = src->playingClip_ ? src->playingClip_->length() : 0;
            // A sound started in this frame has not been heard for dt yet, so its clock waits for
            // the next frame. Pitch scales clip time: 0.02 s at pitch 1.5 moves it by 0.03 s.
            if (src->startFrame_ != frame) src->time_ += dt * params.pitch;
            if (length <= 0) {
                // No clip or an empty one would never reach its end. Stop also drops the one-shots
                // of this source, so the loop below finds none.
                src->Stop();
            } else if (src->time_ >= length) {
                if (src->loop) {
                    // Keeps the overshoot, so the clock stays in step with the backend's own loop:
                    // 2.03 s into a 2 s clip becomes 0.03 s.
                    src->time_ = std::fmod(src->time_, length);
                } else {
                    src->playing_ = false;
                    src->time_ = 0;
                    if (Live() && src->backendSource_) alSourceStop(src->backendSource_);
                }
            }
        }
        // One-shots run on while the source is paused, since Pause acts on the main clip alone.
        for (auto it = src->oneShots_.begin(); it != src->oneShots_.end();) {
            if (it->startFrame != frame) it->time += dt * params.pitch;
            if (!it->clip || it->time >= it->clip->length()) {
                // The id must be freed before the entry goes, as nothing else remembers it.
                DeleteSource(it->backendSource);
                it = src->oneShots_.erase(it);
            } else {
                ++it;
            }
        }
        // The clocks above run without a device; the rest needs a context.
        if (!Live()) continue;
        if (src->playing_ && src->playingClip_ && src->backendGeneration_ != s.generation)
            StartBackend(*src, src->backendSource_, src->backendGeneration_, *src->playingClip_, src->loop,
                         src->time_, 1);
        // Passed on each frame, so changes to volume, pitch, loop or position are heard while the
        // sound plays.
        if (src->backendSource_ && src->backendGeneration_ == s.generation)
            ApplyParams(src->backendSource_, params, 1, src->loop);
        for (auto& shot : src->oneShots_)
            if (shot.backendSource) ApplyParams(shot.backendSource, params, shot.volumeScale, false);
    }
    if (!Live()) return;
    // With no listener the world is heard from the origin, facing forward.
    Vector3 position{0, 0, 0}, forward = Axis::Forward, up = Axis::Up;
    if (AudioListener* l = ActiveListener(); l && l->gameObject()) {
        const Transform& t = l->gameObject()->transform();
        position = t.position();
        forward = t.forward();
        up = t.up();
    }
    // OpenAL takes the orientation as six floats, the forward vector and then the up vector.
    ALfloat pos[3], orientation[6];
    ToAL(position, pos);
    ToAL(forward, orientation);
    ToAL(up, orientation + 3);
    alListenerfv(AL_POSITION, pos);
    alListenerfv(AL_ORIENTATION, orientation);
}

std::vector<float> AudioSystem::RenderLoopback(int frames) {
    auto& s = S();
    if (!Live() || s.backend != AudioBackend::Loopback || !s.render || frames <= 0) return {};
    // Two floats per frame, matching the stereo float format asked for in Open: 100 frames give
    // 200 values.
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    s.render(s.device, out.data(), frames);
    return out;
}

// Reads the values back from OpenAL rather than from the source's fields, with z negated again to
// give engine coordinates. A stale or missing id gives the default result, with exists false.
AudioSystem::BackendState AudioSystem::QueryBackend(const AudioSource& src) {
    BackendState st;
    if (!Live() || !src.backendSource_ || src.backendGeneration_ != S().generation) return st;
    const ALuint id = src.backendSource_;
    st.exists = true;
    ALint state = 0, relative = 0, looping = 0;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    alGetSourcei(id, AL_SOURCE_RELATIVE, &relative);
    alGetSourcei(id, AL_LOOPING, &looping);
    st.playing = state == AL_PLAYING;
    st.params.relative = relative == AL_TRUE;
    st.params.looping = looping == AL_TRUE;
    ALfloat pos[3] = {0, 0, 0};
    alGetSourcefv(id, AL_POSITION, pos);
    st.params.position = {pos[0], pos[1], -pos[2]};
    alGetSourcef(id, AL_GAIN, &st.params.gain);
    alGetSourcef(id, AL_PITCH, &st.params.pitch);
    alGetSourcef(id, AL_REFERENCE_DISTANCE, &st.params.referenceDistance);
    alGetSourcef(id, AL_MAX_DISTANCE, &st.params.maxDistance);
    alGetSourcef(id, AL_ROLLOFF_FACTOR, &st.params.rolloff);
    ALfloat lp[3] = {0, 0, 0};
    alGetListenerfv(AL_POSITION, lp);
    st.listenerPosition = {lp[0], lp[1], -lp[2]};
    return st;
}

AudioListener* AudioSystem::ActiveListener() {
    auto& l = S().listeners;
    // The listener enabled last wins; when it goes, the one enabled before it takes over.
    return l.empty() ? nullptr : l.back();
}

void AudioSystem::SetMasterVolume(float volume) {
    S().master = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    if (Live()) alListenerf(AL_GAIN, S().master);
}
float AudioSystem::MasterVolume() {
    return S().master;
}

void AudioSystem::Register(AudioSource* src) {
    auto& v = S().sources;
    // Awake, OnEnable and each start all register, so a source already listed is not added twice.
    if (std::find(v.begin(), v.end(), src) == v.end()) v.push_back(src);
    src->registered_ = true;
}

void AudioSystem::Unregister(AudioSource* src) {
    auto& s = S();
    // OnDestroy and the destructor both end up here; the second call finds the flag cleared and
    // does nothing.
    if (!src->registered_) return;
    src->registered_ = false;
    if (src->backendGeneration_ == s.generation) DeleteSource(src->backendSource_);
    for (auto& shot : src->oneShots_) DeleteSource(shot.backendSource);
    std::erase(s.sources, src);
}

void AudioSystem::SourceStarted(AudioSource* src) {
    if (!Live() || !src->playingClip_) return;
    StartBackend(*src, src->backendSource_, src->backendGeneration_, *src->playingClip_, src->loop, 0, 1);
}

// The main backend source is only stopped and stays for the next Play, while those of one-shots
// are freed. The caller empties the list afterwards.
void AudioSystem::SourceStopped(AudioSource* src) {
    if (!Live()) return;
    if (src->backendSource_ && src->backendGeneration_ == S().generation) alSourceStop(src->backendSource_);
    for (auto& shot : src->oneShots_) DeleteSource(shot.backendSource);
}

void AudioSystem::SourcePaused(AudioSource* src, bool paused) {
    if (!Live() || !src->backendSource_ || src->backendGeneration_ != S().generation) return;
    if (paused)
        alSourcePause(src->backendSource_);
    else
        alSourcePlay(src->backendSource_);
}

void AudioSystem::OneShotStarted(AudioSource* src) {
    if (!Live() || src->oneShots_.empty()) return;
    auto& shot = src->oneShots_.back();
    // Generations start at 1, so 0 never matches and the shot gets a backend source of its own.
    std::uint64_t generation = 0;
    StartBackend(*src, shot.backendSource, generation, *shot.clip, false, 0, shot.volumeScale);
}

void AudioSystem::RegisterListener(AudioListener* listener) {
    auto& v = S().listeners;
    // Enabling a listener again moves it to the end: with A and B listed, enabling A gives B, A,
    // and A becomes active.
    std::erase(v, listener);
    v.push_back(listener);
}

void AudioSystem::UnregisterListener(AudioListener* listener) {
    std::erase(S().listeners, listener);
}

void AudioSystem::ReleaseClip(AudioClip& clip) {
    auto& s = S();
    if (clip.backendBuffer && clip.backendGeneration == s.generation && Live()) {
        alDeleteBuffers(1, &clip.backendBuffer);
        // Taken off the list so that Close does not delete the same id again. An id of an older
        // generation is only forgotten, as its number may now belong to another clip.
        std::erase(s.buffers, clip.backendBuffer);
    }
    clip.backendBuffer = 0;
}

}  // namespace Engine
