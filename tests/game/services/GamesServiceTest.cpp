/*
 * Checks the manager's dealings with the games service: signing in, sending scores, reporting
 * achievements and opening the service's screens. A run starts from chosen saved values, which are
 * loaded before the manager is set up, and signing in completes only after the service's delay has
 * been advanced. The tests then compare what the service received, which screen or pop-up is up,
 * and what was saved to the preferences. Being signed in is the gate for the rest: calls made
 * before it are dropped or turn into a sign-in.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/Widgets.h"
#include "game/board/Rules.h"
#include "game/services/ServiceIds.h"
#include "tests/game/services/ServicesFixture.h"

namespace {

using test::ServicesFixture;
using Sent = std::vector<std::pair<std::string, int64_t>>;

// Adds shortcuts for a run in the signed-out and the signed-in state. Both start with false, so
// none of these tests runs as Android.
class GamesServiceTest : public ServicesFixture {
protected:
    // Starts a run the way the first screen does: saved values loaded, then the manager set up.
    AdMobManager& startRun(std::initializer_list<std::pair<const char*, int>> saved = {}) {
        // The order is fixed: start() puts the saved values in place, loadVars() reads them into
        // Vars, and only then is the manager created to act on them.
        start(false, saved);
        Vars::loadVars();
        return init();
    }
    AdMobManager& signedIn(std::initializer_list<std::pair<const char*, int>> saved = {}) {
        AdMobManager& m = startRun(saved);
        m.login();
        // login() only begins the sign-in. Without this wait the caller would get a manager that
        // is still signed out.
        advance(games().signInDelay);
        EXPECT_TRUE(m.connectCheck());
        return m;
    }
    std::string popupText() {
        // Returns empty text when no pop-up is up, before looking for its labels.
        if (!active("servicePopup")) return "";
        return rt->find<eng::Label>("popupTitle")->text + ": " + rt->find<eng::Label>("popupDetail")->text;
    }
};

TEST_F(GamesServiceTest, SavedAutoLoginSignsInAtStartAndSendsBothSavedValues) {
    AdMobManager& m = startRun({{"autoLogin", 1}, {"clearLevel", 12}, {"classicBestScore", 480}});
    EXPECT_TRUE(logs.contains("login"));
    // Set-up has begun the login, but it is not complete until the delay has passed.
    EXPECT_FALSE(m.isLogin);
    advance(games().signInDelay);
    EXPECT_TRUE(m.connectCheck());
    // The order is part of the check: the stage value is sent first, the classic best second.
    EXPECT_EQ(games().submitted(),
              (Sent{{ServiceIds::leaderboard_level, 12}, {ServiceIds::leaderboard_classic, 480}}));
    EXPECT_TRUE(games().popupsAtTop());
    EXPECT_EQ(rt->prefs().get("autoLogin"), 1);
    // A few more frames would reveal a manager that sends again on each update while signed in.
    frames(3);
    EXPECT_EQ(games().submitted().size(), 2u) << "signed in once";
}

TEST_F(GamesServiceTest, AFreshInstallationDoesNotSignIn) {
    AdMobManager& m = startRun();
    advance(2);
    EXPECT_FALSE(m.isLogin);
    EXPECT_FALSE(logs.contains("login"));
    EXPECT_TRUE(games().submitted().empty());
}

TEST_F(GamesServiceTest, SignInReloadsTheSavedValuesItSends) {
    AdMobManager& m = startRun();
    // These go straight into the preferences after Vars was loaded, so Vars still holds the old
    // values. Seeing 320 and 900 arrive proves that signing in reads the preferences again.
    rt->prefs().set("clearLevel", 320);  // above the stage count: the leaderboard still gets it
    rt->prefs().set("classicBestScore", 900);
    m.login();
    advance(games().signInDelay);
    EXPECT_EQ(Vars::clearLevel, 320);
    EXPECT_EQ(Vars::classicBestScore, 900);
    EXPECT_EQ(games().submitted(),
              (Sent{{ServiceIds::leaderboard_level, 320}, {ServiceIds::leaderboard_classic, 900}}));
}

TEST_F(GamesServiceTest, ButtonWhileSignedOutSignsInAndOpensOnlyOnTheNextPress) {
    struct Case {
        void (AdMobManager::*open)();
        const char* screen;
    };
    for (Case c : {Case{&AdMobManager::openLeaderBoard, "leaderboards"},
                   Case{&AdMobManager::openAchivement, "achievements"}}) {
        SCOPED_TRACE(c.screen);
        AdMobManager& m = startRun();
        (m.*c.open)();
        EXPECT_TRUE(logs.contains("login"));
        advance(games().signInDelay);
        EXPECT_TRUE(m.isLogin);
        // The first press is spent on signing in and is not remembered, so no screen opens by
        // itself once that completes.
        EXPECT_EQ(games().screen(), "none");
        (m.*c.open)();
        EXPECT_EQ(games().screen(), c.screen);
        EXPECT_TRUE(active("serviceClose"));
        tap("serviceClose");
        EXPECT_EQ(games().screen(), "none");
        // Ends this run so that the next turn starts signed out with a new manager.
        rt.reset();
    }
}

TEST_F(GamesServiceTest, RefusedSignInChangesNothingAndMayBeTriedAgain) {
    AdMobManager& m = startRun();
    // Set before the press, since the press itself starts the sign-in that must be refused.
    games().refuseSignIn = true;
    m.openLeaderBoard();
    advance(1);
    EXPECT_FALSE(m.isLogin);
    EXPECT_EQ(rt->prefs().get("autoLogin"), 0);
    EXPECT_EQ(games().screen(), "none");
    games().refuseSignIn = false;
    m.openLeaderBoard();
    advance(games().signInDelay);
    EXPECT_TRUE(m.isLogin);
}

TEST_F(GamesServiceTest, ScoreRaisesReportTheAchievementTheyCrossOnce) {
    AdMobManager& m = signedIn({{"classicBestScore", 480}});
    EXPECT_EQ(popupText(), "Games service: Signed in");
    // Lets the sign-in pop-up run out first, so the achievement's pop-up is not confused with it.
    advance(games().popupTime + 0.5);
    EXPECT_FALSE(active("servicePopup"));
    // What the classic game does each time its score rises past the saved best.
    int best = 480;
    for (int score : {520, 530}) {
        // scoreAchievement gives a negative index when no threshold is crossed. Going from 480 to
        // 520 passes 500 and reports once; going from 520 to 530 passes nothing.
        if (int idx = Rules::scoreAchievement(best, score); idx >= 0) m.achivementComplete(idx);
        // Raising best each time is what keeps the report single: measured from 480 again, 530
        // would cross 500 a second time.
        best = score;
        advance(0.3);
        if (score == 520) {
            EXPECT_EQ(popupText(), "Achievement unlocked: 500 points");
        }
    }
    EXPECT_EQ(games().reported(), std::vector<std::string>{ServiceIds::achievement_score_500});
    EXPECT_TRUE(games().store().unlocked(ServiceIds::achievement_score_500));
    EXPECT_FALSE(games().store().unlocked(ServiceIds::achievement_score_1000));
    eng::Object* popup = rt->find("servicePopup");
    EXPECT_GT(popup->position.y, 500) << "the manager asked for pop-ups at the top";
    advance(games().popupTime);
    EXPECT_FALSE(active("servicePopup"));
}

TEST_F(GamesServiceTest, ReportsWhileSignedOutAreDroppedNotQueued) {
    AdMobManager& m = startRun({{"classicBestScore", 700}});
    // All three calls come before login. If they were queued, the achievement would appear in
    // reported() and extra scores would join the two sent at sign-in.
    m.achivementComplete(0);
    m.sendClassic();
    m.sendStage();
    m.login();
    advance(games().signInDelay);
    EXPECT_TRUE(games().reported().empty());
    EXPECT_EQ(games().submitted().size(), 2u) << "only the two values sent at sign-in";
    m.achivementComplete(7);  // not an achievement: logged, nothing sent
    EXPECT_TRUE(games().reported().empty());
}

TEST_F(GamesServiceTest, SigningOutInTheServiceScreenSavesAutoLoginOffOnTheNextFrame) {
    AdMobManager& m = signedIn();
    m.openAchivement();
    ASSERT_EQ(games().screen(), "achievements");
    tap("signOut");
    // The sign-out happens inside the service's own screen; the manager notices it on its next
    // frame and only then saves autoLogin as 0.
    frames(1);
    EXPECT_EQ(rt->prefs().get("autoLogin"), 0);
    EXPECT_EQ(m.autoLogin, 0);
    EXPECT_FALSE(m.isLogin);
    EXPECT_EQ(games().screen(), "none");
    m.openLeaderBoard();
    EXPECT_EQ(games().screen(), "none") << "signed out, the button signs in again first";
}

TEST_F(GamesServiceTest, ScreensShowTheServiceRecords) {
    // 12345 is long enough to need a thousands separator, so the classic row must read 12,345,
    // while the stage row shows a plain 7.
    AdMobManager& m = signedIn({{"classicBestScore", 12345}, {"clearLevel", 7}});
    m.achivementComplete(0);
    m.openLeaderBoard();
    eng::Object* classic = rt->find(ServiceIds::leaderboard_classic);
    eng::Object* stage = rt->find(ServiceIds::leaderboard_level);
    ASSERT_TRUE(classic && stage);
    EXPECT_EQ(classic->child("value")->get<eng::Label>()->text, "12,345");
    EXPECT_EQ(stage->child("value")->get<eng::Label>()->text, "7");

    m.openAchivement();
    frames(1);  // the leaderboard screen it replaced is gone at the end of the frame
    // Only achievement 0, the 500-point one, was reported, so one row is unlocked and the subtitle
    // counts 1 of 5. Three of the five rows are looked at.
    const char* expected[][2] = {{ServiceIds::achievement_score_500, "Unlocked"},
                                 {ServiceIds::achievement_score_1000, "Locked"},
                                 {ServiceIds::achievement_score_5000, "Locked"}};
    for (auto& [id, state] : expected) {
        eng::Object* row = rt->find(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(row->child("state")->get<eng::Label>()->text, state) << id;
    }
    EXPECT_EQ(rt->find<eng::Label>("subtitle")->text, "1 of 5 unlocked");
}

TEST_F(GamesServiceTest, DeleteAllKeyWorksOnlyInTestMode) {
    for (bool testMode : {false, true}) {
        SCOPED_TRACE(testMode ? "test mode" : "normal build");
        // Hides the fixture's capture for this turn, so lines logged in one mode cannot satisfy
        // the checks of the other.
        eng::LogCapture logs;
        start(false, {{"classicBestScore", 900}, {"clearLevel", 4}});
        Vars::isTest = testMode;
        init();
        script("key 0");
        // Both saved values are there before the key is pressed, so an empty store can only come
        // from the deletion.
        EXPECT_EQ(rt->prefs().values().empty(), testMode);
        EXPECT_EQ(logs.contains("DeleteAll"), testMode);
        EXPECT_EQ(logs.contains("key 0 ignored"), !testMode);
        rt.reset();
        // Vars::isTest outlives the run, so it is put back here; otherwise later tests in the
        // process would run in test mode.
        Vars::isTest = false;
    }
}

}  // namespace
