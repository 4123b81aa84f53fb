/*
 * Passes a clip to the platform's player unless it is missing, unloaded or silent.
 */
#include "engine/Audio.h"

#include "engine/Object.h"
#include "engine/Runtime.h"

namespace eng {

void AudioSource::play() {
    if (!clip || clip->sound < 0 || volume <= 0) return;
    runtime().platform().playSound(clip->sound, volume);
}

}  // namespace eng
