// The eleven sound cues. One family of timbres (sines and triangles with quick envelopes, a touch of
// filtered noise), each scaled to its own modest peak so none is harsh at full volume.
#include <algorithm>
#include <string>

#include "game/art/Art.h"
#include "game/art/Synth.h"

namespace art {
namespace {

using Wave = Synth::Wave;
using Env = Synth::Envelope;

// Equal-tempered pitches in hertz with A at 440; an octave up doubles the value, as from 523.25 to
// 1046.5 to 2093.
constexpr double kC5 = 523.25, kE5 = 659.26, kF4 = 349.23, kA4 = 440.0, kG5 = 783.99;
constexpr double kC6 = 1046.5, kE6 = 1318.51, kG6 = 1567.98, kC7 = 2093.0;

// A bell-like note: a sine with a few inharmonic partials that die away faster than the fundamental.
void bell(Synth& s, double start, double length, double f, double gain, double decay) {
    // Partial i dies away 1 + i times as fast: a decay of 0.25 becomes 0.25, 0.125, 0.083 and
    // 0.0625.
    constexpr double kRatio[4] = {1, 2.0, 2.76, 5.4}, kGain[4] = {1, 0.4, 0.22, 0.08};
    for (int i = 0; i < 4; ++i)
        s.tone(start, length, f * kRatio[i], f * kRatio[i], gain * kGain[i], Wave::sine,
               {0.002, decay / (1 + i)});
}

// A short sine click falling in pitch, with a fainter one above it and 15 ms of noise to sharpen
// the onset.
eng::SoundData button(int rate) {
    Synth s(rate, 0.07);
    s.tone(0, 0.06, 1500, 1100, 1, Wave::sine, {0.001, 0.012});
    s.tone(0, 0.04, 3000, 2600, 0.2, Wave::sine, {0.001, 0.006});
    s.noise(0, 0.015, 4000, 4000, 1, 0.35, {0.0005, 0.004});
    return s.finish("snd_btn", 0.4);
}

// The main tone falls a full octave, 240 to 120 Hz, which makes the hit sound like a thud; the
// noise covers only the first 30 ms.
eng::SoundData drop(int rate) {
    Synth s(rate, 0.14);
    s.tone(0, 0.13, 240, 120, 1, Wave::sine, {0.001, 0.035});
    s.tone(0, 0.08, 480, 300, 0.35, Wave::triangle, {0.001, 0.02});
    s.noise(0, 0.03, 1300, 800, 2, 0.6, {0.0005, 0.008});
    return s.finish("snd_drop", 0.7);
}

eng::SoundData correct(int rate) {
    Synth s(rate, 0.34);
    const double notes[3] = {kC6, kE6, kG6};
    // Notes start 70 ms apart but last 200 ms, so they overlap. The third runs from 0.14 to 0.34,
    // exactly the length given to the Synth. Each is doubled an octave lower at a quarter of the
    // gain.
    for (int i = 0; i < 3; ++i) {
        s.tone(0.07 * i, 0.2, notes[i], notes[i], 1, Wave::sine, {0.003, 0.07});
        s.tone(0.07 * i, 0.2, notes[i] / 2, notes[i] / 2, 0.25, Wave::triangle, {0.003, 0.06});
    }
    return s.finish("snd_correct", 0.55);
}

// The two tones are slightly out of tune, so their fundamentals beat at 6 Hz at the start and 5 Hz
// at the end, which gives the roughness.
eng::SoundData incorrect(int rate) {
    Synth s(rate, 0.24);
    s.tone(0, 0.23, 150, 120, 1, Wave::buzz, {0.006, 0.09});
    s.tone(0, 0.23, 156, 125, 0.8, Wave::buzz, {0.006, 0.09});
    return s.finish("snd_incorrect", 0.5);
}

// Mostly noise sweeping downwards; the falling sine is kept at 0.15 to add only a hint of pitch.
eng::SoundData reset(int rate) {
    Synth s(rate, 0.2);
    s.noise(0, 0.2, 4500, 900, 1.5, 1, {0.03, 0.06});
    s.tone(0, 0.15, 900, 300, 0.15, Wave::sine, {0.01, 0.05});
    return s.finish("snd_reset", 0.45);
}

eng::SoundData clear(int rate) {
    Synth s(rate, 0.64);
    const double notes[4] = {kG5, kC6, kE6, kG6};
    // Only the first three notes are played here. The fourth follows below at 0.24, which is the
    // next 0.08 step, with its own longer envelope.
    for (int i = 0; i < 3; ++i) {
        s.tone(0.08 * i, 0.16, notes[i], notes[i], 0.8, Wave::triangle, {0.003, 0.06});
        s.tone(0.08 * i, 0.16, notes[i], notes[i], 0.4, Wave::sine, {0.003, 0.06});
    }
    // The last note rings on over a chord.
    s.tone(0.24, 0.4, kG6, kG6, 0.9, Wave::triangle, {0.004, 0.16});
    // These two sit under the G at about a third of its gain and complete a C major chord. All
    // three end at 0.64, the length of the buffer.
    s.tone(0.24, 0.4, kC6, kC6, 0.35, Wave::sine, {0.004, 0.18});
    s.tone(0.24, 0.4, kE6, kE6, 0.3, Wave::sine, {0.004, 0.18});
    return s.finish("snd_clear", 0.6);
}

// Both tones rise two octaves and stay an octave apart throughout. The 0.12 s attack makes the
// sound swell instead of strike.
eng::SoundData proceed(int rate) {
    Synth s(rate, 0.42);
    s.tone(0, 0.42, 330, 1320, 1, Wave::sine, {0.12, 0.25});
    s.tone(0, 0.42, 660, 2640, 0.22, Wave::triangle, {0.12, 0.2});
    s.noise(0, 0.4, 1500, 5000, 1.2, 0.15, {0.1, 0.15});
    return s.finish("snd_continue", 0.55);
}

eng::SoundData gameOver(int rate) {
    Synth s(rate, 1.0);
    const double notes[4] = {kE5, kC5, kA4, kF4};
    for (int i = 0; i < 4; ++i) {
        // The last note is held longer: it starts at 0.54 and its 0.46 s end exactly at the 1.0 s
        // given to the Synth. The others overlap the next note by 0.12 s.
        const double length = i == 3 ? 0.46 : 0.3;
        const double decay = i == 3 ? 0.2 : 0.12;
        s.tone(0.18 * i, length, notes[i], notes[i], 1, Wave::triangle, {0.01, decay});
        s.tone(0.18 * i, length, notes[i] * 2, notes[i] * 2, 0.12, Wave::sine, {0.01, decay / 2});
    }
    return s.finish("snd_gameOver", 0.55);
}

eng::SoundData gameSet(int rate) {
    Synth s(rate, 0.82);
    const double notes[4] = {kC6, kE6, kG6, kC7};
    // Each length is what remains after the start, so all four bells ring on together to 0.82: the
    // last starts at 0.24 and lasts 0.58.
    for (int i = 0; i < 4; ++i) bell(s, 0.08 * i, 0.82 - 0.08 * i, notes[i], i == 3 ? 0.9 : 0.7, 0.25);
    return s.finish("snd_gameSet", 0.6);
}

// Noise alone, sweeping upwards, with equal attack and decay times so that it has no hard onset.
eng::SoundData blockHide(int rate) {
    Synth s(rate, 0.22);
    s.noise(0, 0.22, 1200, 3500, 0.8, 1, {0.07, 0.07});
    return s.finish("snd_blockHide", 0.35);
}

eng::SoundData chain(int rate) {
    Synth s(rate, 0.2);
    // Two quick strikes of a small steel bar (its partials are far from harmonic).
    constexpr double kRatio[4] = {1, 2.32, 3.87, 5.23}, kGain[4] = {1, 0.6, 0.4, 0.25};
    // The second strike comes 50 ms later, higher and at 0.55 of the gain. Its length is shortened
    // to 0.15 so that it also ends at 0.2.
    for (int strike = 0; strike < 2; ++strike) {
        const double f = strike ? 2300 : 1800, at = strike ? 0.05 : 0, gain = strike ? 0.55 : 1;
        for (int i = 0; i < 4; ++i)
            s.tone(at, 0.2 - at, f * kRatio[i], f * kRatio[i], gain * kGain[i], Wave::sine,
                   {0.0005, 0.06 / (1 + i)});
        s.noise(at, 0.02, 7000, 7000, 1, 0.3 * gain, {0.0005, 0.004});
    }
    return s.finish("snd_chain", 0.5);
}

// What a clear of `lines` lines at once adds over "snd_correct": the arpeggio climbs on by a note for
// every line past the first, so a bigger clear is heard rising higher. Past four lines a shimmer of
// filtered noise joins in.
eng::SoundData lines(int rate, int lines) {
    constexpr double kClimb[5] = {kC7, 2637.02, 3135.96, 4186.01, 5274.04};
    const int notes = std::clamp(lines - 1, 1, 5);
    const double start = 0.2, step = 0.065;
    Synth s(rate, start + step * notes + 0.3);
    for (int i = 0; i < notes; ++i) {
        const double at = start + step * i, f = kClimb[i];
        // A bell's partials would pass the top of what the rate can hold up here: a sine and its octave.
        const double gain = i == notes - 1 ? 0.9 : 0.65;
        s.tone(at, 0.3, f, f, gain, Wave::sine, {0.002, 0.12});
        s.tone(at, 0.3, f * 2, f * 2, 0.18 * gain, Wave::sine, {0.002, 0.05});
        s.tone(at, 0.2, f / 2, f / 2, 0.3, Wave::triangle, {0.003, 0.07});
    }
    if (lines >= 4) s.noise(start, step * notes + 0.2, 6000, 9000, 1.5, 0.25, {0.05, 0.12});
    return s.finish("snd_lines_" + std::to_string(lines), 0.45);
}

// A new best: a quick run up to a held, bright chord.
eng::SoundData best(int rate) {
    Synth s(rate, 0.9);
    const double notes[5] = {kG5, kC6, kE6, kG6, kC7};
    for (int i = 0; i < 5; ++i) bell(s, 0.06 * i, 0.3, notes[i], 0.6, 0.1);
    for (double f : {kC6, kE6, kG6, kC7}) s.tone(0.3, 0.6, f, f, 0.35, Wave::triangle, {0.01, 0.25});
    return s.finish("snd_best", 0.55);
}

}  // namespace

std::vector<eng::SoundData> momentCues(int sampleRate) {
    std::vector<eng::SoundData> cues;
    for (int n = 2; n <= kMostLinesAtOnce; ++n) cues.push_back(lines(sampleRate, n));
    cues.push_back(best(sampleRate));
    return cues;
}

// Each cue fills its own Synth, so they share no state. Times are in seconds and pitches in hertz,
// so changing the rate leaves lengths and tuning alone.
std::vector<eng::SoundData> synthCues(int sampleRate) {
    return {button(sampleRate),  drop(sampleRate),      correct(sampleRate), incorrect(sampleRate),
            reset(sampleRate),   clear(sampleRate),     proceed(sampleRate), gameOver(sampleRate),
            gameSet(sampleRate), blockHide(sampleRate), chain(sampleRate)};
}

}  // namespace art
