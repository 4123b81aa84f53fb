// The stage game in progress survives the program: its level, its board with colours and chains, its
// pieces, score and mission counts come back, paused, when the same stage opens again; replay, a win,
// another stage and a changed level file end it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "game/classic/SavedGame.h"
#include "game/menu/StageBtn.h"
#include "game/stage/LevelManager.h"
#include "game/stage/MissionManager.h"
#include "tests/game/stage/StageAssets.h"
#include "tests/support/Scenario.h"

namespace {

using scenario::Json;
using scenario::num;
using stagetest::levelText;
namespace fs = std::filesystem;

// Score, colour 3 and lines; the bottom row holds a colour-3 cell with two chains and two plain ones
// of colour 3, and a single cell at x = 7 completes it.
const std::string kChains = levelText("", {"1_400", "13_4", "2_6"}, {"32,30,30,10,10,10,10,0,"});
// One cell of colour 1 to clear: the first completed bottom row wins.
const std::string kWin = levelText("", {"11_1"}, {"20,20,20,10,20,20,20,0,"});

class StageResume : public ::testing::Test {
protected:
    stagetest::StageAssets assets;
    scenario::DataDir data;
    std::unique_ptr<scenario::Game> game;
    eng::LogCapture log;

    void open(int level) {
        game.reset();
        game = std::make_unique<scenario::Game>(
            scenario::Start().stage(level).assetsAt(assets.dir()).in(data.path()));
    }
    LevelManager& lm() { return *game->rt().find<LevelManager>("LevelManager"); }
    bool saved() const { return fs::exists(fs::path(data.path()) / SavedGame::fileName("stage")); }
    void skipPreview() {
        game->play("at 0 key back\n");
        game->wait(0.4);
    }
    void drop(int slot, int x, int y) {
        game->play(game->dropLines(slot, x, y));
        game->wait(0.8);
    }
    // Stage 5 with its chains, one piece placed, and the game closed: a stage game is left saved.
    void leaveStage5InProgress() {
        assets.level(5, kChains);
        open(5);
        skipPreview();
        game->deal(7, 7, 7);
        drop(0, 4, 4);
        game->play("at 0 quit\n");
        ASSERT_TRUE(saved());
    }
    std::vector<int> counts() {
        std::vector<int> out;
        for (const auto& m : lm().mission->missions()) out.push_back(m.count);
        return out;
    }
};

TEST_F(StageResume, AStageWithChainsAndMissionsIsPickedUpExactlyAndPaused) {
    assets.level(5, kChains);
    open(5);
    skipPreview();
    game->deal(7, 7, 1);
    drop(0, 7, 0);  // the row clears: a chain breaks, two cells of colour 3 count
    SavedGame before = lm().captureGame();
    ASSERT_EQ(counts(), (std::vector<int>{400, 2, 5, 0}));
    ASSERT_EQ(lm().score, 11);
    EXPECT_EQ(before.locks[0][0], 1);
    EXPECT_EQ(before.colours[0][0], 3);
    EXPECT_EQ(before.nums[0][0], 1) << "a start cell holds 1";
    game->play("at 0.1 quit\n");

    open(5);
    game->wait(0.3);
    Json d = game->dump();
    EXPECT_EQ(lm().captureGame(), before)
        << "board, colours, chains, pieces, score and missions as they were";
    EXPECT_EQ(d["isPause"], true);
    EXPECT_EQ(d["panel"]["pause"], true);
    EXPECT_EQ(d["preview"], false) << "no preview: the stage is under way";
    EXPECT_EQ(d["resumable"], true);
    EXPECT_FALSE(scenario::played(d, "snd_gameSet")) << "no new game began";
    EXPECT_EQ(d["shown"][0][0], 3);
    EXPECT_EQ(d["locks"][0][0], 1);
    EXPECT_EQ(d["missions"][1]["count"], 2);
    EXPECT_EQ(lm().mission->missionCountTxt_2->text, "2");
    EXPECT_EQ(lm().mission->missionCountTxt_1->text, "400") << "the score mission shows its target";

    // Resumed, the stage goes on from there: the chain breaks once more, then the cell empties and
    // counts for colour 3.
    game->play("at 0 tap resumeGame\n");
    auto fillRow = [&] {
        game->deal(11, 7, 7);  // five cells, then one and one more
        drop(0, 1, 0);
        drop(1, 6, 0);
        drop(2, 7, 0);
    };
    fillRow();
    EXPECT_EQ(game->dump()["locks"][0][0], 0);
    EXPECT_EQ(num(game->dump(), 0, 0), 1);
    EXPECT_EQ(counts(), (std::vector<int>{400, 2, 4, 0}));
    fillRow();
    EXPECT_EQ(num(game->dump(), 0, 0), 0);
    EXPECT_EQ(counts(), (std::vector<int>{400, 1, 3, 0}));
}

TEST_F(StageResume, ReplayAWinAndAnotherStageEndTheSavedGame) {
    assets.level(5, kChains);
    assets.level(6, kWin);
    open(5);
    skipPreview();
    game->deal(7, 7, 7);
    drop(0, 4, 4);
    ASSERT_TRUE(saved()) << "kept once the placement settles";
    game->play("at 0 tap pauseGame\nat 0.3 tap replay\nat 0.6 dump\n");
    EXPECT_FALSE(saved()) << "replay starts afresh";
    EXPECT_EQ(game->dump()["resumable"], false);
    EXPECT_EQ(lm().score, 0);

    // Another stage opened begins its own game: the waiting one goes, with a log line.
    skipPreview();
    game->deal(7, 7, 7);
    drop(0, 4, 4);
    ASSERT_TRUE(saved());
    open(6);
    game->wait(0.3);
    EXPECT_TRUE(log.contains("the saved stage game is of stage 5; stage 6 begins a new game"));
    EXPECT_EQ(game->dump()["preview"], true);
    EXPECT_FALSE(saved());

    // A win leaves nothing to pick up.
    skipPreview();
    game->deal(7, 7, 7);
    drop(0, 4, 4);
    ASSERT_TRUE(saved());
    drop(1, 7, 0);
    ASSERT_EQ(lm().state, 1);
    EXPECT_FALSE(saved());
    game->play("at 0 tap goHome\nat 0.5 dump\n");
    EXPECT_FALSE(saved()) << "leaving a won stage keeps nothing";
}

TEST_F(StageResume, AChangedLevelFileSetsTheSavedGameAsideWithALogLine) {
    leaveStage5InProgress();

    assets.level(5, levelText("", {"1_400", "13_4", "2_6"}, {"32,30,30,10,10,10,20,0,"}));
    open(5);
    game->wait(0.3);
    EXPECT_TRUE(log.contains("the saved stage game is set aside: the level file of stage 5 has changed"));
    EXPECT_TRUE(log.contains("moved aside to "));
    const Json d = game->dump();
    EXPECT_EQ(d["preview"], true) << "a new game of the stage as its file now stands";
    EXPECT_EQ(d["shown"][6][0], 2);
    EXPECT_EQ(d["score"], 0);
    EXPECT_FALSE(saved());
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(data.path()))
        aside += entry.path().filename().string().rfind("stage_game.json.damaged-", 0) == 0 ? 1 : 0;
    EXPECT_GE(aside, 1) << "moved aside, not deleted";
}

