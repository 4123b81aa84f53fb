/*
 * Finds or creates the desktop ad network and hands out its ads, each a child object of the client
 * that is built before its reference is returned. Banners and interstitials are new on each
 * request, while the rewarded video is made once and shared. The fail flags, read through fails(),
 * say how a load of each kind ends.
 */
#include "game/services/DesktopAdClient.h"

#include "engine/Object.h"
#include "engine/Scene.h"
#include "game/services/DesktopBannerView.h"
#include "game/services/DesktopInterstitialAd.h"
#include "game/services/DesktopRewardedVideo.h"
#include "game/services/ServiceUi.h"

eng::Ref<AdClient> adNetworkClient(eng::Scene& scene) {
    DesktopAdClient* client = scene.find<DesktopAdClient>(DesktopAdClient::kObjectName);
    if (!client) {
        eng::Object& o = scene.createRoot(DesktopAdClient::kObjectName);
        scene.keepAcrossScreens(o);
        client = &o.add<DesktopAdClient>();
    }
    return eng::Ref<AdClient>(client->object().handle(), client);
}

bool DesktopAdClient::fails(Unit unit) const {
    switch (unit) {
        case Unit::Banner:
            return failBanners;
        case Unit::Interstitial:
            return failInterstitials;
        case Unit::RewardedVideo:
            return failRewardedVideos;
    }
    // Each of the three units returns above; this covers a value outside the enum, which would
    // otherwise run off the end of the function.
    return false;
}

eng::Ref<BannerView> DesktopAdClient::createBanner(const std::string&, AdSize size, AdPosition) {
    const char* name = size == AdSize::MediumRectangle ? "banner_300x250" : "banner_320x50";
    eng::Object& o = object().addChild(name);
    auto& view = o.add<DesktopBannerView>(size);
    // At 2 units per dp the 320 x 50 banner covers 640 x 100 canvas units. The view stays inactive
    // after this until a load has succeeded and show() has been called.
    view.build(ui::unitsPerDp(controls()));
    return eng::Ref<BannerView>(o.handle(), &view);
}

eng::Ref<InterstitialAd> DesktopAdClient::createInterstitial(const std::string&) {
    eng::Object& o = object().addChild("interstitial");
    auto& ad = o.add<DesktopInterstitialAd>();
    ad.build();
    return eng::Ref<InterstitialAd>(o.handle(), &ad);
}

eng::Ref<RewardBasedVideoAd> DesktopAdClient::rewardBasedVideo() {
    // Later calls get the same video, so callers share its load state and its event handlers.
    if (!rewardedVideo_) {
        eng::Object& o = object().addChild("rewardedVideo");
        auto& video = o.add<DesktopRewardedVideo>();
        video.build();
        rewardedVideo_ = eng::Ref<RewardBasedVideoAd>(o.handle(), &video);
    }
    return rewardedVideo_;
}

std::string DesktopAdClient::overlay() const {
    // Banners match neither type and are passed over; the first child found showing decides the
    // answer.
    for (auto& child : object().children()) {
        if (auto* v = child->get<DesktopRewardedVideo>(); v && v->showing()) return "reward";
        if (auto* i = child->get<DesktopInterstitialAd>(); i && i->showing()) return "interstitial";
    }
    return "none";
}
