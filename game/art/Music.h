#pragma once
// The background track, made by code like the cues: soft pads, a bell arpeggio and a low bass over
// 64 bars of slow chords, about three and a half minutes before it repeats. Every note that rings on
// past the end of the track also sounds from its start, so the signal is periodic and the loop has no
// seam. It is made a chunk at a time, whenever the player needs more, never all at once.
#include <cstdint>
#include <vector>

namespace art {

class MusicTrack {
public:
    explicit MusicTrack(int sampleRate);

    int sampleRate() const { return rate_; }
    // Samples in one pass of the track.
    long length() const { return length_; }
    // `count` mono samples from sample `from` on (taken modulo the length, across the loop if need be).
    std::vector<int16_t> render(long from, int count) const;

    struct Note {
        double start, length;  // seconds
        double freq, gain;
        double attack, decay, release;
        int voice;  // which timbre
    };

private:
    void renderInto(long from, int count, std::vector<double>& mix) const;

    int rate_;
    long length_;
    std::vector<Note> notes_;
};

}  // namespace art
