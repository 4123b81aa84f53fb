/*
 * Connects the game to the ad network and the games service. Init obtains both clients; for ads it
 * creates the objects, attaches handlers and starts the first loads. From then on ad events set
 * flags that the show methods and continueGame read, and closing a full-screen ad requests the
 * next one. Sign-in runs separately: update compares the service's state with isLogin every time
 * it runs and calls logedIn or logedOut on a change, and most score reports pass through
 * connectCheck. A missing client leaves its handles empty, and the methods that use them then do
 * nothing.
 */
#include "game/services/AdMobManager.h"

#include <functional>

#include "engine/Controls.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "game/ground/Names.h"
#include "game/ground/Vars.h"
#include "game/services/ServiceIds.h"

namespace {

// Event handlers hold the manager by handle, so an event that arrives after the manager is gone
// (at shutdown) does nothing.
std::function<void()> handler(AdMobManager& manager, void (AdMobManager::*fn)()) {
    return [self = eng::refOf(manager), fn] {
        if (AdMobManager* m = self.get()) (m->*fn)();
    };
}

}  // namespace

// The ids stand in the order of the thresholds in rules::scoreAchievement, so its result 2, for
// 2000 points, selects the third id. Change the two lists together.
AdMobManager::AdMobManager()
    : achivementIds{ServiceIds::achievement_score_500, ServiceIds::achievement_score_1000,
                    ServiceIds::achievement_score_2000, ServiceIds::achievement_score_3000,
                    ServiceIds::achievement_score_5000} {}

const eng::MethodTable* AdMobManager::methods() const {
    // Lists continueGame under the name that HandleRewardBasedVideoClosed passes to invoke; the
    // two strings must stay the same.
    static const eng::MethodTable table{eng::method("continueGame", &AdMobManager::continueGame)};
    return &table;
}

bool AdMobManager::android() const {
    return platform().isAndroid();
}

void AdMobManager::Init() {
    // A second run would create further banners and request every ad again.
    if (isInit) return;
    isInit = true;
    eng::log("admob manager init");
    setUpAds();
    setUpGamesService();
}

void AdMobManager::setUpAds() {
    adClient_ = adNetworkClient(scene());
    AdClient* client = adClient_.get();
    // Returning here skips the ads alone; Init still goes on to the games service.
    if (!client) {
        eng::log("no ad network client: advertising is off");
        return;
    }
    banner = client->createBanner(ServiceIds::MY_BANNERS_AD_UNIT_ID, AdSize::Banner, AdPosition::Top);
    if (BannerView* b = banner.get()) {
        // Handlers are attached before requestBanner runs, so even a load that answers at once
        // finds them in place.
        b->onAdLoaded = handler(*this, &AdMobManager::HandleOnAdLoaded);
        b->onAdFailedToLoad = handler(*this, &AdMobManager::HandleOnAdFailedToLoad);
    }
    banner2 =
        client->createBanner(ServiceIds::MY_BANNERS_AD_UNIT_ID, AdSize::MediumRectangle, AdPosition::Top);
    if (BannerView* b = banner2.get()) {
        b->onAdLoaded = handler(*this, &AdMobManager::HandleOnAdLoaded2);
        b->onAdFailedToLoad = handler(*this, &AdMobManager::HandleOnAdFailedToLoad2);
    }
    requestBanner();
    // Off Android there is no ad space on screen: the banners load but are never shown.
    bannerShow_1();

    interstitial = client->createInterstitial(ServiceIds::MY_INTERSTISIALS_AD_UNIT_ID);
    if (InterstitialAd* i = interstitial.get()) {
        i->onAdLoaded = handler(*this, &AdMobManager::OnInterstisialsLoaded);
        i->onAdFailedToLoad = handler(*this, &AdMobManager::OnInterstisialsLoadFailed);
        i->onAdOpening = handler(*this, &AdMobManager::OnInterstisialsOpen);
        i->onAdClosed = handler(*this, &AdMobManager::OnInterstitialClose);
    }
    requestInterstitialAd();

    // The client hands out one shared video object, so these assignments replace whatever handlers
    // an earlier user of it had set.
    rewardBasedVideo = client->rewardBasedVideo();
    if (RewardBasedVideoAd* v = rewardBasedVideo.get()) {
        v->onAdLoaded = handler(*this, &AdMobManager::HandleRewardBasedVideoLoaded);
        v->onAdRewarded = handler(*this, &AdMobManager::HandleRewardBasedVideoRewarded);
        v->onAdClosed = handler(*this, &AdMobManager::HandleRewardBasedVideoClosed);
    }
    RequestRewardAd();
}

// ---------------------------------------------------------------- loads

