#pragma once
#include <functional>

#include "game/services/AdRequest.h"

// The ad network's standard banner (320 x 50 dp) and its medium rectangle (300 x 250 dp).
enum class AdSize { Banner, MediumRectangle };
enum class AdPosition { Top };

struct AdSizeDp {
    float width, height;
};
constexpr AdSizeDp adSizeDp(AdSize size) {
    return size == AdSize::MediumRectangle ? AdSizeDp{300, 250} : AdSizeDp{320, 50};
}

// A banner strip kept by the ad network client. Shown and hidden at once; a load reports back through
// the events, which the client raises on the main thread.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;

    std::function<void()> onAdLoaded;
    std::function<void()> onAdFailedToLoad;
};
