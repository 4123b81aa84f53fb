#include "game/services/DesktopInterstitialAd.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/Widgets.h"
#include "game/services/ServiceUi.h"

namespace {
constexpr int kDepth = serviceui::kFullScreenAdDepth;
}

const eng::MethodTable* DesktopInterstitialAd::methods() const {
    static const eng::MethodTable table(*DesktopAdUnit::methods(),
                                        {eng::method("close", &DesktopInterstitialAd::close)});
    return &table;
}

void DesktopInterstitialAd::build() {
    using namespace serviceui;
    eng::Object& root = object().addChild("interstitialOverlay");
    overlay_ = root.ref();
    root.setActive(false);
    dim(root, kDepth, 0.92f);
    eng::Object& content = root.addChild("content");
    const float width = 640;
    const float fit = fitScale(object().runtime(), width);
    content.scale = {fit, fit, 1};
    card(content, "card", {0, 0, 0}, {width, 860}, kDepth + 1);
    label(content, "caption", "Advertisement", {0, 350, 0}, 30, eng::Font::SemiBold, kDepth + 2, kMuted);
    // The frame is drawn at its natural size and scaled whole, so its corners keep their proportions.
    sprite(content, "ad", "ad_rect", {0, 20, 0}, {300, 250}, kDepth + 2).object().scale = {1.8f, 1.8f, 1};
    label(content, "title", "Full-screen ad", {0, -270, 0}, 44, eng::Font::Bold, kDepth + 2);
    label(content, "hint", "Close it to go back to the game", {0, -330, 0}, 28, eng::Font::SemiBold,
          kDepth + 2, kMuted);
    eng::Vec2 screen = visibleCanvas(object().runtime());
    iconButton(root, "adClose", "ic_close", {screen.x / 2 - 70, 570, 0}, 96, kDepth + 3,
               eng::Call{object().ref(), "close", {}});
}

void DesktopInterstitialAd::loadAd(const AdRequest&) {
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
    showing_ = false;
    if (eng::Object* o = overlay_.get()) o->setActive(false);
    if (onAdClosed) onAdClosed();
}
