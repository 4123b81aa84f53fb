/*
 * Mixes short cues and a stream of music into one SDL audio device. The game's thread loads, plays
 * and queues, while SDL's audio thread calls mix(), so changes to the sounds, voices and music are
 * made under the device lock. The first load() or queueMusic() opens the device. A voice refers to
 * its sound by index, so loaded sounds stay in the list for good.
 */
#include "platform/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace plat {

SdlAudio::SdlAudio(Log log) : log_(std::move(log)) {}

// Closing the device ends the callbacks, which use this object's members, so it comes first.
SdlAudio::~SdlAudio() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::open() {
    if (tried_) return;
    // Set before anything can fail, so a machine without sound is tried and logged only once.
    tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_(std::string("sound off: no audio driver: ") + SDL_GetError());
        return;
    }
    // Kept apart from device_: if the device then fails to open, the destructor still has the
    // subsystem to quit.
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = kFormat;
    want.channels = kChannels;
    // 1024 frames is about 23 ms at 44.1 kHz: short enough for taps, safe for slow devices.
    want.samples = 1024;
    want.callback = [](void* self, Uint8* stream, int length) {
        static_cast<SdlAudio*>(self)->mix(stream, length);
    };
    want.userdata = this;
    // No changes allowed: SDL converts to the hardware, so the cues are converted once, here.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!device_) {
        log_(std::string("sound off: no audio device: ") + SDL_GetError());
        return;
    }
    // SDL opens a device paused; from here on mix() may run at any moment.
    SDL_PauseAudioDevice(device_, 0);
}

// Without a device an empty entry is still stored, so the caller gets a valid number and play()
// passes over it.
int SdlAudio::load(eng::SoundData sound) {
    if (sound.samples.empty() || sound.sampleRate <= 0) {
        log_("sound \"" + sound.name + "\" has no samples");
        return -1;
    }
    open();
    std::vector<int16_t> data;
    if (device_) {
        SDL_AudioCVT cvt;
        const int needed =
            SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, sound.sampleRate, kFormat, kChannels, kRate);
        if (needed < 0) {
            log_("sound \"" + sound.name + "\" cannot be converted: " + SDL_GetError());
            return -1;
        }
        data = std::move(sound.samples);
        if (needed == 1) {
            // Converted in place (to 16-bit mono at kRate: whole samples again).
            const size_t bytes = data.size() * sizeof(int16_t);
            // SDL converts within the buffer, which needs len_mult times the source's room. For
            // 1000 samples and a len_mult of 4, that is (2000 * 4 + 1) / 2 = 4000 samples; the 1
            // rounds an odd byte count up.
            data.resize((bytes * size_t(std::max(1, cvt.len_mult)) + 1) / sizeof(int16_t));
            // Taken after the resize, which may move the samples.
            cvt.buf = reinterpret_cast<Uint8*>(data.data());
            // The source's length in bytes, not that of the enlarged buffer.
            cvt.len = int(bytes);
            if (SDL_ConvertAudio(&cvt) != 0) {
                log_("sound \"" + sound.name + "\" cannot be converted: " + SDL_GetError());
                return -1;
            }
            // Cuts off the working room, which would otherwise be played as part of the sound.
            data.resize(size_t(cvt.len_cvt) / sizeof(int16_t));
        }
    }
    // The audio thread reads the list while it mixes.
    if (device_) SDL_LockAudioDevice(device_);
    sounds_.push_back(std::move(data));
    if (device_) SDL_UnlockAudioDevice(device_);
    return int(sounds_.size()) - 1;
}

