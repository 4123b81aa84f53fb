// The advertising and the games service as a player meets them: the whole program, headless, driven
// by scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "app/Game.h"
#include "app/Gestures.h"
#include "engine/Widgets.h"
#include "game/board/BLOCK.h"
#include "game/board/Rules.h"
#include "game/layouts/Screens.h"
#include "game/services/DesktopAdClient.h"
#include "game/services/ServiceIds.h"
#include "tests/support/Scenario.h"

namespace {

using scenario::Json;

// A board full but for its diagonal: a one-cell piece in the lower-left corner completes two lines
// (31 points), and the two 3 x 3 squares dealt with it fit nowhere afterwards.
constexpr const char* kDiagonal = "11111110 11111101 11111011 11110111 11101111 11011111 10111111 01111111";

// One run of the program on a given data folder, as `octogrid --headless` starts it. Scripts use the
// run's own clock; each `play` goes on from where the last one stopped.
class Program {
public:
    explicit Program(const std::string& dataDir, int platform = 0) {
        Vars::reset();
        app::Options o;
        o.headless = true;
        o.screen = "CLASSIC";
        o.dataDir = dataDir;
        o.seed = 3;
        o.platform = platform;
        o.assetsDir = OCTO_ASSETS_DIR;
        o.out = &out_;
        game_ = std::make_unique<app::Game>(o);
        EXPECT_TRUE(game_->ok());
        rt().frame();
    }
    ~Program() {
        game_.reset();
        Vars::reset();
    }
    eng::Runtime& rt() { return game_->runtime(); }

    std::vector<Json> play(const std::string& script) {
        out_.str("");
        auto s = eng::Script::parse(script, out_);
        EXPECT_TRUE(s);
        if (!s) return {};
        layouts::installScriptCommands(*s);
        eng::Script* running = s.get();
        rt().setScript(std::move(s));
        while (!running->finished()) rt().frame();
        return scenario::jsonLines(out_.str());
    }
    // Lays out kDiagonal with a one-cell piece and two squares at `t`, and drops the one-cell piece on
    // the corner a second later, once the pieces have slid into their slots: the placement that loses
    // the game 0.2 s after the drop.
    void losingMove(double t) {
        char deal[512];
        std::snprintf(deal, sizeof deal, "at %.3f board %s\nat %.3f deal 7 8 8\nat %.3f dump\n", t, kDiagonal,
                      t + 0.1, t + 0.5);
        play(deal);
        eng::Object& piece = *rt().find("block_1");
        const BLOCK& b = *piece.get<BLOCK>();
        eng::Vec2 press = rt().colliderCenter(piece);
        const eng::Vec2 m = app::pointerFor(rt(), b, 0, 0);
        const float mx = m.x, my = m.y;
        char drop[512];
        const double at = t + 1;
        std::snprintf(drop, sizeof drop,
                      "at %.3f press %.2f %.2f\nat %.3f move %.2f %.2f\nat %.3f release %.2f %.2f\n", at,
                      press.x, press.y, at + 0.05, mx, my, at + 0.1, mx, my);
        play(drop);
    }

private:
    std::stringstream out_;
    std::unique_ptr<app::Game> game_;
};

TEST(ServicesScenario, BannersFollowThePanelsOnAndroid) {
    scenario::DataDir data;
    Program run(data.path(), 1);
    auto d = run.play(
        "at 1.2 dump\n"
        "at 1.5 tap pauseGame\nat 2.0 dump\n"
        "at 2.1 tap showGameView\nat 2.3 dump\n"
        "at 2.4 tap closeGameView\nat 2.6 dump\n"
        "at 2.7 tap resumeGame\nat 2.9 dump\n");
    ASSERT_EQ(d.size(), 5u);
    const std::pair<bool, bool> expected[] = {
        {true, false}, {false, true}, {false, false}, {false, true}, {true, false}};
    for (size_t i = 0; i < d.size(); ++i) {
        SCOPED_TRACE(d[i]["time"].dump());
        EXPECT_EQ(d[i]["ads"]["banner"], expected[i].first);
        EXPECT_EQ(d[i]["ads"]["banner2"], expected[i].second);
    }
    EXPECT_TRUE(run.rt().find("banner_320x50")->activeSelf()) << "the loaded top banner is on screen";
}

TEST(ServicesScenario, NoBannersOnTheDesktop) {
    scenario::DataDir data;
    Program run(data.path(), 0);
    auto d = run.play("at 1.2 dump\nat 1.5 tap pauseGame\nat 2.0 dump\nat 2.1 tap resumeGame\nat 2.3 dump\n");
    for (auto& dump : d) {
        EXPECT_EQ(dump["ads"]["banner"], false);
        EXPECT_EQ(dump["ads"]["banner2"], false);
        EXPECT_EQ(dump["ads"]["overlay"], "none");
    }
}

class ContinueScenario : public ::testing::Test {
protected:
    scenario::DataDir data;
    Program run{data.path()};
    Json offer;