TEST_F(StageResume, ASaveAtAnyMomentOfAPlacementHoldsTheGameAsItSettles) {
    assets.level(5, kChains);
    open(5);
    skipPreview();
    game->deal(7, 7, 7);
    const SavedGame before = lm().captureGame();
    std::vector<SavedGame> during;
    game->start(game->dropLines(0, 7, 0));
    for (int frame = 0; frame < 50; ++frame) {
        game->rt().frame();
        during.push_back(lm().captureGame());
    }
    game->finish();
    game->wait(0.3);
    const SavedGame after = lm().captureGame();
    ASSERT_EQ(after.missions, (std::vector<int>{400, 2, 5, 0}));
    int ahead = 0;
    for (size_t i = 0; i < during.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_TRUE(during[i] == before || during[i] == after) << "never a game half done";
        ahead += during[i] == after ? 1 : 0;
    }
    EXPECT_GT(ahead, 20) << "the sequence ran through the frames looked at";
    auto file = SavedGame::read(data.path(), "stage");
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, after);
}

TEST_F(StageResume, AStageThatNeverBeganKeepsNothing) {
    open(7);  // no level file: nothing is set up
    game->play("at 0.2 key back\nat 0.5 tap pauseGame\nat 0.8 background\nat 1 quit\n");
    EXPECT_FALSE(saved());
    EXPECT_FALSE(SavedGame::waiting(data.path(), "stage"));
}