AdRequest AdMobManager::request() const {
    AdClient* client = adClient_.get();
    // Without a client a plain AdRequest is returned, so callers need no check of their own.
    return client ? client->defaultRequest() : AdRequest{};
}

void AdMobManager::requestBanner() {
    if (BannerView* b = banner.get()) b->loadAd(request());
    if (BannerView* b = banner2.get()) b->loadAd(request());
}

void AdMobManager::requestInterstitialAd() {
    if (InterstitialAd* i = interstitial.get()) i->loadAd(request());
}

void AdMobManager::RequestRewardAd() {
    if (RewardBasedVideoAd* v = rewardBasedVideo.get())
        v->loadAd(request(), ServiceIds::MY_REWARD_AD_UNIT_ID);
}

// ---------------------------------------------------------------- banners

void AdMobManager::bannerShow() {
    if (!android()) return;
    if (BannerView* b = banner.get()) b->show();
}

// Both banners are placed at the top of the screen, so showing one goes with hiding the other;
// bannerShow_2 is the reverse.
void AdMobManager::bannerShow_1() {
    if (!android()) return;
    if (BannerView* b = banner.get()) b->show();
    if (BannerView* b = banner2.get()) b->hide();
}

void AdMobManager::bannerShow_2() {
    if (!android()) return;
    if (BannerView* b = banner.get()) b->hide();
    if (BannerView* b = banner2.get()) b->show();
}

void AdMobManager::bannerHide() {
    if (!android()) return;
    if (BannerView* b = banner.get()) b->hide();
    if (BannerView* b = banner2.get()) b->hide();
}

// Banner loads need no answer: a failed one simply shows nothing, and nothing retries.
void AdMobManager::HandleOnAdLoaded() {}
void AdMobManager::HandleOnAdFailedToLoad() {}
void AdMobManager::HandleOnAdLoaded2() {}
void AdMobManager::HandleOnAdFailedToLoad2() {}

// ---------------------------------------------------------------- interstitial

void AdMobManager::OnInterstisialsLoaded() {
    IsInterstisialsAdReady = true;
}
// A failed load raises the flag as well. It means that the load has been answered, not that an ad
// is there: ShowInterstitialAd then gets past its first check, sees isLoaded() return false and
// requests a new ad. With the flag left down, it would return before reaching that retry.
void AdMobManager::OnInterstisialsLoadFailed() {
    IsInterstisialsAdReady = true;
}
// Lowered until the replacement load answers, so ShowInterstitialAd returns early in the meantime.
void AdMobManager::OnInterstisialsOpen() {
    IsInterstisialsAdReady = false;
}

// Brings back the banner that ShowInterstitialAd hid and starts loading the ad for the next time.
void AdMobManager::OnInterstitialClose() {
    bannerShow_1();
    requestInterstitialAd();
}

void AdMobManager::ShowInterstitialAd() {
    if (!IsInterstisialsAdReady || !android()) return;
    InterstitialAd* i = interstitial.get();
    if (!i || !i->isLoaded()) {
        // The last load failed: try again for next time and keep the banner up meanwhile.
        requestInterstitialAd();
        bannerShow_1();
        return;
    }
    i->show();
    bannerHide();
    // Reset only when an ad was really shown; the early returns above leave playTime running on.
    Vars::playTime = 0;
}

// ---------------------------------------------------------------- rewarded video

bool AdMobManager::isRewardAdsReady() {
    return isRewardLoaded;
}

void AdMobManager::rewardAdsShow() {
    RewardBasedVideoAd* v = rewardBasedVideo.get();
    if (!v || !v->isLoaded()) return;
    // Both flags are cleared before show(). A completedAd left over from an earlier video would
    // let continueGame resume the game although this one was closed before its reward.
    isRewardLoaded = false;
    completedAd = false;
    v->show();
}

void AdMobManager::rewardVideoShow() {
    rewardAdsShow();
}

void AdMobManager::HandleRewardBasedVideoLoaded() {
    isRewardLoaded = true;
}
void AdMobManager::HandleRewardBasedVideoRewarded() {
    completedAd = true;
}

void AdMobManager::HandleRewardBasedVideoClosed() {
    // The reward is checked when the delayed call runs, not here, so a reward event that arrives
    // shortly after the close still counts. The new load does not touch completedAd, so it can
    // start at once.
    invoke("continueGame", 0.5);
    RequestRewardAd();
}

void AdMobManager::continueGame() {
    // Closing the video without earning the reward ends here, and the game is not continued.
    if (!completedAd) return;
    // The first controller found in the scene gets the call, and the search stops there.
    for (const char* name : names::gameControllers) {
        if (eng::Object* game = scene().find(name)) {
            game->call("continueGame");
            return;
        }
    }
}

