// The stage game through the whole headless program: level files of the tests' own, scripted drops,
// and what the dump, the log and the sound player show.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/Animation.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "game/ground/AudioManager.h"
#include "game/stage/LevelManager.h"
#include "game/stage/MissionManager.h"
#include "game/stage/Panel_missionPreview.h"
#include "tests/engine/LoopbackServer.h"
#include "tests/game/stage/StageAssets.h"
#include "tests/support/Scenario.h"

namespace {

using scenario::Json;
using scenario::num;
using scenario::played;
using stagetest::levelText;

// A full board but for a 2 x 2 hole in the lower-left corner: a one-cell piece there completes nothing
// and leaves no room for a 3 x 3 square.
constexpr const char* kAlmostFull = "66666666 55555555 44444444 33333333 22222222 11111111 00777777 00777777";

// One cell of colour 1 in the middle of a bottom row that a single cell at x = 7 completes.
const std::string kWinLevel = levelText("", {"11_1"}, {"20,20,20,10,20,20,20,0,"});

// Each test writes its level files first, because start() reads the stage at once. The usual order
// is then start, skipPreview, deal, drop and dump. Cells are addressed as x from the left and y
// from the bottom, whereas levelText takes its rows from the top down. The assets are declared
// before the game so that the folder is removed only after the game is gone.
class StageGame : public ::testing::Test {
protected:
    stagetest::StageAssets assets;
    std::unique_ptr<scenario::Game> game;
    eng::LogCapture log;

