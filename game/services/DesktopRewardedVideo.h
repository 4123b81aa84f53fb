#pragma once
#include <string>

#include "engine/Handle.h"
#include "game/services/DesktopAdUnit.h"
#include "game/services/RewardBasedVideoAd.h"

namespace eng {
class Label;
class Sprite;
}  // namespace eng

// The rewarded video as a full-screen overlay: a countdown of the client's video length with a
// progress bar, then "Reward granted". The reward comes only when the countdown completes; the
// close button "adClose" ends the video at any time, and closing early grants nothing.
class DesktopRewardedVideo : public DesktopAdUnit, public RewardBasedVideoAd {
public:
    DesktopRewardedVideo() : DesktopAdUnit(DesktopAdClient::Unit::RewardedVideo) {}

    // Builds the overlay (hidden) under this video's object; the client calls it once.
    void build();

    void loadAd(const AdRequest& request, const std::string& adUnitId) override;
    bool isLoaded() const override { return loaded_; }
    void show() override;

    bool showing() const { return showing_; }
    // The player closes it.
    void close();

    void update() override;
    // The overlay is built again for the new shape, still up (and counting) if it was.
    void onResize() override;
    const eng::MethodTable* methods() const override;

private:
    void loadFinished(bool loaded) override;
    // The countdown has run out: the reward is earned.
    void grantReward();
    double length() const;

    eng::Ref<eng::Object> overlay_;
    eng::Ref<eng::Label> count_, hint_, granted_;
    eng::Ref<eng::Sprite> fill_;
    bool loaded_ = false;
    bool showing_ = false;
    bool rewarded_ = false;
    double shownAt_ = 0;
    double playing_ = 0;  // length of the video being shown
};