// ---------------------------------------------------------------- games service

void AdMobManager::setUpGamesService() {
    gamesClient_ = gamesServiceClient(scene());
    GamesClient* games = gamesClient_.get();
    if (!games) {
        eng::log("no games service client: sign-in is off");
        return;
    }
    games->initialize(GamesClientConfig{});
    games->activate();
    // logedIn saves 1 and logedOut saves 0, so a player who was signed in at the end of the last
    // session is signed in again at the start, and one who was signed out is not asked.
    autoLogin = Vars::saved("autoLogin");
    if (autoLogin == 1 && !isLogin) login();
}

void AdMobManager::login() {
    eng::log("login");
    GamesClient* games = gamesClient_.get();
    // A player who is already authenticated needs no request: update notices that state and runs
    // logedIn.
    if (!games || games->isAuthenticated()) return;
    // The callback holds a handle instead of a raw pointer, because the answer can come after the
    // manager is gone.
    games->authenticate([self = eng::refOf(*this)](bool success) {
        // The per-frame check may have seen the player signed in first; sign in once.
        if (AdMobManager* m = self.get(); m && success && !m->isLogin) m->logedIn();
    });
}

void AdMobManager::update() {
    if (controls().input().key0) deleteAllShortcut();
    GamesClient* games = gamesClient_.get();
    if (!games) return;
    // isLogin is the state last acted on, so logedIn and logedOut each run once per change, also
    // when the service signs the player in or out by itself.
    bool authenticated = games->isAuthenticated();
    if (authenticated && !isLogin) {
        logedIn();
    } else if (isLogin && !authenticated) {
        logedOut();
    }
}

void AdMobManager::logedIn() {
    autoLogin = 1;
    Vars::save("autoLogin", 1);
    // Must come before sendStage and sendClassic, since connectCheck refuses while isLogin is
    // false. The saved values are read before them too, because those are the numbers they report.
    isLogin = true;
    Vars::clearLevel = Vars::saved("clearLevel");
    Vars::classicBestScore = Vars::saved("classicBestScore");
    sendStage();
    sendClassic();
    if (GamesClient* games = gamesClient_.get()) games->setPopupsAtTop();
}

void AdMobManager::logedOut() {
    autoLogin = 0;
    Vars::save("autoLogin", 0);
    isLogin = false;
}

bool AdMobManager::connectCheck() {
    GamesClient* games = gamesClient_.get();
    // Being authenticated is not enough: isLogin stays false until logedIn has run, so no score
    // goes out before the saved ones are loaded.
    return games && games->isAuthenticated() && isLogin;
}

void AdMobManager::sendStage() {
    // connectCheck has already made sure the client exists, so the handle is used directly.
    if (connectCheck()) gamesClient_->reportScore(Vars::clearLevel, ServiceIds::leaderboard_level);
}

void AdMobManager::sendClassic() {
    if (connectCheck()) gamesClient_->reportScore(Vars::classicBestScore, ServiceIds::leaderboard_classic);
}

void AdMobManager::achivementComplete(int idx) {
    // The index is checked here because the lookup below is not; scoreAchievement's -1 for no
    // achievement would also end in this branch.
    if (idx < 0 || idx >= int(achivementIds.size())) {
        eng::log("achivementComplete: no achievement " + std::to_string(idx));
        return;
    }
    // Progress is a percentage, so 100.0 unlocks the achievement in one report.
    if (connectCheck()) gamesClient_->reportProgress(achivementIds[size_t(idx)], 100.0);
}

void AdMobManager::sendRecord(const std::string& record) {
    // Unlike the scores, a record is handed to the client without asking connectCheck, so also
    // while the player is signed out.
    if (GamesClient* games = gamesClient_.get()) games->submitRecord(record);
}

// When signed out this only starts the sign-in; the leaderboard does not open afterwards by
// itself, so the player has to ask again. openAchivement works the same way.
void AdMobManager::openLeaderBoard() {
    if (connectCheck()) {
        gamesClient_->showLeaderboardUI();
    } else {
        login();
    }
}

void AdMobManager::openAchivement() {
    if (connectCheck()) {
        gamesClient_->showAchievementsUI();
    } else {
        login();
    }
}

// ---------------------------------------------------------------- developer shortcut

// The digit key 0 wipes every saved value. That is a tool for testing from a clean start; in a
// player's build a stray key press must never cost progress, so it only works in test mode.
void AdMobManager::deleteAllShortcut() {
    if (!Vars::isTest) {
        eng::log("key 0 ignored: deleting all saved values works only in test mode");
        return;
    }
    // Clears the stored values only; autoLogin and isLogin in this object keep what they hold.
    store().prefs().deleteAll();
    eng::log("DeleteAll");
}
