#pragma once
// Sound through SDL2_mixer. Without an audio device it stays silent: loading and playing still
// work and do nothing, so the game never has to ask.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SDL.h"
#include "SDL_mixer.h"
#include "engine/Media.h"

namespace plat {

class MixerAudio {
public:
    using Log = std::function<void(const std::string&)>;

    explicit MixerAudio(Log log);
    ~MixerAudio();
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // Starts SDL's audio and opens the device; on failure logs one line and stays silent.
    void open();
    bool isOpen() const { return open_; }

    // Converts the mono 16-bit samples to the device's format. -1 for a sound with no samples.
    int load(const eng::SoundData& sound);
    // Plays once on a free channel (or the oldest one when all are busy), volume 0..1.
    void play(int sound, float volume);

private:
    struct SdlFree {
        void operator()(Uint8* p) const { SDL_free(p); }
    };
    struct Sound {
        std::unique_ptr<Uint8, SdlFree> data;  // the chunk points into it
        Mix_Chunk* chunk = nullptr;            // null while silent
    };

    Log log_;
    bool subsystem_ = false;
    bool open_ = false;
    int frequency_ = 0, channels_ = 0;
    Uint16 format_ = 0;
    std::vector<Sound> sounds_;
};

}  // namespace plat
