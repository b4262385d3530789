/*
 * Builds sound effects from notes. Mix::Add sums each note into a float buffer, Normalize and
 * FadeEdges then shape the whole, and ToClip turns it into a mono clip. Sums may pass 1, so
 * Normalize belongs after the last Add; otherwise the clip conversion clamps the peaks.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace Engine::Synth {

namespace {
constexpr double TwoPi = 6.283185307179586;

double Envelope(const Note& n, double t) {
    if (t < 0 || t >= n.duration) return 0;
    double level = n.sustain;
    if (n.attack > 0 && t < n.attack) {
        level = t / n.attack;
    } else if (n.decay > 0 && t < n.attack + n.decay) {
        const double k = (t - n.attack) / n.decay;
        // Falls from 1 to sustain: with sustain 0.5, halfway through the decay gives 0.75.
        level = 1 + (n.sustain - 1) * k;
    }
    const double untilEnd = n.duration - t;
    // Multiplies whatever level was reached, so a short note still ends at zero without a jump.
    if (n.release > 0 && untilEnd < n.release) level *= untilEnd / n.release;
    return level;
}
}  // namespace

double Midi(int note) {
    // Twelve steps double the frequency: 69 gives 440 Hz and 81 gives 880 Hz.
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

Mix::Mix(int frequency, double seconds) : frequency_(frequency > 0 ? frequency : 22050) {
    samples_.assign(static_cast<size_t>(std::max(0.0, seconds) * frequency_ + 0.5), 0.0f);
}

void Mix::Add(const Note& n) {
    if (n.duration <= 0) return;
    const auto first = static_cast<size_t>(std::max(0.0, n.start) * frequency_ + 0.5);
    const auto count = static_cast<size_t>(n.duration * frequency_ + 0.5);
    if (samples_.size() < first + count) samples_.resize(first + count, 0.0f);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / frequency_;
        double f = n.frequency;
        // Glides by equal ratios: from 440 to 880 Hz, the middle is about 622 Hz.
        if (n.frequencyEnd > 0) f = n.frequency * std::pow(n.frequencyEnd / n.frequency, t / n.duration);
        if (n.vibratoDepth > 0) f *= 1 + n.vibratoDepth * std::sin(TwoPi * n.vibratoRate * t);
        // Phase is summed step by step, so the wave stays continuous while the frequency changes.
        phase += f / frequency_;
        phase -= std::floor(phase);
        double v = 0;
        switch (n.wave) {
            case Wave::Sine:
                v = std::sin(TwoPi * phase);
                break;
            case Wave::Square:
                v = phase < 0.5 ? 0.6 : -0.6;
                break;
            case Wave::Triangle:
                v = 4 * std::abs(phase - 0.5) - 1;
                break;
            case Wave::Saw:
                v = (2 * phase - 1) * 0.7;
                break;
            case Wave::Noise:
                noise_ = noise_ * 1664525u + 1013904223u;
                v = static_cast<double>(noise_ >> 8) / 8388608.0 - 1.0;
                break;
        }
        samples_[first + i] += static_cast<float>(v * Envelope(n, t) * n.volume);
    }
}

void Mix::Normalize(float peak) {
    float top = 0;
    for (float s : samples_) top = std::max(top, std::abs(s));
    // Silence would divide by zero.
    if (top <= 0) return;
    const float k = peak / top;
    for (float& s : samples_) s *= k;
}

void Mix::FadeEdges(double seconds) {
    // At most half the buffer, so the two fades never overlap.
    const auto n = std::min(samples_.size() / 2, static_cast<size_t>(seconds * frequency_));
    for (size_t i = 0; i < n; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(n);
        samples_[i] *= k;
        samples_[samples_.size() - 1 - i] *= k;
    }
}

std::shared_ptr<AudioClip> Mix::ToClip(std::string name) const {
    return AudioClip::FromFloat(std::move(name), samples_, 1, frequency_);
}

}  // namespace Engine::Synth
