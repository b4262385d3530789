#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine {

// Sound data in memory: 16-bit PCM, mono or stereo, interleaved. Loaded from WAV files under content/
// or made in code.
class AudioClip {
public:
    AudioClip(std::string name, std::vector<std::int16_t> pcm, int channels, int frequency);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    std::string name;

    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames (one sample per channel each).
    std::size_t samples() const {
        return channels_ > 0 ? pcm_.size() / static_cast<std::size_t>(channels_) : 0;
    }
    // Seconds.
    float length() const {
        return frequency_ > 0 ? static_cast<float>(static_cast<double>(samples()) / frequency_) : 0.0f;
    }
    const std::vector<std::int16_t>& data() const { return pcm_; }

    // Float samples in [-1, 1] (clamped), interleaved.
    static std::shared_ptr<AudioClip> FromFloat(std::string name, const std::vector<float>& samples,
                                                int channels, int frequency);
    // Parses a RIFF/WAVE image; null with the problem described when it is not 16-bit PCM mono/stereo.
    // A data chunk cut short keeps the whole frames it has and reports it in `warning`.
    static std::shared_ptr<AudioClip> DecodeWav(std::span<const std::uint8_t> bytes, std::string name,
                                                std::string& problem, std::string* warning = nullptr);
    // A WAV file anywhere; problems are logged with the file's path and give null.
    static std::shared_ptr<AudioClip> LoadWavFile(const std::string& file);
    // A WAV file below the content folder ("sounds/ButtonClick.wav"), cached by path. The clip is named
    // after the file without its extension.
    static std::shared_ptr<AudioClip> Load(const std::string& contentPath);
    static void ClearCache();

    std::vector<std::uint8_t> EncodeWav() const;
    bool SaveWav(const std::string& file) const;

    // The backend's buffer for this clip (owned by the audio system).
    unsigned backendBuffer = 0;
    std::uint64_t backendGeneration = 0;

private:
    std::vector<std::int16_t> pcm_;
    int channels_ = 1;
    int frequency_ = 44100;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace Engine
