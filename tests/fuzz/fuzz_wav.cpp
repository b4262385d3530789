// The WAV decoder on arbitrary bytes: a clip or a problem, and a clip writes back to a WAV that decodes
// to the same samples.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string problem, warning;
    auto clip = Engine::AudioClip::DecodeWav(std::span<const std::uint8_t>(data, size), "fuzz", problem, &warning);
    if (!clip) {
        if (problem.empty()) __builtin_trap();
        return 0;
    }
    const auto again = clip->EncodeWav();
    std::string problem2;
    auto back = Engine::AudioClip::DecodeWav(again, "again", problem2);
    if (!back || back->data() != clip->data()) __builtin_trap();
    return 0;
}
