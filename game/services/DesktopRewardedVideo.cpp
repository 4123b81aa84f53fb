/*
 * Plays a pretend rewarded video as a timed countdown. show() notes the start time and length and
 * schedules grantReward by name; update() only redraws the bar and texts from the clock and never
 * grants anything. When the timer fires, the overlay switches to its granted state and stays up
 * until close(). The callbacks therefore come in the order loaded, rewarded, closed, with the
 * rewarded one left out when the player closes early.
 */
#include "game/services/DesktopRewardedVideo.h"

#include <algorithm>
#include <cmath>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Widgets.h"
#include "game/services/ServiceUi.h"

namespace {
constexpr float kBarWidth = 440;
constexpr int kDepth = serviceui::kFullScreenAdDepth;
}  // namespace

const eng::MethodTable* DesktopRewardedVideo::methods() const {
    static const eng::MethodTable table(*DesktopAdUnit::methods(),
                                        {eng::method("close", &DesktopRewardedVideo::close),
                                         eng::method("grantReward", &DesktopRewardedVideo::grantReward)});
    return &table;
}

double DesktopRewardedVideo::length() const {
    DesktopAdClient* c = client();
    // A negative length counts as 0, and without a client the video lasts 5 seconds.
    return c ? std::max(0.0, c->videoLength) : 5.0;
}

void DesktopRewardedVideo::build() {
    using namespace serviceui;
    using namespace ui;
    eng::Object& content = adOverlay(object(), "rewardOverlay", {580, 660}, 262, 28, kDepth);
    overlay_ = content.parent()->ref();
    label(content, "title", "Rewarded video", {0, 206, 0}, 50, eng::Font::Bold, eng::Color::white(),
          kDepth + 2);
    sprite(content, "glow", "glow", {0, 26, 0}, kDepth + 2, {300, 300},
           eng::Color{colour::accent.r, colour::accent.g, colour::accent.b, 0.35f});
    count_ = eng::refOf(
        label(content, "count", "", {0, 26, 0}, 190, eng::Font::Bold, eng::Color::white(), kDepth + 3));
    granted_ = eng::refOf(label(content, "granted", "Reward granted", {0, 26, 0}, 58, eng::Font::Bold,
                                colour::gold, kDepth + 3));
    sprite(content, "track", "white", {0, -140, 0}, kDepth + 2, {kBarWidth, 18}, art::palette::track);
    eng::Sprite& fill =
        sprite(content, "fill", "white", {-kBarWidth / 2, -140, 0}, kDepth + 3, {0, 18}, colour::accent);
    // Pivoted on its left edge at -220, the bar grows to the right as update() widens it from 0 to
    // 440.
    fill.pivot = {0, 0.5f};
    fill_ = eng::refOf(fill);
    hint_ = eng::refOf(
        label(content, "hint", "", {0, -210, 0}, 28, eng::Font::SemiBold, colour::muted, kDepth + 2));
}

void DesktopRewardedVideo::onResize() {
    if (eng::Object* o = overlay_.get()) o->destroy();
    build();
    if (eng::Object* o = overlay_.get()) o->setActive(showing_);
    // The new labels and bar start out blank or at their defaults, so they are filled at once. The
    // start time and the pending grant are untouched, and the countdown goes on where it was.
    update();
}

void DesktopRewardedVideo::loadAd(const AdRequest&, const std::string&) {
    loaded_ = false;
    startLoad();
}

void DesktopRewardedVideo::loadFinished(bool loaded) {
    loaded_ = loaded;
    // The network says nothing when it has no video: the game just never sees one loaded.
    if (loaded && onAdLoaded) onAdLoaded();
}

void DesktopRewardedVideo::show() {
    if (!loaded_ || showing_) {
        eng::log("rewarded video: nothing loaded to show");
        return;
    }
    loaded_ = false;
    showing_ = true;
    rewarded_ = false;
    shownAt_ = clock().time();
    // The length is fixed for this showing, so the bar, the number and the timer agree even if the
    // client's videoLength changes meanwhile.
    playing_ = length();
    if (eng::Object* o = overlay_.get()) o->setActive(true);
    update();
    invoke("grantReward", playing_);
}

void DesktopRewardedVideo::grantReward() {
    if (!showing_ || rewarded_) return;
    rewarded_ = true;
    update();
    if (onAdRewarded) onAdRewarded();
}

void DesktopRewardedVideo::close() {
    if (!showing_) return;
    // Without this, a grant left over from a video closed early could fire during the next one and
    // reward it too soon.
    cancelInvoke("grantReward");
    showing_ = false;
    if (eng::Object* o = overlay_.get()) o->setActive(false);
    if (onAdClosed) onAdClosed();
}

void DesktopRewardedVideo::update() {
    if (!showing_) return;
    double elapsed = clock().time() - shownAt_;
    // A length of 0 counts as complete, which also avoids dividing by zero.
    float progress = rewarded_ || playing_ <= 0 ? 1.0f : float(std::clamp(elapsed / playing_, 0.0, 1.0));
    if (eng::Sprite* f = fill_.get()) f->width = kBarWidth * progress;
    if (eng::Label* c = count_.get()) {
        // Rounds up, so a 5 second video shows 5 at 0.4 seconds elapsed and 3 at exactly 2. The
        // tiny subtraction stops a rounding error such as 3.0000000001 from showing 4. The number
        // is held at 1 until the reward arrives.
        int left = int(std::ceil(playing_ - elapsed - 1e-6));
        c->text = rewarded_ ? "" : std::to_string(std::max(1, left));
    }
    if (eng::Label* g = granted_.get()) g->text = rewarded_ ? "Reward granted" : "";
    if (eng::Label* h = hint_.get())
        h->text = rewarded_ ? "Close the video to collect it" : "Watch to the end for your reward";
}
