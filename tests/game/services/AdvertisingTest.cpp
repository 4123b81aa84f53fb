/*
 * Drives the ad manager through its banners, interstitial and rewarded video, using desktop ad
 * classes that answer on the game clock. A test picks the platform with start(), begins the first
 * loads with init() and lets them finish with advance(); loaded() does all three for Android.
 * Order matters, because showing an ad before its first load is answered does nothing. Closing an
 * overlay through adClose starts the next load and, after a watched video, passes a continue to
 * the game on screen. The last test measures the banner's unit size in a whole running game
 * instead.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "engine/Widgets.h"
#include "game/services/DesktopBannerView.h"
#include "game/services/DesktopInterstitialAd.h"
#include "game/services/DesktopRewardedVideo.h"
#include "game/ui/Kit.h"
#include "tests/game/services/ServicesFixture.h"
#include "tests/support/Scenario.h"

namespace {

using test::ServicesFixture;

class AdvertisingTest : public ServicesFixture {
protected:
    // The casts here and below need init() to have run, since it creates the ads they look at.
    DesktopBannerView& view(const eng::Ref<BannerView>& b) {
        return *dynamic_cast<DesktopBannerView*>(b.get());
    }
    // The top banner comes first, the rectangle second. shown() tells what was asked for, not what
    // is drawn: a banner still loading counts as shown while its object is inactive.
    std::pair<bool, bool> banners() {
        return {view(manager().banner).shown(), view(manager().banner2).shown()};
    }
    DesktopInterstitialAd& interstitial() {
        return *dynamic_cast<DesktopInterstitialAd*>(manager().interstitial.get());
    }
    DesktopRewardedVideo& video() {
        return *dynamic_cast<DesktopRewardedVideo*>(manager().rewardBasedVideo.get());
    }
    // Android, set up, and every first load answered.
    AdMobManager& loaded() {
        start(true);
        AdMobManager& m = init();
        advance(network().loadDelay);
        return m;
    }
};

TEST_F(AdvertisingTest, InitRunsOncePerRun) {
    start(true);
    AdMobManager& m = init();
    m.Init();
    EXPECT_TRUE(m.isInit);
    int inits = 0;
    for (auto& l : logs.lines()) inits += l == "admob manager init";
    EXPECT_EQ(inits, 1);
    // A second Init that got past its guard would add its own ads to these four.
    ASSERT_EQ(network().object().children().size(), 4u) << "two banners, one interstitial, one video";
    advance(1);
    EXPECT_TRUE(m.isRewardLoaded);
    EXPECT_TRUE(m.IsInterstisialsAdReady);
}

TEST_F(AdvertisingTest, InitShowsTheTopBannerOnceItHasLoaded) {
    start(true);
    AdMobManager& m = init();
    EXPECT_EQ(banners(), std::make_pair(true, false));
    EXPECT_FALSE(view(m.banner).object().activeSelf()) << "nothing is drawn before the ad arrives";
    advance(1);
    EXPECT_TRUE(view(m.banner).object().activeSelf());
    EXPECT_FALSE(view(m.banner2).object().activeSelf());
}

TEST_F(AdvertisingTest, BannerSwitching) {
    struct Case {
        void (AdMobManager::*op)();
        const char* name;
        std::pair<bool, bool> from, to;
    };
    // bannerShow leaves the rectangle as it was, while bannerShow_1 and bannerShow_2 each hide the
    // other banner. The first row is the one that tells bannerShow from bannerShow_1.
    const Case cases[] = {
        {&AdMobManager::bannerShow, "bannerShow keeps the rectangle", {false, true}, {true, true}},
        {&AdMobManager::bannerShow, "bannerShow", {false, false}, {true, false}},
        {&AdMobManager::bannerShow_1, "bannerShow_1", {false, true}, {true, false}},
        {&AdMobManager::bannerShow_2, "bannerShow_2", {true, false}, {false, true}},
        {&AdMobManager::bannerHide, "bannerHide", {true, true}, {false, false}},
    };
    AdMobManager& m = loaded();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting state is set on the views directly, so no row depends on what the row
        // before it left behind.
        c.from.first ? view(m.banner).show() : view(m.banner).hide();
        c.from.second ? view(m.banner2).show() : view(m.banner2).hide();
        (m.*c.op)();
        EXPECT_EQ(banners(), c.to);
        // Holds only because loaded() has answered both banner loads; before that, a shown banner
        // is still inactive.
        EXPECT_EQ(view(m.banner).object().activeSelf(), c.to.first);
        EXPECT_EQ(view(m.banner2).object().activeSelf(), c.to.second);
    }
}

TEST_F(AdvertisingTest, OffAndroidNoBannerOrInterstitialEverShows) {
    start(false);
    AdMobManager& m = init();
    advance(1);
    for (auto op : {&AdMobManager::bannerShow, &AdMobManager::bannerShow_1, &AdMobManager::bannerShow_2}) {
        (m.*op)();
        EXPECT_EQ(banners(), std::make_pair(false, false));
    }
    // The ad does load off Android. Asserting it shows that the platform, and not a missing ad,
    // keeps the overlay closed.
    ASSERT_TRUE(interstitial().isLoaded());
    m.ShowInterstitialAd();
    EXPECT_EQ(network().overlay(), "none");
    EXPECT_TRUE(m.IsInterstisialsAdReady);
}

TEST_F(AdvertisingTest, InterstitialBeforeItsFirstLoadDoesNothing) {
    start(true);
    AdMobManager& m = init();
    // After init the top banner is already the one shown. Switching to the rectangle first makes
    // an unwanted change visible.
    m.bannerShow_2();
    m.ShowInterstitialAd();
    EXPECT_EQ(network().overlay(), "none");
    EXPECT_EQ(banners(), std::make_pair(false, true)) << "no banner change either";
}

TEST_F(AdvertisingTest, InterstitialAfterAFailedLoadLoadsAgainAndShowsTheTopBanner) {
    start(true);
    AdMobManager& m = init();
    // Set while the first load is still under way: the flag counts when the load is answered, not
    // when it is requested.
    network().failInterstitials = true;
    advance(1);
    EXPECT_TRUE(m.IsInterstisialsAdReady) << "a finished attempt counts, loaded or not";
    m.bannerShow_2();
    // Ready but not loaded is the case that requests a new ad and falls back to the top banner.
    m.ShowInterstitialAd();
    EXPECT_EQ(network().overlay(), "none");
    EXPECT_EQ(banners(), std::make_pair(true, false));
    EXPECT_TRUE(interstitial().loading());
    network().failInterstitials = false;
    advance(1);
    m.ShowInterstitialAd();
    EXPECT_EQ(network().overlay(), "interstitial");
}

TEST_F(AdvertisingTest, InterstitialShowsOnceHidesBannersAndResetsPlayTimeUnsaved) {
    AdMobManager& m = loaded();
    // The same 2 goes into memory and into the saved values, so the checks below can tell that
    // only the one in memory is reset.
    Vars::playTime = 2;
    rt->prefs().set("playTime", 2);
    m.ShowInterstitialAd();
    EXPECT_EQ(network().overlay(), "interstitial");
    EXPECT_EQ(banners(), std::make_pair(false, false));
    EXPECT_FALSE(m.IsInterstisialsAdReady);
    EXPECT_EQ(Vars::playTime, 0);
    EXPECT_EQ(rt->prefs().get("playTime"), 2);

    m.ShowInterstitialAd();  // the second call finds it open
    EXPECT_EQ(network().overlay(), "interstitial");
    // A second call that took the path for a failed load would show up here as a new request.
    EXPECT_FALSE(interstitial().loading());
}

TEST_F(AdvertisingTest, ClosingTheInterstitialShowsTheBannerAndLoadsTheNextOne) {
    AdMobManager& m = loaded();
    m.ShowInterstitialAd();
    tap("adClose");
    EXPECT_EQ(network().overlay(), "none");
    EXPECT_EQ(banners(), std::make_pair(true, false));
    EXPECT_TRUE(interstitial().loading());
    EXPECT_FALSE(m.IsInterstisialsAdReady) << "not ready until the new load finishes";
    advance(1);
    EXPECT_TRUE(m.IsInterstisialsAdReady);
}

TEST_F(AdvertisingTest, OverlaysSwallowPressesMeantForTheGame) {
    AdMobManager& m = loaded();
    m.rewardAdsShow();
    eng::Object* hit = rt->hitTest({0, -400});
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(rt->isSurvivor(*hit));
    EXPECT_EQ(hit->parent()->name, "rewardOverlay");
}

// --- the rewarded video and the continue

TEST_F(AdvertisingTest, WatchedVideoPassesTheContinueHalfASecondAfterClosing) {
    AdMobManager& m = loaded();
    test::ContinueProbe& classic = game("ClassicManager");
    ASSERT_TRUE(m.isRewardAdsReady());
    m.rewardAdsShow();
    EXPECT_FALSE(m.isRewardLoaded);
    EXPECT_EQ(network().overlay(), "reward");
    // The two steps close in on the end of the countdown: no reward 0.1 s before it, the reward
    // once it is reached.
    advance(network().videoLength - 0.1);
    EXPECT_FALSE(m.completedAd) << "the reward waits for the end of the countdown";
    advance(0.1);
    EXPECT_TRUE(m.completedAd);
    EXPECT_EQ(network().overlay(), "reward") << "the video stays up until the player closes it";

    tap("adClose");
    EXPECT_EQ(network().overlay(), "none");
    // 0.45 and then 0.05 add up to the half second, so a continue given early fails the first
    // check and a late one the second.
    advance(0.45);
    EXPECT_EQ(classic.continues, 0);
    advance(0.05);
    EXPECT_EQ(classic.continues, 1);
    advance(1);
    EXPECT_TRUE(m.isRewardLoaded) << "a new video has loaded for the next loss";
}

TEST_F(AdvertisingTest, VideoClosedBeforeItsRewardGivesNoContinueAndLoadsAgain) {
    AdMobManager& m = loaded();
    test::ContinueProbe& classic = game("ClassicManager");
    m.rewardAdsShow();
    advance(2);
    tap("adClose");
    // A full video length is enough for a countdown that wrongly kept running to grant its reward,
    // and for the replacement video to load.
    advance(network().videoLength);
    EXPECT_FALSE(m.completedAd);
    EXPECT_EQ(classic.continues, 0);
    EXPECT_TRUE(m.isRewardLoaded);
}

TEST_F(AdvertisingTest, TheStageGameTakesTheContinueBeforeTheClassicOne) {
    AdMobManager& m = loaded();
    test::ContinueProbe& classic = game("ClassicManager");
    // Both games are present at once, so the manager's order of preference decides and not which
    // one it happens to find.
    test::ContinueProbe& stage = game("LevelManager");
    m.rewardAdsShow();
    advance(network().videoLength);
    tap("adClose");
    advance(0.5);
    EXPECT_EQ(stage.continues, 1);
    EXPECT_EQ(classic.continues, 0);
}

TEST_F(AdvertisingTest, RewardWithNoGameOnScreenIsDropped) {
    // No game object is created, so nothing can take the continue. The reward itself is still
    // recorded in completedAd.
    AdMobManager& m = loaded();
    m.rewardVideoShow();
    advance(network().videoLength);
    tap("adClose");
    advance(0.5);
    EXPECT_TRUE(m.completedAd);
    EXPECT_FALSE(logs.contains("fault"));
}

TEST_F(AdvertisingTest, ShowingAVideoThatHasNotLoadedChangesNothing) {
    start(true);
    AdMobManager& m = init();
    m.rewardAdsShow();
    EXPECT_EQ(network().overlay(), "none");
    EXPECT_FALSE(m.isRewardLoaded);
    EXPECT_TRUE(video().loading()) << "the first load carries on";
}

TEST_F(AdvertisingTest, AFailedVideoLoadLeavesNoVideoForTheRun) {
    start(true);
    AdMobManager& m = init();
    network().failRewardedVideos = true;
    advance(1);
    network().failRewardedVideos = false;
    // Loads would succeed again by now, so a retry at any time in these 10 s would have made a
    // video ready or still be loading.
    advance(10);
    EXPECT_FALSE(m.isRewardAdsReady());
    EXPECT_FALSE(video().loading()) << "nothing retries until a video has been shown";
}

TEST_F(AdvertisingTest, CountdownAndProgressFollowTheGameClock) {
    AdMobManager& m = loaded();
    m.rewardAdsShow();
    auto* count = rt->find<eng::Label>("count");
    auto* fill = rt->find<eng::Sprite>("fill");
    ASSERT_TRUE(count && fill);
    EXPECT_EQ(count->text, "5");
    // Of 5 s, 3.5 remain, shown rounded up as 4. The bar has grown to 440 * 1.5 / 5 = 132, and the
    // tolerance of 2 allows for time moving in whole frames.
    advance(1.5);
    EXPECT_EQ(count->text, "4");
    EXPECT_NEAR(fill->width, 440 * 1.5 / 5, 2);
    advance(3.5);
    EXPECT_EQ(count->text, "");
    EXPECT_EQ(rt->find<eng::Label>("granted")->text, "Reward granted");
}

// A banner is 50 dp of a phone 360 dp across its short side: across when upright, its height when it
// is held sideways, where it would otherwise take a third of the screen.
TEST(BannerSize, IsMeasuredAcrossThePhonesShortSide) {
    // The third value is the short side in layout units, with the height always 1280 units.
    // Upright at 540 by 960 that side is 720 units, or 2 per dp, so 50 dp are 100 units. At 1080
    // by 2340 it is about 590.8, or 1.64 per dp. Held sideways the short side is the height
    // itself, giving 1280 / 360 = 3.56. Starting the product with 720.0f keeps the divisions from
    // being cut to whole numbers.
    for (auto [w, h, units] : {std::tuple{540, 960, 720.0f}, std::tuple{1080, 2340, 720.0f * 1080 / 2340 * 16 / 9},
                               std::tuple{844, 390, 1280.0f}, std::tuple{1180, 820, 1280.0f}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        scenario::Game game(scenario::Start().size(w, h).android().on("CLASSIC"));
        EXPECT_NEAR(ui::unitsPerDp(game.rt()), units / 360, 1e-3);
    }
}

}  // namespace
