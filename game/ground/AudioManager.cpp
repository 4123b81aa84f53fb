/*
 * Plays a clip by giving the emitter a child object with its own audio source, and removes that
 * child after the clip's length. The shorter Play forms and the named cues end in the
 * four-argument Play, which records the source with its starting volume. The music player reads
 * that list through active() to decide whether to duck.
 */
#include "game/ground/AudioManager.h"

#include "engine/Object.h"
#include "engine/Scheduler.h"
#include "engine/Task.h"
#include "game/ground/SoundSource.h"
#include "game/ground/Vars.h"

namespace {
// Owned by the emitter itself, so it ends with it.
eng::Task removeAfter(eng::Ref<eng::Object> emitter, double seconds) {
    co_await eng::wait(seconds);
    if (emitter) emitter->destroy();
}
}  // namespace

eng::AudioSource* AudioManager::Play(const eng::AudioClip* clip) {
    return Play(clip, object(), 1, false);
}

eng::AudioSource* AudioManager::Play(const eng::AudioClip* clip, float volume) {
    if (Vars::snd == 1) return nullptr;
    return Play(clip, object(), volume, false);
}

eng::AudioSource* AudioManager::Play(const eng::AudioClip* clip, eng::Object& emitter, float volume,
                                     bool isLoop) {
    if (!clip) return nullptr;
    // The zero is recorded in active_ too, so a muted source does not count as a sounding cue.
    if (Vars::snd == 1) volume = 0;
    eng::Object& sound = emitter.addChild("Audio: " + clip->name);
    auto& source = sound.add<eng::AudioSource>();
    source.clip = clip;
    source.volume = volume;
    source.loop = isLoop;
    source.play();
    scheduler().startTask(sound, removeAfter(sound.ref(), clip->length));
    // Pruned here as well as in active(), so the list does not grow when nobody asks for it.
    std::erase_if(active_, [](const auto& entry) { return !entry.first; });
    active_.emplace_back(eng::refOf(source), volume);
    return &source;
}

void AudioManager::cue(const std::string& name) {
    // Until a SoundSource has registered itself, or without a runtime, the cue is quietly dropped.
    SoundSource* table = Vars::soundSource.get();
    AudioManager* player = Instance();
    if (table && player) player->Play(table->getSnd(name));
}

void AudioManager::cue(const std::string& name, float volume) {
    SoundSource* table = Vars::soundSource.get();
    AudioManager* player = Instance();
    if (table && player) player->Play(table->getSnd(name), volume);
}

const std::vector<std::pair<eng::Ref<eng::AudioSource>, float>>& AudioManager::active() {
    std::erase_if(active_, [](const auto& entry) { return !entry.first; });
    return active_;
}
