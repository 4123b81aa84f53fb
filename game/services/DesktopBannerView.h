#pragma once
#include "game/services/BannerView.h"
#include "game/services/DesktopAdUnit.h"

// A placeholder banner of the network's real size, drawn at the top of the screen once it has
// loaded and while it is shown.
class DesktopBannerView : public DesktopAdUnit, public BannerView {
public:
    explicit DesktopBannerView(AdSize size) : DesktopAdUnit(DesktopAdClient::Unit::Banner), size_(size) {}

    // Builds the placeholder under this view's object; the client calls it once.
    void build(float unitsPerDp);

    void loadAd(const AdRequest& request) override;
    void show() override;
    void hide() override;

    bool shown() const { return shown_; }
    // Built again for the new shape: a banner keeps its size in dp.
    void onResize() override;

private:
    void loadFinished(bool loaded) override;
    void refresh();

    AdSize size_;
    bool shown_ = false;
    bool loaded_ = false;
};