    void SetUp() override {
        // A short video keeps the scenario quick; the countdown works the same at any length.
        run.rt().find<DesktopAdClient>(DesktopAdClient::kObjectName)->videoLength = 2;
        run.losingMove(0.5);
        auto d = run.play("at 4.5 dump\n");
        ASSERT_EQ(d.size(), 1u);
        offer = d[0];
        ASSERT_EQ(offer["isContinueOpen"], true);
        ASSERT_EQ(offer["panel"]["shown"], true);
        ASSERT_EQ(offer["ads"]["rewardLoaded"], true);
        ASSERT_EQ(offer["score"], 31);
    }
};

TEST_F(ContinueScenario, WatchingTheVideoToTheEndContinuesTheGame) {
    auto d = run.play(
        "at 4.6 tap showRewardAds\nat 4.8 dump\n"
        "at 6.7 dump\nat 6.8 tap adClose\n"
        "at 7.1 dump\nat 7.4 dump\nat 8.5 dump\n");
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[0]["ads"]["overlay"], "reward");
    EXPECT_EQ(d[0]["ads"]["rewardLoaded"], false);
    EXPECT_EQ(d[1]["ads"]["overlay"], "reward") << "the video waits for its close button";
    EXPECT_EQ(d[2]["ads"]["overlay"], "none");
    EXPECT_EQ(d[2]["isContinueOpen"], true) << "the continue comes half a second after the close";

    const Json& after = d[3];
    for (auto& line : after["nums"])
        for (auto& v : line) EXPECT_EQ(v, 0);
    ASSERT_EQ(after["pieces"].size(), 3u);
    for (auto& p : after["pieces"]) {
        EXPECT_EQ(p["used"], false);
        EXPECT_EQ(p["active"], true);
    }
    EXPECT_EQ(after["continueTime"], 1);
    EXPECT_EQ(after["score"], 31);
    EXPECT_EQ(after["isContinueOpen"], false);
    EXPECT_EQ(after["gameEnd"], false);
    EXPECT_EQ(d[4]["ads"]["rewardLoaded"], true) << "the next video is ready for the next loss";
}

TEST_F(ContinueScenario, ClosingTheVideoEarlyLeavesTheOfferOpen) {
    auto d = run.play("at 4.6 tap showRewardAds\nat 5.5 tap adClose\nat 6.0 dump\nat 6.6 dump\n");
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]["ads"]["overlay"], "none");
    EXPECT_EQ(d[0]["isContinueOpen"], true);
    EXPECT_EQ(d[0]["state"], 2);
    EXPECT_EQ(d[0]["continueTime"], 0);
    EXPECT_EQ(d[0]["nums"], offer["nums"]);
    EXPECT_EQ(d[1]["ads"]["rewardLoaded"], true) << "a new video loads, so the offer can still be taken";
}

TEST_F(ContinueScenario, TheBackKeyClosesTheVideoEarlyAndTheGameUnderneathSeesNone) {
    // The back key reaching the game would decline the offer (a game over); a press on the board would
    // reach nothing either way.
    auto d = run.play(
        "at 4.6 tap showRewardAds\nat 5.0 press 0 0\nat 5.05 release 0 0\nat 5.1 dump\n"
        "at 5.5 key back\nat 5.6 dump\nat 6.4 dump\n");
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0]["ads"]["overlay"], "reward");
    EXPECT_EQ(d[1]["ads"]["overlay"], "none") << "back is an early close";
    for (const Json& after : {d[1], d[2]}) {
        EXPECT_EQ(after["isContinueOpen"], true);
        EXPECT_EQ(after["state"], 2);
        EXPECT_EQ(after["panel"]["continue"], true);
        EXPECT_EQ(after["panel"]["gameOver"], false);
        EXPECT_EQ(after["continueTime"], 0) << "closed early, no reward";
        EXPECT_EQ(after["nums"], offer["nums"]);
    }
}

TEST(ServicesScenario, ANewBestScoreIsOnTheLeaderboardAfterARestart) {
    scenario::DataDir data;
    data.save("autoLogin", 1);
    {
        Program first(data.path());
        first.losingMove(1.0);
        auto d = first.play("at 5 dump\n");
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0]["service"]["signedIn"], true);
        EXPECT_EQ(d[0]["best"], 31);
        EXPECT_EQ(d[0]["service"]["submitted"].back(), Json::array({ServiceIds::leaderboard_classic, 31}))
            << "the game over reports the new best";
    }
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(data.path()) / "games_service.json"));

    Program second(data.path());
    second.play("at 1 dump\n");
    AdMobManager* ads = AdMobManager::Instance();
    ASSERT_TRUE(ads && ads->connectCheck()) << "signed in again without a press";
    ads->openLeaderBoard();
    eng::Object* row = second.rt().find(ServiceIds::leaderboard_classic);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->child("value")->get<eng::Label>()->text, "31");
}

}  // namespace
