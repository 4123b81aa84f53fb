#include "game/services/DesktopInterstitialAd.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Widgets.h"
#include "game/services/ServiceUi.h"

namespace {
constexpr int kDepth = serviceui::kFullScreenAdDepth;
}

const eng::MethodTable* DesktopInterstitialAd::methods() const {
    // Starts from the base unit's table, so the methods named there stay callable next to "close".
    static const eng::MethodTable table(*DesktopAdUnit::methods(),
                                        {eng::method("close", &DesktopInterstitialAd::close)});
    return &table;
}

void DesktopInterstitialAd::build() {
    using namespace serviceui;
    using namespace ui;
    eng::Object& content = adOverlay(object(), "interstitialOverlay", {640, 860}, 350, 30, kDepth);
    // adOverlay returns the inner content. Its parent is kept, so that hiding or destroying takes
    // the whole overlay.
    overlay_ = content.parent()->ref();
    // The frame is drawn at its natural size and scaled whole, so its corners keep their proportions.
    sprite(content, "ad", "ad_rect", {0, 20, 0}, kDepth + 2, {300, 250}).object().scale = {1.8f, 1.8f, 1};
    label(content, "title", "Full-screen ad", {0, -270, 0}, 44, eng::Font::Bold, eng::Color::white(),
          kDepth + 2);
    label(content, "hint", "Close it to go back to the game", {0, -330, 0}, 28, eng::Font::SemiBold,
          colour::muted, kDepth + 2);
}

void DesktopInterstitialAd::onResize() {
    if (eng::Object* o = overlay_.get()) o->destroy();
    build();
    if (eng::Object* o = overlay_.get()) o->setActive(showing_);
}

void DesktopInterstitialAd::loadAd(const AdRequest&) {
    // Cleared before the load starts, so an earlier ad cannot be shown meanwhile and the new
    // result is not overwritten.
    loaded_ = false;
    startLoad();
}

void DesktopInterstitialAd::loadFinished(bool loaded) {
    loaded_ = loaded;
    if (loaded) {
        if (onAdLoaded) onAdLoaded();
    } else if (onAdFailedToLoad) {
        onAdFailedToLoad();
    }
}

void DesktopInterstitialAd::show() {
    if (!loaded_ || showing_) {
        eng::log("interstitial: nothing loaded to show");
        return;
    }
    // An interstitial is good for one showing.
    loaded_ = false;
    showing_ = true;
    if (eng::Object* o = overlay_.get()) o->setActive(true);
    if (onAdOpening) onAdOpening();
}

void DesktopInterstitialAd::close() {
    if (!showing_) return;
    // Cleared before onAdClosed runs, so a handler that calls close() again returns at once.
    showing_ = false;
    if (eng::Object* o = overlay_.get()) o->setActive(false);
    if (onAdClosed) onAdClosed();
}
