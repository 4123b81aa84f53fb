/*
 * Plays short sounds through SDL2_mixer. open() finds out the device's real format, load()
 * converts each sound to it and returns an index, and play() starts that index on a mixer channel.
 * A sound loaded before the device is open gets no chunk and stays silent, so open() comes first.
 */
#include "platform/sdl/MixerAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {

namespace {

constexpr int kChannels = 16;

}  // namespace

MixerAudio::MixerAudio(Log log) : log_(std::move(log)) {}

MixerAudio::~MixerAudio() {
    // Channels stop before their chunks are freed. A quick-loaded chunk does not own its samples,
    // so the buffers are released after the chunks, and the mixer closes before SDL's audio does.
    if (open_) Mix_HaltChannel(-1);
    for (Sound& sound : sounds_) {
        if (sound.chunk) Mix_FreeChunk(sound.chunk);
    }
    sounds_.clear();
    if (open_) Mix_CloseAudio();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_(std::string("sound off: no audio driver: ") + SDL_GetError());
        return;
    }
    subsystem_ = true;
    // 1024 frames is about 23 ms at 44.1 kHz: short enough for taps, safe for slow devices.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        log_(std::string("sound off: no audio device: ") + Mix_GetError());
        return;
    }
    // The device may have settled on something other than what was asked; load() converts to what
    // is read back here.
    Mix_QuerySpec(&frequency_, &format_, &channels_);
    Mix_AllocateChannels(kChannels);
    open_ = true;
}

int MixerAudio::load(const eng::SoundData& sound) {
    if (sound.samples.empty() || sound.sampleRate <= 0) {
        log_("sound \"" + sound.name + "\" has no samples");
        return -1;
    }
    Sound loaded;
    if (open_) {
        SDL_AudioCVT cvt;
        const int needed =
            SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, sound.sampleRate, format_, Uint8(channels_), frequency_);
        if (needed < 0) {
            log_("sound \"" + sound.name + "\" cannot be converted: " + SDL_GetError());
            return -1;
        }
        const size_t bytes = sound.samples.size() * sizeof(int16_t);
        cvt.len = int(bytes);
        // SDL converts in place, so the buffer must hold the largest stage. A mono clip of 1000
        // samples is 2000 bytes and needs 4000 for a stereo device of the same rate and sample
        // format.
        loaded.data.reset(static_cast<Uint8*>(SDL_malloc(bytes * size_t(std::max(1, cvt.len_mult)))));
        if (!loaded.data) {
            log_("sound \"" + sound.name + "\": out of memory");
            return -1;
        }
        std::memcpy(loaded.data.get(), sound.samples.data(), bytes);
        Uint32 length = Uint32(bytes);
        // 0 means the format already matches, and the copied samples are used as they are.
        if (needed == 1) {
            cvt.buf = loaded.data.get();
            if (SDL_ConvertAudio(&cvt) != 0) {
                log_("sound \"" + sound.name + "\" cannot be converted: " + SDL_GetError());
                return -1;
            }
            length = Uint32(cvt.len_cvt);
        }
        loaded.chunk = Mix_QuickLoad_RAW(loaded.data.get(), length);
        if (!loaded.chunk) {
            log_("sound \"" + sound.name + "\" cannot be loaded: " + Mix_GetError());
            return -1;
        }
    }
    // While silent an empty entry is still added, so the caller gets a valid index that play()
    // ignores.
    sounds_.push_back(std::move(loaded));
    return int(sounds_.size()) - 1;
}

void MixerAudio::play(int sound, float volume) {
    // Written as !(volume > 0) so that a NaN is turned away as well.
    if (sound < 0 || size_t(sound) >= sounds_.size() || !sounds_[size_t(sound)].chunk || !(volume > 0))
        return;
    int channel = Mix_GroupAvailable(-1);
    // With all channels busy, the one playing longest is cut off for the new sound.
    if (channel < 0) channel = Mix_GroupOldest(-1);
    if (channel < 0) return;
    // The volume is set before the channel starts, so the first samples already play at it.
    Mix_Volume(channel, int(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME)));
    Mix_PlayChannel(channel, sounds_[size_t(sound)].chunk, 0);
}

}  // namespace plat
