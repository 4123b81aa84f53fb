#include "game/ground/Music.h"

#include <algorithm>

#include "engine/Clock.h"
#include "engine/Object.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/art/Music.h"
#include "game/ground/AudioManager.h"
#include "game/ground/Vars.h"

namespace {
// Seconds for the volume to go all the way: a fade, not a click, when it is switched or ducked.
constexpr float kFade = 0.35f;

bool cueSounding() {
    AudioManager* player = AudioManager::Instance();
    if (!player) return false;
    const auto& active = player->active();
    return std::any_of(active.begin(), active.end(), [](const auto& entry) { return entry.second > 0; });
}
}  // namespace

MusicPlayer::MusicPlayer(int sampleRate) : rate_(sampleRate) {}
MusicPlayer::~MusicPlayer() = default;

void ensureMusic(eng::Scene& scene, int sampleRate) {
    if (scene.find<MusicPlayer>(MusicPlayer::kObjectName)) return;
    eng::Object& o = scene.createRoot(MusicPlayer::kObjectName);
    scene.keepAcrossScreens(o);
    o.add<MusicPlayer>(sampleRate);
}

void MusicPlayer::onApplicationPause(bool paused) {
    background_ = paused;
    // Gone at once: the fade would be heard over whatever the player switched to.
    if (paused) {
        volume_ = 0;
        platform().setMusicVolume(0);
    }
}

void MusicPlayer::update() {
    const eng::Clock& clock = this->clock();
    if (clock.drawnFrames() == 0) return;
    const bool on = Vars::music == 0 && !background_;
    const float target = on ? kLevel * (cueSounding() ? kUnderCue : 1.0f) : 0.0f;
    const float step = kLevel * float(clock.deltaTime()) / kFade;
    volume_ = volume_ < target ? std::min(target, volume_ + step) : std::max(target, volume_ - step);
    eng::Platform& platform = this->platform();
    platform.setMusicVolume(volume_);
    if (!on || platform.musicQueued() >= kAhead) return;
    // One short chunk a frame at most (about a millisecond of work), so no frame is held up by it.
    if (!track_) track_ = std::make_unique<art::MusicTrack>(rate_);
    const int count = int(kChunk * rate_);
    platform.queueMusic(track_->render(next_, count));
    next_ = (next_ + count) % track_->length();
}
