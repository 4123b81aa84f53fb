#include "game/art/Music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

namespace art {
namespace {

constexpr double kTau = 2 * std::numbers::pi;
constexpr double kBeat = 60.0 / 72;  // 72 beats a minute: unhurried
constexpr double kBar = 4 * kBeat;
constexpr int kBars = 64;

// The timbres: partial ratios and gains. A pad of a sine, its octave and a slightly detuned twin; a
// bell whose upper partials fade first; a plain, round bass.
enum Voice { pad, bell, bass };
struct Partial {
    double ratio, gain, decayScale;
};
constexpr Partial kPad[] = {{1, 1, 1}, {1.003, 0.6, 1}, {2, 0.22, 0.7}};
constexpr Partial kBell[] = {{1, 1, 1}, {2, 0.28, 0.5}, {3, 0.1, 0.33}};
constexpr Partial kBass[] = {{1, 1, 1}, {2, 0.15, 0.6}};

double midi(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// The chords, four notes from the bottom, each held two bars. Four sections of eight chords: a theme,
// a turn to the relative minor, the theme again with a busier arpeggio, and a close that leads back.
using Chord = std::array<int, 4>;
constexpr Chord kCmaj7{60, 64, 67, 71}, kAm7{57, 60, 64, 67}, kFmaj7{53, 57, 60, 64}, kG6{55, 59, 62, 64},
    kEm7{52, 55, 59, 62}, kDm7{50, 53, 57, 60}, kG{55, 59, 62, 67};
constexpr Chord kSections[4][8] = {
    {kCmaj7, kAm7, kFmaj7, kG6, kCmaj7, kAm7, kDm7, kG},
    {kAm7, kEm7, kFmaj7, kCmaj7, kDm7, kAm7, kFmaj7, kG},
    {kCmaj7, kAm7, kFmaj7, kG6, kCmaj7, kEm7, kDm7, kG},
    {kFmaj7, kG, kEm7, kAm7, kDm7, kG6, kFmaj7, kG},
};
// Arpeggio patterns over a bar of eighths: indices into the chord an octave up, -1 a rest.
constexpr int kPatterns[4][8] = {
    {0, 2, 3, -1, 1, 2, -1, -1},
    {0, -1, 2, 1, 3, -1, 2, -1},
    {0, 2, 3, 2, 1, 2, 3, 1},
    {3, -1, 2, -1, 1, -1, 0, -1},
};

}  // namespace

MusicTrack::MusicTrack(int sampleRate)
    : rate_(std::max(1, sampleRate)), length_(std::lround(kBars * kBar * rate_)) {
    uint32_t seed = 0x2545f491u;
    auto chance = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    for (int bar = 0; bar < kBars; bar += 2) {
        const int section = bar / 16;
        const Chord& chord = kSections[section][(bar % 16) / 2];
        const double t = bar * kBar;
        // The pad swells in and overlaps the next chord as it fades, so chords blend.
        for (int n : chord) notes_.push_back({t, 2 * kBar + 1.2, midi(n), 0.045, 0.9, 9.0, 1.6, pad});
        for (int b = 0; b < 2; ++b) {
            const double at = t + b * kBar;
            notes_.push_back({at, kBar, midi(chord[0] - 12), 0.11, 0.03, 2.2, 0.5, bass});
            if (b == 1 && section != 2)
                notes_.push_back(
                    {at + 2.5 * kBeat, 1.5 * kBeat, midi(chord[0] - 12), 0.07, 0.03, 1.2, 0.4, bass});
            const int* pattern = kPatterns[(section + b) % 4];
            for (int e = 0; e < 8; ++e) {
                if (pattern[e] < 0) continue;
                const double gain = (e % 2 == 0 ? 0.07 : 0.05) * (0.85 + 0.3 * chance());
                notes_.push_back({at + e * kBeat / 2, 1.8, midi(chord[size_t(pattern[e])] + 12), gain, 0.004,
                                  0.55, 0.3, bell});
            }
            // Now and then a high note above the arpeggio, a little tune that never quite repeats.
            if (section % 2 == 1 || chance() < 0.35) {
                const int top = chord[size_t(int(chance() * 4) % 4)] + 24;
                notes_.push_back(
                    {at + kBeat * (chance() < 0.5 ? 1 : 2.5), 2.4, midi(top), 0.05, 0.01, 0.9, 0.5, bell});
            }
        }
    }
}

void MusicTrack::renderInto(long from, int count, std::vector<double>& mix) const {
    const double dt = 1.0 / rate_;
    const double t0 = double(from) * dt, t1 = double(from + count) * dt;
    const double loop = double(length_) * dt;
    for (const Note& note : notes_) {
        // The note as it sounds in this pass and, ringing on from the previous pass, a loop earlier.
        for (const double start : {note.start, note.start - loop}) {
            const double end = start + note.length;
            if (end <= t0 || start >= t1) continue;
            const long first = std::max(from, long(std::ceil(start * rate_)));
            const long last = std::min(from + count, long(std::ceil(end * rate_)));
            std::span<const Partial> partials = note.voice == pad    ? std::span<const Partial>(kPad)
                                                : note.voice == bell ? std::span<const Partial>(kBell)
                                                                     : std::span<const Partial>(kBass);
            for (const Partial& p : partials) {
                const double f = note.freq * p.ratio, w = kTau * f * dt;
                const double decay = note.decay * p.decayScale;
                // The phase and the envelope at the first sample, then stepped sample by sample.
                double age = double(first) * dt - start;
                double c = std::cos(kTau * f * age), s = std::sin(kTau * f * age);
                const double stepC = std::cos(w), stepS = std::sin(w);
                double fall = std::exp(-std::max(0.0, age - note.attack) / decay);
                const double fallStep = std::exp(-dt / decay);
                for (long i = first; i < last; ++i, age += dt) {
                    const double rise = age < note.attack ? age / note.attack : 1.0;
                    const double left = note.length - age;
                    const double release = left < note.release
                                               ? 0.5 - 0.5 * std::cos(std::numbers::pi * left / note.release)
                                               : 1.0;
                    mix[size_t(i - from)] += note.gain * p.gain * rise * fall * release * s;
                    if (age >= note.attack) fall *= fallStep;
                    const double nc = c * stepC - s * stepS;
                    s = s * stepC + c * stepS;
                    c = nc;
                }
            }
        }
    }
}

std::vector<int16_t> MusicTrack::render(long from, int count) const {
    std::vector<double> mix(size_t(std::max(0, count)), 0.0);
    from = ((from % length_) + length_) % length_;
    // Across the loop's end, the rest comes from the start of the next pass.
    const int head = int(std::min<long>(count, length_ - from));
    std::vector<double> part(size_t(head), 0.0);
    renderInto(from, head, part);
    std::copy(part.begin(), part.end(), mix.begin());
    if (head < count) {
        std::vector<double> rest(size_t(count - head), 0.0);
        renderInto(0, count - head, rest);
        std::copy(rest.begin(), rest.end(), mix.begin() + head);
    }
    std::vector<int16_t> out;
    out.reserve(mix.size());
    // A gentle curve above the usual level, so a rare pile-up of notes bends instead of clipping.
    for (double v : mix) out.push_back(int16_t(std::lround(std::tanh(v * 1.4) / 1.4 * 32767)));
    return out;
}

}  // namespace art
