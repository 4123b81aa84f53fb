/*
 * Stores clips by name and hands a source's clip to the platform to play.
 */
#include "engine/Audio.h"

#include "engine/Object.h"
#include "engine/Platform.h"

namespace eng {

const AudioClip* Sounds::clip(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

void Sounds::addClip(const AudioClip& c) {
    // Replacing a clip keeps its address, so pointers from `clip` stay valid.
    clips_[c.name] = c;
}

void AudioSource::play() {
    if (!clip || clip->sound < 0 || volume <= 0) return;
    platform().playSound(clip->sound, volume);
}

}  // namespace eng
