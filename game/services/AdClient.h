#pragma once
#include <string>

#include "engine/Handle.h"
#include "game/services/BannerView.h"
#include "game/services/InterstitialAd.h"
#include "game/services/RewardBasedVideoAd.h"

namespace eng {
class Scene;
}

// The ad network as the game needs it. A phone build wraps its SDK behind this; the desktop build
// uses DesktopAdClient. Everything it hands out lives as long as the client's own objects do.
class AdClient {
public:
    virtual ~AdClient() = default;
    virtual eng::Ref<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                              AdPosition position) = 0;
    virtual eng::Ref<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
    // The same object on every call.
    virtual eng::Ref<RewardBasedVideoAd> rewardBasedVideo() = 0;
    virtual AdRequest defaultRequest() const = 0;
};

// The ad network client of this build: found if it exists already, else created (it survives screen
// changes).
eng::Ref<AdClient> adNetworkClient(eng::Scene& scene);