// Sounds have samples only if the device opened, so past this check there is one to lock. Writing
// !(volume > 0) turns away NaN as well as 0. A volume of 0.5 becomes 64 of SDL's 128, and anything
// above 1 is held at 128.
void SdlAudio::play(int sound, float volume) {
    // A silent game holds empty sounds.
    if (sound < 0 || size_t(sound) >= sounds_.size() || sounds_[size_t(sound)].empty() || !(volume > 0))
        return;
    SDL_LockAudioDevice(device_);
    Voice* voice =
        std::find_if(std::begin(voices_), std::end(voices_), [](const Voice& v) { return v.sound < 0; });
    // starts_ grows with each cue, so the lowest `started` is the oldest voice; its sound is cut
    // off.
    if (voice == std::end(voices_))
        voice = std::min_element(std::begin(voices_), std::end(voices_),
                                 [](const Voice& a, const Voice& b) { return a.started < b.started; });
    *voice = Voice{sound, 0, int(std::lround(std::min(volume, 1.0f) * SDL_MIX_MAXVOLUME)), ++starts_};
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::queueMusic(std::vector<int16_t> samples) {
    open();
    // With no device nothing would ever drain the queue, so the chunk is dropped. Empty chunks are
    // kept out because mix() counts on finding samples in each.
    if (!device_ || samples.empty()) return;
    SDL_LockAudioDevice(device_);
    musicLeft_ += samples.size();
    music_.push_back(std::move(samples));
    SDL_UnlockAudioDevice(device_);
}

// Before the first open() this gives 0, so a caller that tops up a low queue sends a chunk and
// thereby opens the device. After a failed open, infinity stops it from sending more.
double SdlAudio::musicQueued() const {
    // Without a device no more is wanted, ever.
    if (!device_) return tried_ ? std::numeric_limits<double>::infinity() : 0;
    SDL_LockAudioDevice(device_);
    const size_t left = musicLeft_;
    SDL_UnlockAudioDevice(device_);
    return double(left) / kRate;
}

// Without a device the volume is not remembered, and it starts at 0, so it must be set once the
// device is open for music to be heard.
void SdlAudio::setMusicVolume(float volume) {
    if (!device_) return;
    const int v = int(std::lround(std::clamp(volume, 0.0f, 1.0f) * SDL_MIX_MAXVOLUME));
    SDL_LockAudioDevice(device_);
    musicVolume_ = v;
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::mix(Uint8* stream, int length) {
    std::memset(stream, 0, size_t(length));  // silence for signed 16-bit samples
    // The music first, chunk after chunk, so the cues sound over it.
    for (size_t done = 0; musicVolume_ > 0 && !music_.empty() && done < size_t(length);) {
        const std::vector<int16_t>& chunk = music_.front();
        // Counted in samples: the smaller of the room left and the rest of the chunk. With 2048
        // bytes to fill and 1000 samples left, it takes 1000, and the next pass takes 24 from the
        // following chunk.
        const size_t n = std::min((size_t(length) - done) / sizeof(int16_t), chunk.size() - musicAt_);
        SDL_MixAudioFormat(stream + done, reinterpret_cast<const Uint8*>(chunk.data() + musicAt_), kFormat,
                           Uint32(n * sizeof(int16_t)), musicVolume_);
        done += n * sizeof(int16_t);
        musicAt_ += n;
        musicLeft_ -= n;
        if (musicAt_ >= chunk.size()) {
            music_.pop_front();
            musicAt_ = 0;
        }
        // An odd byte at the end has no room for a sample; without this the loop would never
        // finish.
        if (n == 0) break;
    }
    for (Voice& voice : voices_) {
        if (voice.sound < 0) continue;
        const std::vector<int16_t>& data = sounds_[size_t(voice.sound)];
        const size_t bytes = data.size() * sizeof(int16_t);
        // Voices count in bytes, unlike musicAt_. A 5000-byte cue fills 2048, 2048 and then 904
        // bytes of three buffers, after which its voice is free.
        const size_t n = std::min(size_t(length), bytes - voice.at);
        SDL_MixAudioFormat(stream, reinterpret_cast<const Uint8*>(data.data()) + voice.at, kFormat, Uint32(n),
                           voice.volume);
        voice.at += n;
        if (voice.at >= bytes) voice.sound = -1;
    }
}

int SdlAudio::playing() const {
    return int(
        std::count_if(std::begin(voices_), std::end(voices_), [](const Voice& v) { return v.sound >= 0; }));
}

size_t SdlAudio::length(int sound) const {
    return sound >= 0 && size_t(sound) < sounds_.size() ? sounds_[size_t(sound)].size() * sizeof(int16_t) : 0;
}

}  // namespace plat
