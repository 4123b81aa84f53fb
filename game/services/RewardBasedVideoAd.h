#pragma once
#include <functional>
#include <string>

#include "game/services/AdRequest.h"

// The ad network's one shared rewarded video. The reward event comes only when the player has
// watched to the end; the closed event always comes, rewarded or not.
class RewardBasedVideoAd {
public:
    virtual ~RewardBasedVideoAd() = default;
    virtual void loadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;

    std::function<void()> onAdLoaded;
    std::function<void()> onAdRewarded;
    std::function<void()> onAdClosed;
};
