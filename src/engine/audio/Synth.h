#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace Engine::Synth {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// One tone: a wave at a frequency (gliding to frequencyEnd when set) under an attack/decay/release
// envelope: it rises over `attack`, falls to sustain × volume over `decay`, holds, and fades over `release`
// at the end of `duration`.
struct Note {
    Wave wave = Wave::Sine;
    double start = 0;  // seconds
    double duration = 0.1;
    double frequency = 440;
    double frequencyEnd = 0;  // 0: no glide
    float volume = 0.5f;
    double attack = 0.005;
    double decay = 0.0;
    float sustain = 1.0f;
    double release = 0.03;
    float vibratoDepth = 0;  // fraction of the frequency
    double vibratoRate = 6;
};

// A mono mix, made deterministically (the noise has a fixed seed), so the same recipe always gives the
// same samples.
class Mix {
public:
    explicit Mix(int frequency = 22050, double seconds = 0);
    int frequency() const { return frequency_; }
    double length() const { return static_cast<double>(samples_.size()) / frequency_; }
    void Add(const Note& note);
    // Scales so the loudest sample is `peak`.
    void Normalize(float peak = 0.9f);
    // Fades the very ends so a clip starts and stops without a click.
    void FadeEdges(double seconds = 0.002);
    const std::vector<float>& samples() const { return samples_; }
    std::shared_ptr<AudioClip> ToClip(std::string name) const;

private:
    int frequency_;
    std::vector<float> samples_;
    std::uint32_t noise_ = 0x12345678u;
};

// A note's frequency in Hz from its MIDI number (69 = A4 = 440 Hz).
double Midi(int note);

}  // namespace Engine::Synth
