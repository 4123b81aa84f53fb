/*
 * Ties cue names to clip fields through one table of member pointers, which both loadClips and
 * getSnd walk, so loading and lookup cannot disagree on a name. The component publishes itself in
 * Vars on awake, where AudioManager's cues find it.
 */
#include "game/ground/SoundSource.h"

#include "engine/Object.h"
#include "engine/Scene.h"
#include "game/ground/Vars.h"

namespace {
using Field = const eng::AudioClip* SoundSource::*;
struct Cue {
    const char* name;
    Field field;
};
// A new cue needs a row here besides its field, or it is neither loaded nor found.
constexpr Cue kCues[] = {
    {"snd_btn", &SoundSource::snd_btn},           {"snd_drop", &SoundSource::snd_drop},
    {"snd_correct", &SoundSource::snd_correct},   {"snd_incorrect", &SoundSource::snd_incorrect},
    {"snd_reset", &SoundSource::snd_reset},       {"snd_clear", &SoundSource::snd_clear},
    {"snd_continue", &SoundSource::snd_continue}, {"snd_gameOver", &SoundSource::snd_gameOver},
    {"snd_gameSet", &SoundSource::snd_gameSet},   {"snd_blockHide", &SoundSource::snd_blockHide},
    {"snd_chain", &SoundSource::snd_chain},
};
}  // namespace

void SoundSource::awake() {
    Vars::soundSource = eng::refOf(*this);
    scene().keepAcrossScreens(object());
}

const eng::AudioClip* SoundSource::getSnd(const std::string& name) const {
    for (const Cue& cue : kCues)
        if (name == cue.name) return this->*cue.field;
    // Still null if that clip was never set; AudioManager::Play then plays nothing.
    return snd_btn;
}

void SoundSource::loadClips(const eng::Sounds& sounds) {
    for (const Cue& cue : kCues) this->*cue.field = sounds.clip(cue.name);
}
