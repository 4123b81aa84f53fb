#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/Audio.h"
#include "engine/Handle.h"
#include "game/ground/Singleton.h"

// Plays one-shot sound cues. Each clip gets a temporary emitter object that removes itself when the
// clip has finished. While the sound switch is off (`Vars::snd` 1) nothing is heard.
class AudioManager : public Singleton<AudioManager> {
public:
    static constexpr const char* kTypeName = "AudioManager";

    // At volume 1; while sound is off the emitter is still made, silent.
    eng::AudioSource* Play(const eng::AudioClip* clip);
    // At `volume`; while sound is off nothing is made and none is returned.
    eng::AudioSource* Play(const eng::AudioClip* clip, float volume);
    eng::AudioSource* Play(const eng::AudioClip* clip, eng::Object& emitter, float volume, bool isLoop);

    // A cue by name from `Vars::soundSource`, in the two forms the game uses.
    static void cue(const std::string& name);
    static void cue(const std::string& name, float volume);

    // The sources still playing, with the volume each was started at.
    const std::vector<std::pair<eng::Ref<eng::AudioSource>, float>>& active();

private:
    std::vector<std::pair<eng::Ref<eng::AudioSource>, float>> active_;
};
