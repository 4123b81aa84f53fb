#pragma once
// Sound through SDL's own audio device: the cues are short clips already in memory, so a handful of
// voices mixed with SDL_MixAudioFormat is all the game needs. A mixing library would bring a score
// of decoders and their libraries into every start. Without an audio device it stays silent:
// loading and playing still work and do nothing, so the game never has to ask.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "SDL.h"
#include "engine/Media.h"

namespace plat {

class SdlAudio {
public:
    using Log = std::function<void(const std::string&)>;

    // Sounds heard at once; a cue started when all are busy takes the one that began first.
    static constexpr int kVoices = 16;
    // The device's format, which SDL converts to whatever the hardware takes. The cues are mono, and
    // made at this rate: they are played as they are, with no copy in another layout.
    static constexpr int kRate = 44100, kChannels = 1;
    static constexpr SDL_AudioFormat kFormat = AUDIO_S16SYS;

    explicit SdlAudio(Log log);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Starts SDL's audio and opens the device, once; on failure logs one line and stays silent. The
    // first sound loaded opens it, so a start shows its first frame without waiting for the device.
    void open();
    bool isOpen() const { return device_ != 0; }
    SDL_AudioDeviceID device() const { return device_; }

    // Converts the mono 16-bit samples to the device's format (kept as they are when they are in it
    // already). -1 for a sound with no samples.
    int load(eng::SoundData sound);
    // Plays once on a free voice (or the oldest one when all are busy), volume 0..1.
    void play(int sound, float volume);

    // The music stream: chunks of mono samples at kRate, played one after another with no gap under the
    // cues; at volume 0 it holds where it is.
    void queueMusic(std::vector<int16_t> samples);
    double musicQueued() const;
    void setMusicVolume(float volume);

    // What the device is handed: the music and every playing voice mixed into `length` bytes of silence.
    // Called on SDL's audio thread with the device locked; public so the mixing can be checked without one.
    void mix(Uint8* stream, int length);
    int playing() const;
    // Bytes of the device's format a loaded sound holds.
    size_t length(int sound) const;

private:
    struct Voice {
        int sound = -1;  // -1: free
        size_t at = 0;   // bytes already played
        int volume = 0;  // 0..SDL_MIX_MAXVOLUME
        unsigned started = 0;
    };

    Log log_;
    bool tried_ = false;
    bool subsystem_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::vector<std::vector<int16_t>> sounds_;  // in the device's format; empty while silent
    Voice voices_[kVoices];
    std::deque<std::vector<int16_t>> music_;  // the front chunk is the one playing
    size_t musicAt_ = 0;                      // samples of the front chunk already played
    size_t musicLeft_ = 0;                    // samples queued and not played, over every chunk
    int musicVolume_ = 0;                     // 0..SDL_MIX_MAXVOLUME
    unsigned starts_ = 0;
};

}  // namespace plat
