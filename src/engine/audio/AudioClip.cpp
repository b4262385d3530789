/*
 * Reads and writes 16-bit PCM sound in RIFF/WAVE form and makes clips from float samples. Load
 * checks its cache and the path, LoadWavFile brings the file into memory, and DecodeWav walks the
 * chunks and builds the clip. Decoding reports its failures as text, which the file functions turn
 * into log messages. EncodeWav writes a form that DecodeWav accepts, and SaveWav puts it on disk.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/resources/FieldReader.h"

namespace Engine {

namespace {
// No sound file of ours comes close; larger ones are refused rather than read into memory.
constexpr std::uintmax_t MaxWavBytes = 64ull * 1024 * 1024;

// Little-endian, whatever the byte order of the machine: 44 AC 00 00 in hex gives 44100. The
// caller must make sure that four bytes exist at the offset. Widening before the shift keeps a
// high top byte out of the sign bit of an int.
std::uint32_t U32(std::span<const std::uint8_t> b, size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t U16(std::span<const std::uint8_t> b, size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
// Low byte first, the mirror image of U32, so 36 is written as 24 00 00 00 in hex.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Writes exactly four characters without a terminator, so shorter tags need their padding spelled
// out, as in "fmt " with its space.
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}
// Compares four bytes without a bounds check; callers have to know that they are there.
bool Tag(std::span<const std::uint8_t> b, size_t at, const char* tag) {
    return std::equal(tag, tag + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
}

std::map<std::string, std::shared_ptr<AudioClip>>& Cache() {
    static std::map<std::string, std::shared_ptr<AudioClip>> cache;
    return cache;
}
}  // namespace

// Stores its arguments unchecked. FromFloat and DecodeWav bring channels, frequency and whole
// frames in order before they call it.
AudioClip::AudioClip(std::string n, std::vector<std::int16_t> pcm, int channels, int frequency)
    : name(std::move(n)), pcm_(std::move(pcm)), channels_(channels), frequency_(frequency) {}

AudioClip::~AudioClip() {
    // Runs while the members are still intact, so AudioSystem can use the clip to find what
    // belongs to it.
    AudioSystem::ReleaseClip(*this);
}

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, const std::vector<float>& samples,
                                                int channels, int frequency) {
    std::vector<std::int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // NaN and infinities become silence. NaN would pass through the clamp, and lround has no
        // defined result for it.
        float s = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
        // The same factor serves both signs, so 1 gives 32767 and -1 gives -32767; 0.5 is rounded
        // to 16384.
        pcm[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
    }
    // Any channel count other than 2 is treated as mono.
    channels = channels == 2 ? 2 : 1;
    // Cuts a half frame at the end: 5 stereo samples become 4, while mono loses nothing.
    pcm.resize(pcm.size() - pcm.size() % static_cast<size_t>(channels));
    return std::make_shared<AudioClip>(std::move(name), std::move(pcm), channels,
                                       frequency > 0 ? frequency : 44100);
}

// On failure returns null with the reason in problem. The warning is optional and is written only
// for a truncated data chunk, which still yields a clip.
std::shared_ptr<AudioClip> AudioClip::DecodeWav(std::span<const std::uint8_t> b, std::string name,
                                                std::string& problem, std::string* warning) {
    problem.clear();
    // The size test comes first so that both tags lie inside the buffer. The length stored in the
    // RIFF header is not consulted; the real buffer size sets the bounds.
    if (b.size() < 12 || !Tag(b, 0, "RIFF") || !Tag(b, 8, "WAVE")) {
        problem = "not a RIFF/WAVE file";
        return nullptr;
    }
    bool haveFormat = false;
    int channels = 0, rate = 0, bits = 0, blockAlign = 0;
    size_t at = 12;
    // Each chunk has a four-byte tag and a four-byte size before its body. The condition
    // guarantees this header, so available cannot wrap below zero.
    while (at + 8 <= b.size()) {
        const std::uint32_t size = U32(b, at + 4);
        const size_t body = at + 8;
        const size_t available = b.size() - body;
        if (Tag(b, at, "fmt ")) {
            // size is what the file claims and available what is really there; the fields read
            // below need 16 bytes by both.
            if (size < 16 || available < 16) {
                problem = "the format chunk is cut short";
                return nullptr;
            }
            std::uint16_t format = U16(b, body);
            channels = U16(b, body + 2);
            rate = static_cast<int>(U32(b, body + 4));
            blockAlign = U16(b, body + 12);
            bits = U16(b, body + 14);
            // WAVE_FORMAT_EXTENSIBLE carries the real format in its sub-format GUID.
            if (format == 0xFFFE && size >= 40 && available >= 40) format = U16(b, body + 24);
            if (format != 1) {
                problem = "format " + std::to_string(format) + " is not PCM";
                return nullptr;
            }
            if (bits != 16) {
                problem = std::to_string(bits) + "-bit samples (only 16-bit PCM is read)";
                return nullptr;
            }
            if (channels != 1 && channels != 2) {
                problem = std::to_string(channels) + " channels (only mono and stereo are read)";
                return nullptr;
            }
            // A stored rate beyond the int range turns negative in the cast and is refused by the
            // lower limit.
            if (rate < 1000 || rate > 384000) {
                problem = "sample rate " + std::to_string(rate) + " is out of range";
                return nullptr;
            }
            // Leaves 2 for mono and 4 for stereo, so the remainder taken with blockAlign further
            // down never divides by zero.
            if (blockAlign != channels * 2) {
                problem = "block size " + std::to_string(blockAlign) + " does not match the channels";
                return nullptr;
            }
            haveFormat = true;
        } else if (Tag(b, at, "data")) {
            if (!haveFormat) {
                problem = "samples come before the format chunk";
                return nullptr;
            }
            size_t bytes = size;
            if (bytes > available) {
                if (warning)
                    *warning = "truncated: " + std::to_string(available) + " of " + std::to_string(size) +
                               " bytes of samples";
                bytes = available;
            }
            // Keeps whole frames only: 10 bytes of stereo are cut to 8.
            bytes -= bytes % static_cast<size_t>(blockAlign);
            if (bytes == 0) {
                problem = "the data chunk holds no samples";
                return nullptr;
            }
            std::vector<std::int16_t> pcm(bytes / 2);
            for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::int16_t>(U16(b, body + 2 * i));
            // The first data chunk ends the search; whatever follows it is ignored.
            return std::make_shared<AudioClip>(std::move(name), std::move(pcm), channels, rate);
        }
        // Chunks are padded to an even length, and the size field does not count the pad byte: a
        // body of 5 bytes takes up 6.
        const size_t next = body + static_cast<size_t>(size) + (size & 1u);
        // The first test catches a sum that wrapped around where size_t has 32 bits, which could
        // otherwise loop forever. The second ends the walk at a chunk that reaches past the
        // buffer.
        if (next <= at || next > b.size()) break;
        at = next;
    }
    problem = haveFormat ? "no samples (no data chunk)" : "no format chunk";
    return nullptr;
}

std::shared_ptr<AudioClip> AudioClip::LoadWavFile(const std::string& file) {
    std::error_code ec;
    // The overload with an error code reports a missing file through ec instead of throwing.
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        Debug::LogError("Audio clip '" + file + "' cannot be read: " + ec.message());
        return nullptr;
    }
    // Has to come before the buffer is allocated, since the size of the file decides how much
    // memory is taken.
    if (size > MaxWavBytes) {
        Debug::LogError("Audio clip '" + file + "' is too large (" + std::to_string(size) + " bytes)");
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        Debug::LogError("Audio clip '" + file + "' cannot be read");
        return nullptr;
    }
    std::string problem, warning;
    // The clip is named after the file without folder and extension, so "sounds/jump.wav" gives
    // "jump".
    auto clip = DecodeWav(bytes, std::filesystem::path(file).stem().string(), problem, &warning);
    if (!clip) {
        Debug::LogError("Audio clip '" + file + "' is not usable: " + problem);
        return nullptr;
    }
    if (!warning.empty()) Debug::LogWarning("Audio clip '" + file + "' is " + warning);
    return clip;
}

// Shares one clip per path as written. Only successful loads are cached, so a failed path is tried
// again on the next call.
std::shared_ptr<AudioClip> AudioClip::Load(const std::string& contentPath) {
    auto& cache = Cache();
    if (auto it = cache.find(contentPath); it != cache.end()) return it->second;
    // An empty answer means that the path is accepted. The check must precede the join below,
    // because an absolute path on the right of the / operator would replace the content folder.
    if (std::string bad = detail::CheckAssetPath(contentPath); !bad.empty()) {
        Debug::LogError("Audio clip '" + contentPath + "' refused: " + bad);
        return nullptr;
    }
    auto clip = LoadWavFile((std::filesystem::path(Application::contentPath()) / contentPath).string());
    if (clip) cache[contentPath] = clip;
    return clip;
}

void AudioClip::ClearCache() {
    // Clips that nobody else holds are destroyed here, and their destructor releases them from the
    // AudioSystem; the others live on outside the cache.
    Cache().clear();
}

std::vector<std::uint8_t> AudioClip::EncodeWav() const {
    std::vector<std::uint8_t> out;
    // Two bytes per sample make this even, so no pad byte is needed after the data.
    const auto dataBytes = static_cast<std::uint32_t>(pcm_.size() * 2);
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 1000 samples give 2000 data bytes, 2036
    // here and 2044 in the whole file.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(channels_));
    Put32(out, static_cast<std::uint32_t>(frequency_));
    // Bytes per second: 44100 Hz in stereo gives 176400.
    Put32(out, static_cast<std::uint32_t>(frequency_ * channels_ * 2));
    // Must equal two bytes per channel, or DecodeWav would refuse the result.
    Put16(out, static_cast<std::uint16_t>(channels_ * 2));
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (std::int16_t s : pcm_) Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

// Replaces an existing file. A failed open leaves the stream in an error state in which the write
// does nothing, so the single test afterwards covers both.
bool AudioClip::SaveWav(const std::string& file) const {
    const auto bytes = EncodeWav();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        Debug::LogError("Audio clip '" + name + "' cannot be written to '" + file + "'");
        return false;
    }
    return true;
}

}  // namespace Engine
