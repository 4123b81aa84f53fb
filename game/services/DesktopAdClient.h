#pragma once
#include <string>

#include "engine/Component.h"
#include "game/services/AdClient.h"

// The desktop stand-in for the ad network. Loads finish after a short delay on the game clock, as a
// network's would, and succeed unless a test asks them to fail. Banners are labelled placeholder
// areas at the top of the screen; the interstitial and the rewarded video are full-screen overlays
// in the game's own look. Everything lives under one survivor object, "AdNetwork".
class DesktopAdClient : public eng::Component, public AdClient {
public:
    static constexpr const char* kObjectName = "AdNetwork";
    enum class Unit { Banner, Interstitial, RewardedVideo };

    double loadDelay = 1.0;    // seconds from a load request to its answer
    double videoLength = 5.0;  // seconds of rewarded video before the reward is granted
    // Loads of a kind that fail, as when the network has no ad to give; read when a load finishes.
    bool failBanners = false;
    bool failInterstitials = false;
    bool failRewardedVideos = false;

    bool fails(Unit unit) const;

    eng::Ref<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
    eng::Ref<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    eng::Ref<RewardBasedVideoAd> rewardBasedVideo() override;
    AdRequest defaultRequest() const override { return {}; }

    // Which full-screen ad is up: "none", "reward" or "interstitial".
    std::string overlay() const;

private:
    eng::Ref<RewardBasedVideoAd> rewardedVideo_;
};
