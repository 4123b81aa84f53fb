#include <gtest/gtest.h>

#include <map>

#include "engine/Animation.h"
#include "tests/support/Scenario.h"

namespace {

using scenario::Json;
using scenario::num;
using scenario::played;

// A board full but for a 2 x 2 hole in the lower-left corner. A one-cell piece in the corner completes
// nothing and leaves no room for a 3 x 3 square.
constexpr const char* kAlmostFull = "66666666 55555555 44444444 33333333 22222222 11111111 00777777 00777777";

class ClassicEnd : public ::testing::Test {
protected:
    scenario::Game game;

    void SetUp() override {
        // By now the rewarded video has finished its first load, so each test decides what is loaded.
        game.wait(1.2);
    }
    void videoLoaded(bool loaded) { AdMobManager::Instance()->isRewardLoaded = loaded; }

    // Plays the losing move and returns the moment of the loss: the end of its placement, 0.2 s after
    // the drop, when the lose test finds that neither square fits.
    double lose() {
        game.board(kAlmostFull);
        game.deal(7, 8, 8);
        game.play(game.dropLines(0, 0, 0));
        return game.now() + 0.2;
    }
    bool panelShown() { return game.cm().gameOverPanel->activeSelf(); }
};

TEST_F(ClassicEnd, LossMakesEveryFilledCellVanishInTurnThenOpensThePanel) {
    videoLoaded(false);
    const double loss = lose();
    std::map<const CUBE*, double> vanished;
    double opened = -1;
    bool blockHide = false;
    while (game.now() < loss + 3) {
        game.rt().frame();
        for (int x = 0; x < G::rows; ++x)
            for (int y = 0; y < G::cols; ++y) {
                CUBE& c = game.cell(x, y);
                auto* anim = c.inner->object().get<eng::Animation>();
                if (!vanished.count(&c) && anim->playing() == "CUBE_END") vanished[&c] = game.now() - loss;
            }
        if (opened < 0 && panelShown()) opened = game.now() - loss;
        if (!blockHide && played(game.dump(), "snd_blockHide")) blockHide = true;
    }
    const int n = 61;  // 60 cells of the board and the piece placed last
    ASSERT_EQ(int(vanished.size()), n);
    std::vector<double> times;
    for (auto& [cell, t] : vanished) times.push_back(t);
    std::sort(times.begin(), times.end());
    constexpr double frame = 1.0 / 60 + 1e-6;
    EXPECT_GE(times.front(), 0.3 - 1e-6);
    EXPECT_LT(times.front(), 0.3 + frame);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i], times[i - 1]) << "one cell at a time";
    EXPECT_GE(times.back(), 0.3 + 0.02 * (n - 1) - 1e-6);
    EXPECT_LT(times.back(), 0.3 + 0.02 * (n - 1) + frame);
    EXPECT_GE(opened, 0.3 + 0.02 * n + 0.6 - 1e-6);
    EXPECT_LT(opened, 0.3 + 0.02 * n + 0.6 + 2 * frame);
    EXPECT_TRUE(blockHide);
    Json d = game.dump();
    EXPECT_EQ(d["state"], 3);
    EXPECT_EQ(d["panel"]["gameOver"], true);
    EXPECT_EQ(d["panel"]["continue"], false);
    EXPECT_EQ(num(d, 2, 2), 1) << "the vanishing is only a look: the board keeps its values";
}

struct OfferCase {
    const char* name;
    bool loaded;
    int continuesTaken;
    bool offered;
};
void PrintTo(const OfferCase& c, std::ostream* os) {
    *os << c.name;
}

class ClassicOffer : public ClassicEnd, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(ClassicOffer, OffersAContinueOnlyWithAVideoAndFewerThanThreeTaken) {
    const OfferCase& c = GetParam();
    videoLoaded(c.loaded);
    game.cm().continueTime = c.continuesTaken;
    const double loss = lose();
    game.wait(loss + 2.3 - game.now());
    Json d = game.rt().dump();
    EXPECT_EQ(d["gameEnd"], true);
    EXPECT_EQ(d["panel"]["shown"], true);
    EXPECT_EQ(d["isContinueOpen"], c.offered);
    EXPECT_EQ(d["state"], c.offered ? 2 : 3);
    EXPECT_EQ(d["panel"]["continue"], c.offered);
    EXPECT_EQ(d["panel"]["gameOver"], !c.offered);
    EXPECT_EQ(played(d, "snd_gameOver"), !c.offered) << "only the final result has its cue";
}

