#include "game/ground/Music.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/Runtime.h"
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

void ensureMusic(eng::Runtime& rt, int sampleRate) {
    if (rt.find<MusicPlayer>(MusicPlayer::kObjectName)) return;
    eng::Object& o = rt.createRoot(MusicPlayer::kObjectName);
    rt.keepAcrossScreens(o);
    o.add<MusicPlayer>(sampleRate);
}

void MusicPlayer::onApplicationPause(bool paused) {
    background_ = paused;
    // Gone at once: the fade would be heard over whatever the player switched to.
    if (paused) {
        volume_ = 0;
        runtime().platform().setMusicVolume(0);
    }
}

void MusicPlayer::update() {
    eng::Runtime& rt = runtime();
    if (rt.drawnFrames() == 0) return;
    const bool on = Vars::music == 0 && !background_;
    const float target = on ? kLevel * (cueSounding() ? kUnderCue : 1.0f) : 0.0f;
    const float step = kLevel * float(rt.deltaTime()) / kFade;
    volume_ = volume_ < target ? std::min(target, volume_ + step) : std::max(target, volume_ - step);
    eng::Platform& platform = rt.platform();
    platform.setMusicVolume(volume_);
    if (!on || platform.musicQueued() >= kAhead) return;
    // One short chunk a frame at most (about a millisecond of work), so no frame is held up by it.
    if (!track_) track_ = std::make_unique<art::MusicTrack>(rate_);
    const int count = int(kChunk * rate_);
    platform.queueMusic(track_->render(next_, count));
    next_ = (next_ + count) % track_->length();
}
