#pragma once
// A tiny additive synthesiser for the sound cues: enveloped tones and band-passed noise mixed into one
// mono buffer, then scaled to a chosen peak so no cue can clip.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Media.h"

namespace art {

class Synth {
public:
    enum class Wave {
        sine,
        triangle,
        buzz,  // the first few harmonics of a sawtooth: a soft, muted buzz
    };

    // Envelope of a voice: a linear rise over `attack` seconds, then an exponential fall with time
    // constant `decay`; every voice also fades out smoothly over its last few milliseconds.
    struct Envelope {
        double attack = 0.002, decay = 0.05;
    };

    Synth(int sampleRate, double seconds);

    // A tone from `start` lasting `length` seconds whose pitch glides exponentially from f0 to f1 Hz.
    void tone(double start, double length, double f0, double f1, double gain, Wave wave, Envelope env);
    // White noise through a band-pass filter whose centre glides from c0 to c1 Hz.
    void noise(double start, double length, double c0, double c1, double q, double gain, Envelope env);

    // The mix scaled so its largest sample is `peak` of full scale.
    eng::SoundData finish(const std::string& name, double peak) const;

private:
    int rate_;
    std::vector<double> mix_;
    uint32_t seed_ = 0x9e3779b9u;
};

}  // namespace art
