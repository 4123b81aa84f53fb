#include "game/services/DesktopBannerView.h"

#include "engine/Canvas.h"
#include "engine/Object.h"
#include "engine/Widgets.h"
#include "game/services/ServiceUi.h"

namespace {
constexpr int kDepth = serviceui::kBannerDepth;

struct Spec {
    float widthDp, heightDp;
    const char* sprite;
    const char* caption;
};
Spec specOf(AdSize size) {
    const AdSizeDp dp = adSizeDp(size);
    if (size == AdSize::MediumRectangle)
        return {dp.width, dp.height, "ad_rect", "Medium rectangle 300 x 250"};
    return {dp.width, dp.height, "ad_banner", "Banner 320 x 50"};
}
}  // namespace

void DesktopBannerView::build(float unitsPerDp) {
    Spec spec = specOf(size_);
    eng::Object& o = object();
    // Anchored at the top edge of the canvas, centred across.
    o.position = {0, eng::kCanvasTop - spec.heightDp * unitsPerDp / 2, 0};
    // Drawn in dp and scaled as a whole, so the frame's corners and tag keep their proportions.
    eng::Sprite& frame =
        ui::sprite(o, "frame", spec.sprite, {0, 0, 0}, kDepth, {spec.widthDp, spec.heightDp});
    frame.object().scale = {unitsPerDp, unitsPerDp, 1};
    ui::label(frame.object(), "caption", spec.caption, {0, 0, 0}, spec.heightDp > 100 ? 17.0f : 13.0f,
              eng::Font::SemiBold, art::palette::adCaption, kDepth + 1);
    refresh();
}

void DesktopBannerView::onResize() {
    for (auto& child : object().children()) child->destroy();
    build(ui::unitsPerDp(controls()));
}

void DesktopBannerView::loadAd(const AdRequest&) {
    startLoad();
}

void DesktopBannerView::show() {
    shown_ = true;
    refresh();
}

void DesktopBannerView::hide() {
    shown_ = false;
    refresh();
}

void DesktopBannerView::loadFinished(bool loaded) {
    // A failed reload keeps whatever ad was up before, as a network's banner does.
    if (loaded) loaded_ = true;
    refresh();
    if (loaded) {
        if (onAdLoaded) onAdLoaded();
    } else if (onAdFailedToLoad) {
        onAdFailedToLoad();
    }
}

void DesktopBannerView::refresh() {
    object().setActive(shown_ && loaded_);
}
