#pragma once
#include "engine/Handle.h"
#include "game/services/DesktopAdUnit.h"
#include "game/services/InterstitialAd.h"

// A full-screen placeholder advertisement with a close button, "adClose".
class DesktopInterstitialAd : public DesktopAdUnit, public InterstitialAd {
public:
    DesktopInterstitialAd() : DesktopAdUnit(DesktopAdClient::Unit::Interstitial) {}

    // Builds the overlay (hidden) under this ad's object; the client calls it once.
    void build();

    void loadAd(const AdRequest& request) override;
    bool isLoaded() const override { return loaded_; }
    void show() override;

    bool showing() const { return showing_; }
    // The player closes it.
    void close();
    // The overlay is built again for the new shape, still up if it was.
    void onResize() override;
    const eng::MethodTable* methods() const override;

private:
    void loadFinished(bool loaded) override;

    eng::Ref<eng::Object> overlay_;
    bool loaded_ = false;
    bool showing_ = false;
};
