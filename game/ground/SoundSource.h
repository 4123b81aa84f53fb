#pragma once
#include <string>

#include "engine/Audio.h"
#include "engine/Component.h"

// The table of sound cues, one clip per cue name, set in the layout of the first screen. It registers
// itself as `Vars::soundSource` and survives screen changes, so one table serves every screen.
class SoundSource : public eng::Component {
public:
    const eng::AudioClip* snd_btn = nullptr;
    const eng::AudioClip* snd_drop = nullptr;
    const eng::AudioClip* snd_correct = nullptr;
    const eng::AudioClip* snd_incorrect = nullptr;
    const eng::AudioClip* snd_reset = nullptr;
    const eng::AudioClip* snd_clear = nullptr;
    const eng::AudioClip* snd_continue = nullptr;
    const eng::AudioClip* snd_gameOver = nullptr;
    const eng::AudioClip* snd_gameSet = nullptr;
    const eng::AudioClip* snd_blockHide = nullptr;
    const eng::AudioClip* snd_chain = nullptr;

    void awake() override;

    // The clip of a cue by name; an unknown name gives the button click.
    const eng::AudioClip* getSnd(const std::string& name) const;
    // Fills every cue from the runtime's clips of the same names.
    void loadClips(const eng::Sounds& sounds);
};
