#pragma once
#include <memory>

#include "engine/Component.h"

namespace art {
class MusicTrack;
}

// The background music, on the survivor object "Music": the track is made a chunk at a time, a
// little ahead of what is heard, and only once the first frame is shown, so a start never waits on
// it. Heard while the saved "music" switch is on and the application is in front, softly, and softer
// still while a cue sounds; off or in the background it falls silent and holds its place.
class MusicPlayer : public eng::Component {
public:
    static constexpr const char* kObjectName = "Music";
    // The level of the music against the cues' full scale, and the share of it left under a cue.
    static constexpr float kLevel = 0.32f, kUnderCue = 0.5f;
    // Seconds made ahead of what is heard, and the length of one chunk.
    static constexpr double kAhead = 1.0, kChunk = 0.1;

    explicit MusicPlayer(int sampleRate);
    ~MusicPlayer() override;

    void update() override;
    void onApplicationPause(bool paused) override;
    // The volume the stream plays at now.
    float volume() const { return volume_; }

private:
    int rate_;
    std::unique_ptr<art::MusicTrack> track_;  // made with the first chunk
    long next_ = 0;                           // the track's next sample to make
    float volume_ = 0;
    bool background_ = false;
};

// The music player of this runtime, made if it is not there yet.
void ensureMusic(eng::Scene& scene, int sampleRate);
