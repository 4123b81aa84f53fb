#include "game/art/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace art {
namespace {

constexpr double kTau = 2 * std::numbers::pi;
constexpr double kEndFade = 0.006;  // seconds; keeps every voice free of clicks at its end

// One sample of a wave, given its phase and that phase's sine and cosine.
double waveAt(Synth::Wave wave, double phase, double sine, double cosine) {
    switch (wave) {
        case Synth::Wave::sine:
            return sine;
        case Synth::Wave::triangle: {
            const double f = phase / kTau;
            return 1 - 4 * std::fabs(f - 0.5);
        }
        case Synth::Wave::buzz: {
            // sin(n x) by the Chebyshev recurrence.
            const double c2 = 2 * cosine;
            double prev = 0, cur = sine, sum = 0;
            for (int n = 1; n <= 6; ++n) {
                sum += cur / n;
                const double next = c2 * cur - prev;
                prev = cur;
                cur = next;
            }
            return 0.55 * sum;
        }
    }
    return 0;
}

// Envelope values sample by sample: the exponential fall is a running product, not an exp() per sample.
class EnvelopeWalk {
public:
    EnvelopeWalk(const Synth::Envelope& env, double length, int rate)
        : env_(env), length_(length), dt_(1.0 / rate), fallStep_(std::exp(-dt_ / env.decay)) {}
    double next() {
        const double t = double(n_++) * dt_;
        if (t >= length_) return 0;
        const double rise = env_.attack > 0 ? std::min(1.0, t / env_.attack) : 1.0;
        if (t > env_.attack) fall_ *= fallStep_;
        const double left = length_ - t;
        const double fade = left < kEndFade ? 0.5 - 0.5 * std::cos(std::numbers::pi * left / kEndFade) : 1.0;
        return rise * fall_ * fade;
    }

private:
    Synth::Envelope env_;
    double length_, dt_, fallStep_, fall_ = 1;
    long n_ = 0;
};

}  // namespace

Synth::Synth(int sampleRate, double seconds)
    : rate_(std::max(1, sampleRate)), mix_(std::size_t(std::ceil(seconds * rate_)), 0.0) {}

void Synth::tone(double start, double length, double f0, double f1, double gain, Wave wave, Envelope env) {
    const std::size_t first = std::size_t(std::max(0.0, start * rate_));
    const std::size_t count = std::size_t(length * rate_);
    EnvelopeWalk envelope(env, length, rate_);
    const double glide = std::pow(f1 / f0, 1.0 / std::max<double>(1, double(count)));
    // The sine comes from a rotating phasor; its step is refreshed every few samples as the pitch glides,
    // which keeps trig calls off the per-sample path.
    double phase = 0, f = f0, c = 1, s = 0, stepC = 1, stepS = 0;
    for (std::size_t i = 0; i < count && first + i < mix_.size(); ++i) {
        if (i % 32 == 0) {
            const double w = kTau * f / rate_;
            stepC = std::cos(w);
            stepS = std::sin(w);
            const double norm = 1 / std::sqrt(c * c + s * s);
            c *= norm;
            s *= norm;
        }
        mix_[first + i] += gain * envelope.next() * waveAt(wave, phase, s, c);
        const double nc = c * stepC - s * stepS;
        s = s * stepC + c * stepS;
        c = nc;
        phase += kTau * f / rate_;
        if (phase >= kTau) phase -= kTau;
        f *= glide;
    }
}

void Synth::noise(double start, double length, double c0, double c1, double q, double gain, Envelope env) {
    const std::size_t first = std::size_t(std::max(0.0, start * rate_));
    const std::size_t count = std::size_t(length * rate_);
    EnvelopeWalk envelope(env, length, rate_);
    const double glide = std::pow(c1 / c0, 1.0 / std::max<double>(1, double(count)));
    // Topology-preserving state-variable filter: stable while its cutoff glides. The cutoff moves
    // slowly, so its coefficients are refreshed every few samples.
    double ic1 = 0, ic2 = 0, fc = c0, a1 = 0, a2 = 0, a3 = 0;
    const double k = 1 / q;
    for (std::size_t i = 0; i < count && first + i < mix_.size(); ++i) {
        if (i % 16 == 0) {
            const double g = std::tan(std::numbers::pi * std::min(fc, 0.45 * rate_) / rate_);
            a1 = 1 / (1 + g * (g + k));
            a2 = g * a1;
            a3 = g * a2;
        }
        fc *= glide;
        seed_ = seed_ * 1664525u + 1013904223u;
        const double white = double(seed_ >> 8) / double(1u << 24) * 2 - 1;
        const double v3 = white - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        mix_[first + i] += gain * envelope.next() * v1 * k;  // band-pass, unity gain at the centre
    }
}

eng::SoundData Synth::finish(const std::string& name, double peak) const {
    double top = 0;
    for (double v : mix_) top = std::max(top, std::fabs(v));
    const double scale = top > 0 ? peak / top : 0;
    eng::SoundData out;
    out.name = name;
    out.sampleRate = rate_;
    out.samples.reserve(mix_.size());
    for (double v : mix_)
        out.samples.push_back(int16_t(std::lround(std::clamp(v * scale, -1.0, 1.0) * 32767)));
    return out;
}

}  // namespace art
