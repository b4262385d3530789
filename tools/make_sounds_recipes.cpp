/*
 * Synthesises the game's sounds from layered notes and registers a generator that turns them into
 * WAV files. A recipe creates a Mix of fixed length, adds notes at start times in seconds, then
 * levels the result and turns it into a named clip. The effects share Finish for that last stage,
 * while the music does its own because it has to loop. MakeGameSounds runs the recipes in a fixed
 * order, and the generator encodes the clips in memory under their names, leaving the writing to
 * its caller.
 */
#include <cmath>

#include "engine/audio/Synth.h"
#include "make_sounds.h"

#include "Generator.h"

namespace Tools {

using Engine::Synth::Midi;
using Engine::Synth::Mix;
using Engine::Synth::Note;
using Engine::Synth::Wave;

namespace {

// Samples per second. This rate can hold tones below 11025 Hz; the highest sine used here, the
// overtone of the second coin ping, is about 7278 Hz.
constexpr int Rate = 22050;

// Changes the mix in place. Since the sum is levelled to `peak`, the volumes in a recipe set the
// balance between its layers, and `peak` sets how loud the clip is. The fade comes after
// levelling, because it brings the ends down and should not be scaled again.
std::shared_ptr<Engine::AudioClip> Finish(Mix& mix, const char* name, float peak = 0.8f) {
    mix.Normalize(peak);
    mix.FadeEdges();
    return mix.ToClip(name);
}

// A soft, short tap for buttons.
std::shared_ptr<Engine::AudioClip> ButtonClick() {
    Mix mix(Rate, 0.06);
    // The body of the tap glides down from 1400 to 900 Hz within 50 ms.
    mix.Add({.wave = Wave::Sine,
             .duration = 0.05,
             .frequency = 1400,
             .frequencyEnd = 900,
             .volume = 0.6f,
             .attack = 0.001,
             .release = 0.04});
    // An 8 ms burst at the very start gives the tap its edge; it is kept quiet so the sine stays
    // in front.
    mix.Add({.wave = Wave::Noise,
             .duration = 0.008,
             .frequency = 1,
             .volume = 0.15f,
             .attack = 0.0005,
             .release = 0.006});
    // Levelled to 0.6 instead of the usual 0.8, so that frequent taps stay behind the other
    // effects.
    return Finish(mix, "ButtonClick", 0.6f);
}

// A rising major arpeggio: something was bought.
std::shared_ptr<Engine::AudioClip> ShopBuy() {
    Mix mix(Rate, 0.5);
    const int notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
    // Notes start 70 ms apart and the first three last 100 ms, so neighbours overlap by 30 ms. The
    // last starts at 0.21 s and its square wave is held until 0.49 s.
    for (int i = 0; i < 4; ++i) {
        const double start = i * 0.07;
        const double length = i == 3 ? 0.28 : 0.1;
        mix.Add({.wave = Wave::Square,
                 .start = start,
                 .duration = length,
                 .frequency = Midi(notes[i]),
                 .volume = 0.18f,
                 .attack = 0.003,
                 .release = 0.06});
        // Doubles the note an octave up (12 semitones) and rings 50 ms longer than the square
        // wave, which softens the end.
        mix.Add({.wave = Wave::Sine,
                 .start = start,
                 .duration = length + 0.05,
                 .frequency = Midi(notes[i] + 12),
                 .volume = 0.25f,
                 .attack = 0.003,
                 .release = 0.1});
    }
    return Finish(mix, "ShopBuy");
}

// Two bright pings, like coins.
std::shared_ptr<Engine::AudioClip> Coins() {
    Mix mix(Rate, 0.4);
    // Each row is a start time in seconds and a frequency in Hz. The second ping ends at 0.08 +
    // 0.3 = 0.38 s, inside the 0.4 s mix.
    const double pings[][2] = {{0.0, Midi(95)}, {0.08, Midi(100)}};  // B6, E7
    for (auto& p : pings) {
        mix.Add({.wave = Wave::Sine,
                 .start = p[0],
                 .duration = 0.3,
                 .frequency = p[1],
                 .volume = 0.5f,
                 .attack = 0.001,
                 .decay = 0.08,
                 .sustain = 0.3f,
                 .release = 0.2});
        // 2.76 is not a whole multiple, so this overtone does not blend into the note and sounds
        // metallic. It is shorter than the ping, as high partials of struck metal fade first.
        mix.Add({.wave = Wave::Sine,
                 .start = p[0],
                 .duration = 0.12,
                 .frequency = p[1] * 2.76,
                 .volume = 0.15f,
                 .attack = 0.001,
                 .release = 0.1});
    }
    return Finish(mix, "Coins");
}

// The drawer's rattle, then the bell: "cha-ching".
std::shared_ptr<Engine::AudioClip> CashRegister() {
    Mix mix(Rate, 0.7);
    mix.Add({.wave = Wave::Noise,
             .duration = 0.09,
             .frequency = 1,
             .volume = 0.35f,
             .attack = 0.002,
             .release = 0.06});
    // A low thump from 0.02 to 0.08 s, under the noise of the drawer. Both are over before the
    // bell starts at 0.12 s.
    mix.Add({.wave = Wave::Square,
             .start = 0.02,
             .duration = 0.06,
             .frequency = 180,
             .frequencyEnd = 120,
             .volume = 0.12f,
             .release = 0.04});
    // The same bell is struck twice, 80 ms apart, and the strikes ring over each other. The later
    // one ends at 0.65 s of the 0.7 s mix.
    for (double start : {0.12, 0.2}) {
        mix.Add({.wave = Wave::Sine,
                 .start = start,
                 .duration = 0.45,
                 .frequency = Midi(96),
                 .volume = 0.45f,
                 .attack = 0.001,
                 .decay = 0.1,
                 .sustain = 0.35f,
                 .release = 0.3,
                 .vibratoDepth = 0.004f,
                 .vibratoRate = 9});
        // As in Coins, a multiple that is not whole gives the bell its metallic colour.
        mix.Add({.wave = Wave::Sine,
                 .start = start,
                 .duration = 0.3,
                 .frequency = Midi(96) * 2.4,
                 .volume = 0.15f,
                 .attack = 0.001,
                 .release = 0.25});
    }
    return Finish(mix, "CashRegister");
}

// Two low falling buzzes: not possible.
std::shared_ptr<Engine::AudioClip> Error() {
    Mix mix(Rate, 0.35);
    mix.Add({.wave = Wave::Square,
             .duration = 0.13,
             .frequency = 233,
             .volume = 0.25f,
             .attack = 0.004,
             .release = 0.03});
    // Starts 30 ms after the first buzz ends, so the two are heard apart; this one is lower and
    // also slides down.
    mix.Add({.wave = Wave::Square,
             .start = 0.16,
             .duration = 0.17,
             .frequency = 185,
             .frequencyEnd = 170,
             .volume = 0.25f,
             .attack = 0.004,
             .release = 0.06});
    // Runs under both buzzes and the gap between them, about an octave below the first (117
    // against 233 Hz).
    mix.Add({.wave = Wave::Triangle, .duration = 0.33, .frequency = 117, .volume = 0.2f, .release = 0.08});
    return Finish(mix, "Error", 0.7f);
}

// A rising sweep for something appearing; PopupClose sweeps down instead.
std::shared_ptr<Engine::AudioClip> PopupOpen() {
    Mix mix(Rate, 0.18);
    mix.Add({.wave = Wave::Sine,
             .duration = 0.16,
             .frequency = 420,
             .frequencyEnd = 950,
             .volume = 0.5f,
             .attack = 0.005,
             .release = 0.06});
    // Starts and ends at twice the sine's frequencies, so it stays an octave above throughout the
    // sweep. Change both layers together.
    mix.Add({.wave = Wave::Triangle,
             .duration = 0.16,
             .frequency = 840,
             .frequencyEnd = 1900,
             .volume = 0.1f,
             .attack = 0.005,
             .release = 0.06});
    return Finish(mix, "PopupOpen", 0.6f);
}

// The falling counterpart of PopupOpen, slightly shorter. Here too the triangle keeps to double
// the sine's frequencies, 1800 to 760 against 900 to 380.
std::shared_ptr<Engine::AudioClip> PopupClose() {
    Mix mix(Rate, 0.15);
    mix.Add({.wave = Wave::Sine,
             .duration = 0.13,
             .frequency = 900,
             .frequencyEnd = 380,
             .volume = 0.5f,
             .attack = 0.003,
             .release = 0.06});
    mix.Add({.wave = Wave::Triangle,
             .duration = 0.13,
             .frequency = 1800,
             .frequencyEnd = 760,
             .volume = 0.08f,
             .attack = 0.003,
             .release = 0.06});
    return Finish(mix, "PopupClose", 0.6f);
}

// A bouncy 8-bar loop at 120 beats a minute: C, A minor, F, G twice, with bass, off-beat chords, a lead
// and a light hi-hat. Every note ends inside the loop, so it repeats without a seam.
std::shared_ptr<Engine::AudioClip> Music() {
    // Seconds per beat: 60 / 120.
    constexpr double Beat = 0.5;
    constexpr int Bars = 8;
    // 8 bars of 4 beats at 0.5 s make a loop of 16 s.
    Mix mix(Rate, Bars * 4 * Beat);
    const int roots[] = {48, 45, 41, 43};  // C3 A2 F2 G2
    // Triads as MIDI notes. Row i belongs to roots[i], so both tables must keep the same length
    // and order.
    const int chords[][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    for (int bar = 0; bar < Bars; ++bar) {
        // Bars 4 to 7 repeat the chords of bars 0 to 3; bar 5, for example, takes row 1, A minor.
        const int c = bar % 4;
        const double barStart = bar * 4 * Beat;
        for (int beat = 0; beat < 4; ++beat) {
            const double t = barStart + beat * Beat;
            // The bass jumps up an octave on the second and fourth beats: 48, 60, 48, 60 in the
            // first bar.
            const int bass = roots[c] + (beat % 2 == 1 ? 12 : 0);
            mix.Add({.wave = Wave::Triangle,
                     .start = t,
                     .duration = Beat * 0.8,
                     .frequency = Midi(bass),
                     .volume = 0.35f,
                     .attack = 0.005,
                     .decay = 0.1,
                     .sustain = 0.6f,
                     .release = 0.08});
            // The chord falls half a beat after the bass. The last one in the loop starts at 15.75
            // s and ends at 15.9 s.
            for (int n : chords[c])
                mix.Add({.wave = Wave::Square,
                         .start = t + Beat / 2,
                         .duration = Beat * 0.3,
                         .frequency = Midi(n),
                         .volume = 0.045f,
                         .attack = 0.004,
                         .release = 0.06});
            mix.Add({.wave = Wave::Noise,
                     .start = t + Beat / 2,
                     .duration = 0.03,
                     .frequency = 1,
                     .volume = 0.04f,
                     .attack = 0.001,
                     .release = 0.025});
        }
    }
    // The lead: (MIDI note, start in eighths, length in eighths) per 4 bars; the second half answers the
    // first.
    struct LeadNote {
        int note;
        // Counted from the start of the 4-bar half, not of the loop. An eighth lasts 0.25 s.
        int at;
        // `at` plus `length` must stay within 32 eighths, or a note would run past its half and,
        // in the second half, past the end of the loop.
        int length;
    };
    // Each entry starts where the one before it ends, so the melody has no overlaps. This half
    // stops on D (74), which leaves it open; the second closes on the key note C (72).
    const LeadNote first[] = {{72, 0, 2},  {76, 2, 2},  {79, 4, 3},  {76, 7, 1},  {72, 8, 2},
                              {76, 10, 2}, {81, 12, 4}, {77, 16, 2}, {81, 18, 2}, {84, 20, 3},
                              {81, 23, 1}, {79, 24, 2}, {77, 26, 2}, {74, 28, 4}};
    const LeadNote second[] = {{72, 0, 2},  {76, 2, 2},  {79, 4, 2},  {84, 6, 2},  {81, 8, 3},
                               {79, 11, 1}, {76, 12, 4}, {77, 16, 2}, {76, 18, 2}, {74, 20, 2},
                               {77, 22, 2}, {76, 24, 2}, {74, 26, 2}, {72, 28, 4}};
    // `offset` is in seconds, while the notes' times are in eighths.
    auto lead = [&](const LeadNote* notes, size_t count, double offset) {
        for (size_t i = 0; i < count; ++i) {
            const double start = offset + notes[i].at * Beat / 2;
            // Notes sound for nine tenths of their length, which separates repeated or
            // neighbouring notes. The final one starts at 15 s and lasts 0.9 s, ending before the
            // loop does.
            const double length = notes[i].length * Beat / 2 * 0.9;
            mix.Add({.wave = Wave::Square,
                     .start = start,
                     .duration = length,
                     .frequency = Midi(notes[i].note),
                     .volume = 0.09f,
                     .attack = 0.006,
                     .decay = 0.05,
                     .sustain = 0.7f,
                     .release = 0.05,
                     .vibratoDepth = 0.003f,
                     .vibratoRate = 5.5});
            mix.Add({.wave = Wave::Sine,
                     .start = start,
                     .duration = length,
                     .frequency = Midi(notes[i].note + 12),
                     .volume = 0.06f,
                     .attack = 0.006,
                     .release = 0.05});
        }
    };
    lead(first, std::size(first), 0);
    // 16 beats are 4 bars, so the second half starts at 8 s.
    lead(second, std::size(second), 16 * Beat);
    // Finish is not used here: its edge fades would be heard as a dip each time the loop starts
    // over.
    mix.Normalize(0.7f);
    return mix.ToClip("Music");
}

}  // namespace

// Synthesises the clips anew on each call. Names must be unique, because they become the file
// names.
std::vector<std::shared_ptr<Engine::AudioClip>> MakeGameSounds() {
    return {ButtonClick(), ShopBuy(), Coins(), CashRegister(), Error(), PopupOpen(), PopupClose(), Music()};
}

}  // namespace Tools

CARTS_GENERATOR(make_sounds, "the game's sound effects and music loop (sounds/*.wav)",
                [](const std::string&, Tools::Files& out, std::string&) {
                    for (const auto& clip : Tools::MakeGameSounds()) {
                        const auto bytes = clip->EncodeWav();
                        // Built from a range, so zero bytes inside the WAV data are kept.
                        out["sounds/" + clip->name + ".wav"] = std::string(bytes.begin(), bytes.end());
                    }
                    return true;
                },
                false);