TEST_F(StageResume, AGameSavedWhileItsWinningPlacementLandedIsWonOnRestart) {
    assets.level(6, kWin);
    open(6);
    skipPreview();
    game->deal(7, 7, 7);
    game->start(game->dropLines(0, 7, 0));
    game->runTo(0.15);  // the piece glides; no line is found yet
    ASSERT_EQ(lm().state, 0);
    const SavedGame won = lm().captureGame();
    EXPECT_EQ(won.missions[0], 0) << "the colour-1 cell the clear will empty is counted";
    game.reset();
    ASSERT_TRUE(won.write(data.path()));

    open(6);
    game->wait(1.3);
    const Json d = game->dump();
    EXPECT_EQ(d["state"], 1);
    EXPECT_EQ(d["panel"]["clear"], true);
    EXPECT_EQ(d["prefs"]["clearLevel"], 6);
    EXPECT_FALSE(saved());
}

// What the menu offers as waiting is what opening the stage picks up: a game of a stage the select
// offers, saved with the level file the stage has now, from a copy the game can read.
enum class Change { none, levelFile, level0, level301, unreadable };
struct OfferCase {
    const char* name;
    Change change;  // done to a good saved game of stage 5
    bool offered;
};

class StageOffer : public StageResume, public ::testing::WithParamInterface<OfferCase> {
protected:
    fs::path file() const { return fs::path(data.path()) / SavedGame::fileName("stage"); }
    void setLevel(int level) {
        std::string why;
        std::optional<SavedGame> g = SavedGame::fromJson(*eng::readFile(file().string()), why);
        ASSERT_TRUE(g) << why;
        g->level = level;
        ASSERT_TRUE(g->write(data.path()));
    }
};

TEST_P(StageOffer, TheMenuOffersWhatOpeningTheStagePicksUp) {
    leaveStage5InProgress();
    switch (GetParam().change) {
        case Change::none:
            break;
        case Change::levelFile:
            assets.level(5, levelText("", {"1_400", "13_4", "2_6"}, {"32,30,30,10,10,10,20,0,"}));
            break;
        case Change::level0:
            setLevel(0);
            break;
        case Change::level301:
            setLevel(301);
            break;
        case Change::unreadable:
            // A link to itself: opening it fails, as a refused permission would, for any user.
            fs::rename(file(), file().string() + ".bak");
            fs::create_symlink(file().filename(), file());
            break;
    }

    game.reset();
    game = std::make_unique<scenario::Game>(scenario::Start().on("MAIN").assetsAt(assets.dir()).in(data.path()));
    game->wait(0.2);
    const Json menu = game->dump();
    EXPECT_EQ(menu["resumable"], GetParam().offered);
    EXPECT_EQ(game->rt().find<StageBtn>("STAGE 5")->waiting(), GetParam().offered) << "the stage's mark";

    open(5);
    game->wait(0.3);
    const Json d = game->dump();
    EXPECT_EQ(d["isPause"] == true && d["preview"] == false, GetParam().offered)
        << "picked up, paused, exactly when it was offered";
}

INSTANTIATE_TEST_SUITE_P(Cases, StageOffer,
                         ::testing::Values(OfferCase{"AsSaved", Change::none, true},
                                           OfferCase{"LevelFileChanged", Change::levelFile, false},
                                           OfferCase{"LevelBelowTheFirst", Change::level0, false},
                                           OfferCase{"LevelPastTheLast", Change::level301, false},
                                           OfferCase{"UnreadableFileBesideAGoodBackup", Change::unreadable,
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