    void start(int level, scenario::Start how = {}) {
        // The new game is built before the assignment destroys the old one, so a test that starts
        // a second game must reset the pointer first.
        game = std::make_unique<scenario::Game>(how.stage(level).assetsAt(assets.dir()));
    }
    LevelManager& lm() { return *game->rt().find<LevelManager>("LevelManager"); }
    Json dump() { return game->dump(); }
    // Closes the preview with the back key and lets the first pieces slide in.
    void skipPreview() {
        game->play("at 0 key back\n");
        game->wait(0.4);
    }
    // The slot counts the dealt pieces from 0. The default wait is long enough for a completed row
    // to finish clearing before the dump is read.
    void drop(int slot, int x, int y, double settle = 0.7) {
        game->play(game->dropLines(slot, x, y));
        game->wait(settle);
    }
    bool cuePlaying(const std::string& name, float volume) {
        // Sources and their clips may be null, so both are checked before the name. The volume is
        // compared exactly, which works because callers pass the same constant, such as 0.5f.
        for (const auto& [source, v] : AudioManager::Instance()->active())
            if (source && source->clip && source->clip->name == name && v == volume) return true;
        return false;
    }
    // Plays the losing move on a board filled by script; the placement ends 0.2 s after the drop.
    void lose() {
        // Shape 7 is a single cell and shape 8 a 3 x 3 square. The single cell goes into the
        // corner of the 2 x 2 hole, which leaves three free cells and two squares that cannot fit.
        game->board(kAlmostFull);
        game->deal(7, 8, 8);
        drop(0, 0, 0, 0.2);
    }
};

TEST_F(StageGame, ChainedCellBreaksTwiceThenEmptiesAndCountsItsColour) {
    // In a cell code the tens are the colour and the units the chains, so 32 is colour 3 under two
    // chains. Mission 13 asks for cells of colour 3, here two of them, and mission 2 for nine
    // lines.
    assets.level(1, levelText("", {"13_2", "2_9"}, {"32,10,10,10,10,10,10,0,"}));
    start(1);
    skipPreview();
    EXPECT_EQ(dump()["locks"][0][0], 2);

    // Each clearing of the bottom row breaks one chain: the clink at half volume and the effect.
    auto clearRow = [&](const std::string& drops, int locksAfter) {
        // The script is started and its frames are stepped by hand because the cue and the effect
        // are short-lived; looking only after the drop had settled would miss them.
        game->start(drops);
        bool cue = false, effect = false;
        for (int frame = 0; frame < 60; ++frame) {
            game->rt().frame();
            cue = cue || cuePlaying("snd_chain", 0.5f);
            effect = effect || game->rt().find("chainEffect");
        }
        game->finish();
        game->wait(0.7);
        Json d = dump();
        EXPECT_EQ(d["locks"][0][0], locksAfter);
        return std::make_pair(cue, effect);
    };
    // The single cell completes the prepared row. Later rounds have only the chained cell left in
    // that row, and shapes 11 at x = 1 and 19 at x = 6 fill the other seven cells.
    game->deal(7, 11, 19);
    auto [cue1, effect1] = clearRow(game->dropLines(0, 7, 0), 1);
    EXPECT_TRUE(cue1);
    EXPECT_TRUE(effect1);
    EXPECT_EQ(num(dump(), 0, 0), 1) << "a chained cell stays filled";
    EXPECT_EQ(dump()["shown"][0][0], 3);
    EXPECT_FALSE(game->rt().find("chainEffect")) << "the effect removes itself";

    drop(1, 1, 0);
    auto [cue2, effect2] = clearRow(game->dropLines(2, 6, 0), 0);
    EXPECT_TRUE(cue2 && effect2);
    // The last chain is gone but the cell is still there: a clearing takes either a chain or the
    // cell, not both.
    EXPECT_EQ(num(dump(), 0, 0), 1);
    EXPECT_EQ(dump()["missions"][0]["count"], 2) << "breaking a chain counts no colour";

    game->deal(11, 19, 7);
    drop(0, 1, 0);
    // The chains stand at 0 before and after this clearing, so the missing cue and effect and the
    // emptied cell are what set it apart from the second one.
    auto [cue3, effect3] = clearRow(game->dropLines(1, 6, 0), 0);
    EXPECT_FALSE(cue3 || effect3) << "the third clearing empties the cell";
    Json d = dump();
    EXPECT_EQ(num(d, 0, 0), 0);
    EXPECT_EQ(d["missions"][0]["count"], 1) << "one cell of colour 3 counted";
    EXPECT_EQ(d["missions"][1]["count"], 6) << "three lines";
}

TEST_F(StageGame, TwoLinesAtOnceCountTheLinesTwiceAndTheDoubleOnce) {
    assets.level(2, levelText("", {"2_5", "3_3"}, {"10,10,10,10,10,10,10,0,", "10,10,10,10,10,10,10,0,"}));
    start(2);
    skipPreview();
    // Shape 20 is two cells tall, so dropped at x = 7 it completes both prepared rows with one
    // placement.
    game->deal(20, 7, 7);
    drop(0, 7, 0);
    Json d = dump();
    // The 2 is for the piece's own two cells, the rest for clearing two lines together.
    EXPECT_EQ(d["score"], 2 + 20 + 10);
    EXPECT_EQ(d["missions"][0]["count"], 3);
    EXPECT_EQ(d["missions"][1]["count"], 2);
    // State 0 is a game still in play. The other tests here show 1 for a cleared stage, 2 for a
    // loss with a continue on offer and 3 for a loss without one.
    EXPECT_EQ(d["state"], 0);
}

TEST_F(StageGame, CountedColourCellsFlyToTheirSlotUntilTheMissionIsDone) {
    // Four cells of colour 3 are cleared while the mission wants only two, so the surplus two must
    // not send an icon.
    assets.level(11, levelText("", {"13_2", "2_9"}, {"30,30,30,30,10,10,10,0,"}));
    // Upright, and sideways, where the mission bar stands in a column beside the board.
    for (auto [w, h] : {std::pair{540, 960}, std::pair{844, 390}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        game.reset();  // one game at a time: they share the process's global state
        start(11, scenario::Start().size(w, h));
        skipPreview();
        game->deal(7, 7, 7);
        game->start(game->dropLines(0, 7, 0));
        int most = 0;
        eng::Vec3 landed;
        for (int frame = 0; frame < 90; ++frame) {
            game->rt().frame();
            int flying = 0;
            game->rt().forEachObject([&](eng::Object& o) {
                if (o.name != "flyIcon" || o.destroyed()) return;
                ++flying;
                // Overwritten in each frame with an icon in flight, so after the loop it holds the
                // last position seen before the icons vanished, which should be the slot.
                landed = o.worldPosition();
            });
            most = std::max(most, flying);
        }
        game->finish();
        EXPECT_EQ(most, 2) << "only the cells that still count fly";
        const eng::Vec3 slot = lm().mission->m1->worldPosition();
        EXPECT_NEAR(landed.x, slot.x, 0.01);
        EXPECT_NEAR(landed.y, slot.y, 0.01);
        bool left = false;
        game->rt().forEachObject([&](eng::Object& o) { left = left || (o.name == "flyIcon" && !o.destroyed()); });
        EXPECT_FALSE(left) << "the icons remove themselves";
        Json d = dump();
        EXPECT_EQ(d["missions"][0]["count"], 0);
        EXPECT_FLOAT_EQ(lm().mission->missionImg_1->color.r, 0.5f) << "done: grey";
    }
}

TEST_F(StageGame, WinInTheMiddleOfTheClearingStopsPickUpsAndOpensTheClearedPanelASecondLater) {
    assets.level(3, kWinLevel);
    start(3);
    skipPreview();
    game->deal(7, 7, 7);
    game->start(game->dropLines(0, 7, 0));
    double won = -1, opened = -1;
    bool cue = false;
    // 120 frames are two seconds, room for the clearing and the one-second delay before the panel.
    for (int frame = 0; frame < 120; ++frame) {
        game->rt().frame();
        if (won < 0 && lm().gameEnd) {
            won = game->now();
            // The cell of colour 1 is the fifth group: the cells beyond it are still filled.
            EXPECT_EQ(num(dump(), 0, 0), 1);
        }
        if (opened < 0 && lm().gameOverPanel->activeSelf()) {
            opened = game->now();
            cue = played(dump(), "snd_clear");
        }
    }
    game->finish();
    ASSERT_GT(won, 0);
    ASSERT_GT(opened, 0);
    // Both times are sampled after a whole frame, so their distance may be off by up to one frame
    // of 1/60 s.
    EXPECT_NEAR(opened - won, 1.0, 1.0 / 60 + 1e-6);
    EXPECT_TRUE(cue);
    Json d = dump();
    EXPECT_EQ(num(d, 0, 0), 0) << "the rest of the row still vanished";
    EXPECT_EQ(d["state"], 1);
    EXPECT_EQ(d["panel"]["clear"], true);
    EXPECT_EQ(d["panel"]["gameOver"], false);
    EXPECT_EQ(d["prefs"]["clearLevel"], 3);
    EXPECT_TRUE(log.contains("clear"));
    // No piece can be picked up any more (the panel is hidden for the try).
    lm().gameOverPanel->setActive(false);
    game->play(game->dropLines(1, 2, 2));
    EXPECT_EQ(dump()["pieces"][1]["used"], false);
    EXPECT_EQ(num(dump(), 2, 2), 0);
}

// The level is the stage being won; alpha and pressable describe the next button on its cleared
// panel.
struct NextCase {
    const char* name;
    int level;
    float alpha;
    bool pressable;
};

class StageNext : public StageGame, public ::testing::WithParamInterface<NextCase> {};

TEST_P(StageNext, NextButtonOnlyLeadsToAStageThatExists) {
    const NextCase& c = GetParam();
    assets.level(c.level, kWinLevel);
    // The following file is written even for stage 300, so a refusal there comes from the stage
    // number and not from a missing file 301.
    assets.level(c.level + 1, kWinLevel);
    start(c.level);
    skipPreview();
    game->deal(7, 7, 7);
    // The cleared panel opens a second after the win, so the usual 0.7 s would be too short for
    // the button to be there.
    drop(0, 7, 0, 1.5);
    eng::Object* next = lm().clearObj->findInChildren("nextBtn");
    ASSERT_TRUE(next);
    EXPECT_FLOAT_EQ(next->get<eng::Sprite>()->alpha, c.alpha);
    EXPECT_EQ(next->get<eng::BoxCollider>()->enabled, c.pressable);
    game->play("at 0 tap nextBtn\n");
    Json d = dump();
    EXPECT_EQ(d["level"], c.pressable ? c.level + 1 : c.level);
    EXPECT_EQ(d["preview"], c.pressable) << "the next stage opens with its preview";
    EXPECT_EQ(d["panel"]["shown"], !c.pressable);
}

INSTANTIATE_TEST_SUITE_P(Cases, StageNext,
                         ::testing::Values(NextCase{"lastStage", 300, 0.5f, false},
                                           NextCase{"beforeTheLast", 299, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageGame, NoChosenStagePlays185) {
    assets.level(185, kWinLevel);
    // Stage 0 stands for no choice. Only file 185 exists in this folder, so the board checked
    // below can come from nowhere else.
    start(0);
    Json d = dump();
    EXPECT_EQ(d["level"], 185);
    EXPECT_TRUE(log.contains("stage : 185"));
    EXPECT_EQ(num(d, 0, 0), 1);
    EXPECT_EQ(d["shown"][3][0], 1);
}

TEST_F(StageGame, BackKeyClosesThePreviewEarlyAndThenPauses) {
    assets.level(4, kWinLevel);
    start(4);
    EXPECT_EQ(dump()["preview"], true);
    game->start("at 1.0 key back\n");
    game->runTo(1.25);
    EXPECT_EQ(dump()["preview"], true) << "closing";
    // The flag drops as soon as closing begins, while the dump reports the preview until the panel
    // is gone. Code that asks whether the preview is up gets different answers from the two during
    // the closing.
    EXPECT_FALSE(lm().isShowPreview);
    game->runTo(1.35);
    EXPECT_EQ(dump()["preview"], false);
    game->finish();
    game->wait(1.2);  // past the 2 s close, which no longer comes
    EXPECT_EQ(dump()["preview"], false);
    EXPECT_EQ(lm().missionPreveiwPanel->get<eng::Animation>()->playing(), "");
    // With the preview gone, the same key now pauses the game.
    game->play("at 0 key back\n");
    game->wait(0.2);
    Json d = dump();
    EXPECT_EQ(d["isPause"], true);
    EXPECT_EQ(d["panel"]["pause"], true);
}

TEST_F(StageGame, TheMissionsAndThePreviewShowTheStage) {
    assets.level(12, levelText("21,22,23,24,25,", {"1_300", "13_12", "2_6"}, {}));
    start(12);
    Json d = dump();
    std::vector<int> dealt;
    // There are 35 shapes, and taking out 21 to 25 leaves 30 to deal from.
    for (int n = 1; n <= 35; ++n)
        if (n < 21 || n > 25) dealt.push_back(n);
    EXPECT_EQ(d["blockList"], Json(dealt));
    // Three missions have their own spacing in the bar. The fourth is the "0_0" that levelText
    // fills in, and its slot stays hidden.
    const float x[3] = {-140, 0, 100};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(d["missions"][k]["shown"], true);
        EXPECT_EQ(d["missions"][k]["pos"][0], x[k]);
    }
    EXPECT_EQ(d["missions"][3]["shown"], false);
    EXPECT_EQ(d["missions"][0]["count"], 300) << "the score mission shows its target";
    EXPECT_TRUE(lm().mission->line->object().activeSelf());
    auto* preview = game->rt().find<Panel_missionPreview>("missionPreveiwPanel");
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->stageTxt->text, "LEVEL 12");
    EXPECT_FLOAT_EQ(preview->m1->position.x, -130);
    EXPECT_FLOAT_EQ(preview->m2->position.x, 10);
    EXPECT_FLOAT_EQ(preview->m3->position.x, 120);
    // Colour missions start at 11 for colour 1, so mission 13 shows the block of colour 3.
    EXPECT_EQ(preview->missionImg_2->spriteName, "block_3");
    EXPECT_TRUE(log.contains("{\"remove\":\"21,22,23,24,25,\"}"));
}

TEST_F(StageGame, ATapOnThePreviewClosesItAndNoPieceIsTakenUnderIt) {
    assets.level(4, kWinLevel);
    start(4);
    game->wait(0.4);
    // The drag starts on the first piece, but its touch meets the open preview, which uses it up
    // by closing.
    game->play(game->dropLines(0, 2, 2));
    Json d = dump();
    EXPECT_FALSE(lm().isShowPreview);
    EXPECT_EQ(d["pieces"][0]["used"], false);
    EXPECT_EQ(num(d, 2, 2), 0);
}

TEST_F(StageGame, ContinueLaysTheStartBoardOutAgainKeepingScoreAndMissions) {
    // Code 31 is colour 3 under one chain. Clearing the row once takes that chain from 1 to 0 and
    // the line mission from 9 to 8, which makes the state before the loss differ from the file.
    assets.level(5, levelText("", {"2_9"}, {"31,10,10,10,10,10,10,0,"}));
    start(5);
    skipPreview();
    game->deal(7, 7, 7);
    drop(0, 7, 0);
    Json before = dump();
    ASSERT_EQ(before["missions"][0]["count"], 8);
    ASSERT_EQ(before["locks"][0][0], 0);
    // Set before the loss, because the loaded reward is needed for the ending that offers a
    // continue, state 2.
    AdMobManager::Instance()->isRewardLoaded = true;
    lose();
    game->wait(2.0);
    ASSERT_EQ(dump()["state"], 2);
    // Read after the loss, since the losing placement itself adds to the score.
    const int score = lm().score;
    game->rt().find("LevelManager")->call("continueGame");
    game->wait(0.4);
    Json d = dump();
    // The chain count comes from the level file again, not from the board as it stood, while the
    // mission count below keeps its progress.
    EXPECT_EQ(d["locks"][0][0], 1) << "the chain is back";
    EXPECT_EQ(d["shown"][0][0], 3);
    for (int x = 0; x < 7; ++x) EXPECT_EQ(num(d, x, 0), 1);
    EXPECT_EQ(num(d, 7, 0), 0);
    EXPECT_EQ(num(d, 0, 1), 0) << "the cells placed before the loss are gone";
    EXPECT_EQ(d["score"], score);
    EXPECT_EQ(d["missions"][0]["count"], 8);
    EXPECT_EQ(d["continueTime"], 1);
    EXPECT_EQ(d["gameEnd"], false);
}

TEST_F(StageGame, ContinuesTakenCarryToTheNextStageAndReplayResetsThem) {
    assets.level(7, kWinLevel);
    assets.level(8, levelText("", {"2_20"}, {}));
    start(7);
    skipPreview();
    // Set directly instead of losing three times. What matters is that the value survives the
    // change to stage 8.
    lm().continueTime = 3;  // three continues taken in this stage
    game->deal(7, 7, 7);
    drop(0, 7, 0, 1.5);
    game->play("at 0 tap nextBtn\n");
    skipPreview();
    // The reward is made available before each loss, so the number of continues taken is what
    // decides between states 2 and 3.
    AdMobManager::Instance()->isRewardLoaded = true;
    lose();
    game->wait(2.0);
    EXPECT_EQ(dump()["state"], 3) << "no continue left";
    game->play("at 0 tap replay\n");
    EXPECT_EQ(dump()["continueTime"], 0);
    skipPreview();
    AdMobManager::Instance()->isRewardLoaded = true;
    lose();
    game->wait(2.0);
    EXPECT_EQ(dump()["state"], 2) << "the replay brings the continues back";
}

struct ReplayCase {
    const char* name;
    int level;
    int savedAfter;  // "playTime" after the replay's new game
};

class StageReplay : public StageGame, public ::testing::WithParamInterface<ReplayCase> {};

TEST_P(StageReplay, InterstitialRuleLooksAtTheStageAndTheGamesPlayed) {
    const ReplayCase& c = GetParam();
    assets.level(c.level, kWinLevel);
    start(c.level, scenario::Start{}.save("playTime", 1));
    // Starting a game adds one to the saved count, so 1 has become 2 before the replay.
    ASSERT_EQ(Vars::playTime, 2);
    skipPreview();
    // The replay button belongs to the pause panel, hence the pause first and 0.2 s for the panel
    // to come up.
    game->play("at 0 tap pauseGame\nat 0.2 tap replay\n");
    Json d = dump();
    EXPECT_EQ(d["prefs"]["playTime"], c.savedAfter);
    EXPECT_EQ(d["isPause"], false);
    EXPECT_EQ(d["preview"], true);
}

// At stage 50 the replay just counts on from 2 to 3. At stage 51 it ends at 1, the value a count
// put back to 0 has after the new game adds its one.
INSTANTIATE_TEST_SUITE_P(Cases, StageReplay,
                         ::testing::Values(ReplayCase{"level50", 50, 3}, ReplayCase{"level51", 51, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageGame, AFaultyFileSetsNothingUpAndTheBackKeyStillWorks) {
    assets.level(6, levelText("", {"2_3"}, {"10,1x,"}));
    start(6);
    Json d = dump();
    EXPECT_EQ(d["preview"], false);
    EXPECT_EQ(num(d, 0, 0), 0);
    EXPECT_TRUE(log.contains("stage 6: level file abandoned at line 10: cell code \"1x\""));
    game->play("at 0 key back\n");
    game->wait(0.2);
    EXPECT_EQ(dump()["isPause"], true);
}

TEST_F(StageGame, AStageLeavingOneShapeIsRefused) {
    std::string all;
    // Takes out shapes 1 to 34 and leaves only 35, one short of the two different shapes a stage
    // needs.
    for (int n = 1; n <= 34; ++n) all += std::to_string(n) + ",";
    assets.level(9, levelText(all, {"2_3"}, {}));
    start(9);
    EXPECT_EQ(dump()["preview"], false);
    EXPECT_TRUE(log.contains("stage 9 not set up: \"remove\" leaves fewer than two different shapes"));
}

// A stage that cannot be set up shows no mission at all, whatever stopped it.
struct UnplayableCase {
    const char* name;
    std::string file;  // empty: no level file
    const char* logged;
};

class UnplayableStage : public StageGame, public ::testing::WithParamInterface<UnplayableCase> {};

TEST_P(UnplayableStage, ShowsNoMissionAndSaysWhy) {
    // Without a file the folder holds no stage 9, which gives the case of the missing level.
    if (!GetParam().file.empty()) assets.level(9, GetParam().file);
    start(9);
    const Json d = dump();
    EXPECT_EQ(d["preview"], false);
    for (const Json& m : d["missions"]) EXPECT_EQ(m["shown"], false) << m.dump();
    EXPECT_EQ(num(d, 0, 0), 0) << "nothing of the file is laid out";
    EXPECT_TRUE(log.contains(GetParam().logged));
}

// The three cases stop at different points: finding the file, reading its cells, and setting up a
// file that was read without fault.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnplayableStage,
    ::testing::Values(UnplayableCase{"NoFile", "", "stage 9: no level file map/9"},
                      UnplayableCase{"ColourEight", levelText("", {"2_3"}, {"10,80,"}),
                                     "stage 9: level file abandoned at line 10: cell code \"80\" has no colour"},
                      UnplayableCase{"OneShape", levelText("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,"
                                                           "22,23,24,25,26,27,28,29,30,31,32,33,34,",
                                                           {"2_3"}, {}),
                                     "stage 9 not set up: \"remove\" leaves fewer than two different shapes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageGame, AStartBoardWithNoRoomForTheFirstPiecesIsLost) {
    // A hole on every cell of the diagonal, none beside another, and no one-cell shape dealt.
    std::vector<std::string> rows;
    // Runs from the top row down because that is the order levelText expects; row y has its hole
    // at x = y.
    for (int y = 7; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < 8; ++x) row += x == y ? "0," : "20,";
        rows.push_back(row);
    }
    // Shape 7 is the single cell, the one piece that could have filled such a hole.
    assets.level(9, levelText("7,", {"2_3"}, rows));
    start(9);
    EXPECT_EQ(dump()["gameEnd"], true) << "lost at once, as a placement leaving no room is";
    game->wait(2.5);
    const Json d = dump();
    // Either losing state will do, as the test does not fix whether a reward is loaded.
    EXPECT_TRUE(d["state"] == 2 || d["state"] == 3) << d["state"];
    EXPECT_EQ(d["panel"]["shown"], true);
}

// Test mode: the stage comes from a level server on this machine.
TEST_F(StageGame, TestModeDownloadsTheStage) {
    // No level file is written for stage 3, so the board can only come from this server.
    test::LoopbackServer server(test::LoopbackServer::response("200 OK", kWinLevel));
    start(3, scenario::Start{}.testMode(server.base()));
    const auto wall = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits on the preview, which appears once the stage is set up. The wall clock bounds the
    // loop, and the short sleeps give the server time to answer.
    while (!lm().isShowPreview && std::chrono::steady_clock::now() < wall) {
        game->rt().frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Json d = dump();
    EXPECT_EQ(d["preview"], true);
    EXPECT_EQ(d["shown"][3][0], 1);
}

struct ServerCase {
    const char* name;
    std::optional<std::string> reply;  // nothing: never answers; "dead": nobody listens
    // Searched for in lines that start with "stage 3: ", so the reason must be logged for this
    // very stage.
    const char* logged;
    const char* orLogged = nullptr;  // what a busy machine may log instead
};

class StageServer : public StageGame, public ::testing::WithParamInterface<ServerCase> {};

TEST_P(StageServer, AFailedDownloadLeavesTheStageUnsetAndTheGameResponsive) {
    const ServerCase& c = GetParam();
    std::optional<test::LoopbackServer> server;
    std::string base;
    if (c.reply && *c.reply == "dead") {
        base = "http://127.0.0.1:" + std::to_string(test::LoopbackServer::deadPort()) + "/";
    } else {
        server.emplace(c.reply);
        base = server->base();
    }
    start(3, scenario::Start{}.testMode(base));
    // Past the download's 10 s limit, with a breath of wall time for the server now and then.
    for (int i = 0; i < 660; ++i) {
        game->rt().frame();
        if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(lm().isShowPreview);
    // The served stage has colour 1 in this cell, so 0 means that nothing was laid out.
    EXPECT_EQ(dump()["shown"][3][0], 0);
    bool named = false;
    for (const std::string& line : log.lines())
        named = named || (line.rfind("stage 3: ", 0) == 0 &&
                          (line.find(c.logged) != std::string::npos ||
                           (c.orLogged && line.find(c.orLogged) != std::string::npos)));
    EXPECT_TRUE(named) << c.logged;
    // The back key must pause at once, since no preview is up to take it first.
    game->play("at 0 key back\n");
    game->wait(0.2);
    EXPECT_EQ(dump()["isPause"], true);
}

// No case sets a size limit here, so the 70000 bytes have to exceed the one the loader starts
// with.
INSTANTIATE_TEST_SUITE_P(
    Cases, StageServer,
    ::testing::Values(
        ServerCase{"deadPort", "dead", "failed"},
        ServerCase{"neverAnswers", std::nullopt, "no answer",
                   // the transfer's own limit, in wall time
                   "Timeout"},
        ServerCase{"tooLarge", test::LoopbackServer::response("200 OK", std::string(70000, '1')),
                   "larger than"},
        ServerCase{"garbage", test::LoopbackServer::response("200 OK", "\x01\x02garbage\xff"), "abandoned"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
