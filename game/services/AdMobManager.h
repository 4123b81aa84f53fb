#pragma once
#include <array>
#include <string>

#include "engine/Handle.h"
#include "game/ground/Singleton.h"
#include "game/services/AdClient.h"
#include "game/services/GamesClient.h"

// The game's one advertising and games-service manager: the top banner and the medium rectangle that
// stands in for it while a panel is open, interstitials between games, the rewarded video that pays
// for a continue, and sign-in with the two leaderboards and the five score achievements. Set up once a
// run by the first screen; watches the sign-in state every frame on every screen.
class AdMobManager : public Singleton<AdMobManager> {
public:
    static constexpr const char* kTypeName = "AdMobManager";

    // --- advertising
    eng::Ref<BannerView> banner;   // standard banner, top of the screen
    eng::Ref<BannerView> banner2;  // medium rectangle, top of the screen, while a panel is open
    eng::Ref<InterstitialAd> interstitial;
    // The last interstitial load has finished (loaded or not) and none is open.
    bool IsInterstisialsAdReady = false;
    eng::Ref<RewardBasedVideoAd> rewardBasedVideo;
    // A rewarded video has loaded and has not been shown since.
    bool isRewardLoaded = false;
    // The rewarded video shown last granted its reward.
    bool completedAd = false;
    bool isInit = false;

    // --- games service
    bool isLogin = false;
    int autoLogin = 0;                         // mirrors the saved "autoLogin"
    std::array<std::string, 5> achivementIds;  // 500, 1000, 2000, 3000, 5000 points

    AdMobManager();

    void Init();

    AdRequest request() const;
    void requestBanner();
    void requestInterstitialAd();
    void RequestRewardAd();

    // Banner switching; each does nothing unless the platform is Android.
    void bannerShow();    // top banner on, the rectangle as it was
    void bannerShow_1();  // top banner on, rectangle off
    void bannerShow_2();  // top banner off, rectangle on
    void bannerHide();    // both off

    void ShowInterstitialAd();

    bool isRewardAdsReady();
    void rewardAdsShow();
    void rewardVideoShow();

    // Ad network events.
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad();
    void HandleOnAdLoaded2();
    void HandleOnAdFailedToLoad2();
    void OnInterstisialsLoaded();
    void OnInterstisialsLoadFailed();
    void OnInterstisialsOpen();
    void OnInterstitialClose();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoRewarded();
    void HandleRewardBasedVideoClosed();

    // --- games service
    void login();
    void logedIn();
    void logedOut();
    bool connectCheck();
    void sendStage();
    void sendClassic();
    void achivementComplete(int idx);
    // A finished game's record (a classic game lost, a stage won) for a service that proves scores by
    // playing them again.
    void sendRecord(const std::string& record);
    void openLeaderBoard();
    void openAchivement();

    // The clients behind the manager (empty before Init).
    const eng::Ref<AdClient>& adClient() const { return adClient_; }
    const eng::Ref<GamesClient>& gamesClient() const { return gamesClient_; }

    void update() override;
    const eng::MethodTable* methods() const override;

private:
    // Passes a granted reward on to the live game; reached only as a delayed call after the video.
    void continueGame();
    void setUpAds();
    void setUpGamesService();
    void deleteAllShortcut();
    bool android() const;

    eng::Ref<AdClient> adClient_;
    eng::Ref<GamesClient> gamesClient_;
};