INSTANTIATE_TEST_SUITE_P(Offer, ClassicOffer,
                         ::testing::Values(OfferCase{"firstLoss", true, 0, true},
                                           OfferCase{"thirdLoss", true, 2, true},
                                           OfferCase{"fourthLoss", true, 3, false},
                                           OfferCase{"noVideo", false, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClassicEnd, DecliningTheOfferShowsTheResultSilently) {
    videoLoaded(true);
    game.wait(lose() + 2.3 - game.now());
    game.dump();  // drop the cues so far
    game.play("at 0 tap closeContinue\n");
    game.wait(0.1);
    Json d = game.dump();
    EXPECT_EQ(d["isContinueOpen"], false);
    EXPECT_EQ(d["panel"]["continue"], false);
    EXPECT_EQ(d["panel"]["gameOver"], true);
    EXPECT_EQ(d["state"], 2);
    EXPECT_EQ(d["sounds"], Json::array());
    // The back key on the result goes home.
    game.play("at 0 key back\n");
    game.wait(0.05);
    EXPECT_EQ(game.rt().screenName(), "MAIN");
}

TEST_F(ClassicEnd, BackKeyDuringTheOfferDeclinesIt) {
    videoLoaded(true);
    game.wait(lose() + 2.3 - game.now());
    game.play("at 0 key back\n");
    Json d = game.dump();
    EXPECT_EQ(d["isContinueOpen"], false);
    EXPECT_EQ(d["panel"]["gameOver"], true);
    EXPECT_EQ(game.rt().screenName(), "CLASSIC");
}

TEST_F(ClassicEnd, ContinueEmptiesTheBoardAndDealsWithTheScoreKept) {
    videoLoaded(true);
    game.wait(lose() + 2.3 - game.now());
    const int score = game.cm().score;
    const int deals = game.cm().makeBlockTime;
    ASSERT_GT(score, 0);
    game.dump();
    // What the advertising manager does once the video has paid out.
    game.rt().find("ClassicManager")->call("continueGame");
    game.wait(0.4);
    Json d = game.dump();
    for (int x = 0; x < G::rows; ++x)
        for (int y = 0; y < G::cols; ++y) {
            EXPECT_EQ(num(d, x, y), 0);
            EXPECT_EQ(d["shown"][size_t(x)][size_t(y)], 0);
        }
    for (auto& p : d["pieces"]) {
        EXPECT_EQ(p["active"], true);
        EXPECT_EQ(p["used"], false);
        EXPECT_EQ(p["alpha"], 1);
    }
    EXPECT_EQ(d["score"], score);
    EXPECT_EQ(game.cm().scoreTxt->text, std::to_string(score));
    EXPECT_EQ(d["continueTime"], 1);
    EXPECT_EQ(d["gameEnd"], false);
    EXPECT_EQ(d["isContinueOpen"], false);
    EXPECT_EQ(d["panel"]["shown"], false);
    EXPECT_EQ(game.cm().makeBlockTime, deals + 1) << "a continue counts as a deal";
    EXPECT_TRUE(played(d, "snd_gameSet"));
    EXPECT_TRUE(game.cm().touchEnable);
}

TEST_F(ClassicEnd, BackKeyPausesAndResumes) {
    game.play("at 0 key back\n");
    game.wait(0.15);
    Json paused = game.dump();
    EXPECT_EQ(paused["isPause"], true);
    EXPECT_EQ(paused["state"], 0);
    EXPECT_EQ(paused["panel"]["shown"], true);
    EXPECT_EQ(paused["panel"]["pause"], true);
    EXPECT_EQ(paused["panel"]["gameOver"], false);
    EXPECT_EQ(paused["prefs"]["playTime"], 1) << "the game started at launch counts";
    EXPECT_TRUE(played(paused, "snd_btn"));
    EXPECT_FALSE(played(paused, "snd_gameOver"));
    EXPECT_EQ(game.cm().resultImg->spriteName, "txt_pause");
    game.play("at 0 key back\n");
    Json resumed = game.dump();
    EXPECT_EQ(resumed["isPause"], false);
    EXPECT_EQ(resumed["panel"]["shown"], false);
    EXPECT_EQ(resumed["panel"]["pause"], false);
}

TEST_F(ClassicEnd, ResumingBeforeThePanelOpensKeepsItClosed) {
    game.play("at 0 key back\nat 0.05 key back\n");
    game.wait(0.3);
    EXPECT_EQ(game.dump()["panel"]["shown"], false);
    EXPECT_FALSE(game.cm().isPause);
}

TEST_F(ClassicEnd, LookingAtTheBoardFadesThePanelUntilTheReturnTap) {
    game.play("at 0 tap pauseGame\n");
    game.wait(0.2);
    eng::Object* view = game.cm().gameOverPanel->child("gameView");
    game.play("at 0 tap showGameView\n");
    EXPECT_FLOAT_EQ(view->get<eng::Sprite>()->alpha, 0.01f);
    EXPECT_TRUE(game.cm().gameViewCloseBtn->activeSelf());
    // Any tap now lands on the return control, even where the faded replay button lies.
    game.play("at 0 tap replay\n");
    EXPECT_FLOAT_EQ(view->get<eng::Sprite>()->alpha, 1);
    EXPECT_FALSE(game.cm().gameViewCloseBtn->activeSelf());
    EXPECT_TRUE(game.cm().isPause) << "still paused: the tap only brought the panel back";
    // Leaving the look with the back key resumes; the next pause opens the panel in full.
    game.play("at 0 tap showGameView\nat 0.1 key back\nat 0.2 key back\n");
    game.wait(0.2);
    EXPECT_TRUE(game.cm().isPause);
    EXPECT_FLOAT_EQ(view->get<eng::Sprite>()->alpha, 1);
    EXPECT_FALSE(game.cm().gameViewCloseBtn->activeSelf());
}

struct ReplayCase {
    const char* name;
    int score;
    int playTime;
    int savedAfter;  // "playTime" after the replay's new game
};
void PrintTo(const ReplayCase& c, std::ostream* os) {
    *os << c.name;
}

class ClassicReplay : public ClassicEnd, public ::testing::WithParamInterface<ReplayCase> {};

TEST_P(ClassicReplay, InterstitialRuleResetsThePlayCount) {
    const ReplayCase& c = GetParam();
    game.cm().score = c.score;
    Vars::playTime = c.playTime;
    game.play("at 0 tap pauseGame\nat 0.2 tap replay\n");
    Json d = game.dump();
    EXPECT_EQ(d["prefs"]["playTime"], c.savedAfter);
    EXPECT_EQ(d["score"], 0);
    EXPECT_EQ(d["isPause"], false);
    EXPECT_EQ(d["panel"]["shown"], false);
}

INSTANTIATE_TEST_SUITE_P(Replay, ClassicReplay,
                         ::testing::Values(ReplayCase{"lowScoreFewGames", 1000, 1, 2},
                                           ReplayCase{"highScore", 1001, 1, 1},
                                           ReplayCase{"manyGames", 0, 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A quick second drop whose lines will make room is still on its way when the first placement ends:
// the first one must not judge the board as lost meanwhile.
TEST_F(ClassicEnd, NoLossWhileALaterDropIsStillClearingItsLines) {
    // Holes at (0, 0), (1, 0), (2, 0) and (0, 1). The single cell fills (0, 0) and completes nothing; the
    // two-cell bar fills (1, 0) and (2, 0) and completes the bottom line and two columns; only then does
    // the vertical bar fit.
    game.board("11111111 22222222 33333333 44444444 55555555 66666666 07777777 00011111");
    game.deal(7, 19, 20);
    // The bar is picked up as soon as the hand is free (0.1 s after the first drop) and dropped 0.05 s
    // later, before the first placement ends.
    game.play(game.dropLines(0, 0, 0) + game.dropLines(1, 1, 0, 0.22, 0.05));
    game.wait(1.0);
    Json d = game.dump();
    EXPECT_EQ(d["gameEnd"], false);
    EXPECT_EQ(d["pieces"][2]["alpha"], 1) << "the vertical bar fits in the cleared column";
    EXPECT_EQ(num(d, 1, 5), 0);
}

}  // namespace
