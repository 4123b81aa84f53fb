// The classic game in progress survives the program: kept after every placement and whenever it is
// paused, left or closed, picked up paused, and discarded when the game ends or starts again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "game/classic/SavedGame.h"
#include "tests/support/Scenario.h"

namespace {

using scenario::Json;
namespace fs = std::filesystem;

// The bottom line full but for its first three cells: a three-cell bar laid there completes it.
constexpr const char* kBottomLine = "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00011111";
// A board full but for its diagonal: nothing larger than one cell fits.
constexpr const char* kDiagonal = "11111110 11111101 11111011 11110111 11101111 11011111 10111111 01111111";

// Looks only for the classic game's own file name, so a file that was moved aside under another
// name counts as not saved.
bool saved(const std::string& dir) {
    return fs::exists(fs::path(dir) / SavedGame::fileName("classic"));
}

// The data folder is declared outside the inner block, so it outlives the first game. That game is
// destroyed before the second one opens the same folder, and the saved file is all that passes
// between them.
TEST(Resume, AGameClosedCleanlyIsPickedUpExactlyAndPaused) {
    scenario::DataDir data;
    SavedGame before;
    {
        scenario::Game game(scenario::Start().in(data.path()));
        game.board(kBottomLine);
        // The numbers are piece types for slots 0, 1 and 2. Type 1 is the three-cell bar that
        // fills the gap in the bottom line, and type 7 is a single cell.
        game.deal(1, 7, 8);
        game.play(game.dropLines(0, 0, 0));
        game.wait(0.8);
        // Three points for the bar's cells and ten for the completed line. The wait lets the clear
        // finish first.
        EXPECT_EQ(game.cm().score, 13);
        before = game.cm().captureGame();
        game.play("at 0.1 quit\n");
    }
    scenario::Game again(scenario::Start().in(data.path()));
    again.wait(0.3);
    const Json d = again.dump();
    // The first game was running when captured and this one is paused, yet the two are equal:
    // being paused is not part of what is compared.
    EXPECT_EQ(again.cm().captureGame(), before) << "board, pieces, score, deals and tier as they were";
    EXPECT_EQ(d["isPause"], true);
    EXPECT_EQ(d["panel"]["pause"], true);
    EXPECT_EQ(d["resumable"], true);
    EXPECT_FALSE(scenario::played(d, "snd_gameSet")) << "no new game began";
    EXPECT_FALSE(again.piece(0).object().activeSelf()) << "the placed piece stays used";

    // Resumed, the game goes on from there.
    again.play("at 0 tap resumeGame\n");
    // Slot 1 still holds the single cell dealt before the restart, so placing it adds one point:
    // 13 + 1 = 14.
    again.play(again.dropLines(1, 5, 5));
    again.wait(0.8);
    EXPECT_EQ(again.cm().score, 14);
}

TEST(Resume, ADamagedOrForeignSavedGameIsSetAsideAndANewGameStarts) {
    SavedGame stage;
    stage.mode = "stage";
    stage.pieces = {{{1, false}, {2, false}, {3, false}}};
    stage.makeBlockTime = 1;
    stage.levelDigest = digestOf("x");
    // A good classic save. Cutting nine characters off its end below takes the closing brace with
    // them, so the text no longer parses.
    const std::string whole = [] {
        SavedGame g;
        g.pieces = {{{1, false}, {2, false}, {3, false}}};
        g.score = 50;
        g.makeBlockTime = 1;
        return g.toJson();
    }();
    // Two texts cut short, one of raw bytes, and a stage save lying under the classic name. The
    // raw bytes need their length of 9 given, because a string built from the literal alone would
    // end at its leading zero byte.
    for (const std::string& text :
         {std::string("{\"format\": 1, \"nums\": [[0,"), whole.substr(0, whole.size() - 9),
          std::string("\x00\x01garbage", 9), stage.toJson()}) {
        SCOPED_TRACE(text);
        scenario::DataDir data;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the game looks for the file. Binary mode keeps the bytes as given on every
        // platform.
        std::ofstream(fs::path(data.path()) / SavedGame::fileName("classic"), std::ios::binary) << text;
        // Must exist before the game is made, since the saved file is dealt with while the game
        // starts.
        eng::LogCapture logs;
        scenario::Game game(scenario::Start().in(data.path()));
        game.wait(0.3);
        const Json d = game.dump();
        EXPECT_TRUE(logs.contains("the saved classic game: ")) << "a log line says so";
        EXPECT_TRUE(logs.contains("moved aside to ")) << "and where it went";
        EXPECT_EQ(d["score"], 0);
        EXPECT_EQ(d["isPause"], false) << "a new game, playing";
        EXPECT_EQ(d["resumable"], false);
        EXPECT_FALSE(saved(data.path()));
        // Counts the names that begin with the prefix, as rfind from position 0 can match only
        // there. What follows the prefix is left open.
        int aside = 0;
        for (const auto& entry : fs::directory_iterator(data.path()))
            aside += entry.path().filename().string().rfind("classic_game.json.damaged-", 0) == 0 ? 1 : 0;
        EXPECT_EQ(aside, 1) << "moved aside, not deleted";
    }
}

TEST(Resume, ReplayAndTheEndOfAGameDiscardTheSavedGame) {
    scenario::Game game;
    game.deal(7, 7, 7);
    game.play(game.dropLines(0, 3, 3));
    game.wait(0.8);
    ASSERT_TRUE(saved(game.dataDir())) << "kept once the placement settles";
    // The result of the dump is not used, but reaching it runs the game on to 0.6, after the
    // replay tap at 0.3 and before the file is looked for.
    game.play("at 0 tap pauseGame\nat 0.3 tap replay\nat 0.6 dump\n");
    EXPECT_FALSE(saved(game.dataDir())) << "replay starts afresh";
    EXPECT_EQ(game.dump()["resumable"], false);

    // A lost game whose continue is declined is over, and so is its saved copy.
    game.board(kDiagonal);
    // The single cell fills the hole at (0, 0). The loss then depends on neither piece of type 8
    // fitting what is left, so changing these types or the board can stop the continue offer from
    // opening.
    game.deal(7, 8, 8);
    game.play(game.dropLines(0, 0, 0));
    game.wait(0.8);
    ASSERT_TRUE(saved(game.dataDir())) << "the settled board before the loss is kept";
    game.wait(5);
    ASSERT_EQ(game.cm().isContinueOpen, true);
    EXPECT_TRUE(saved(game.dataDir())) << "the offer is not the end yet";
    game.play("at 0 tap closeContinue\n");
    EXPECT_FALSE(saved(game.dataDir()));
}

TEST(Resume, ASaveDuringAClearHoldsTheBoardAsItWillBeWhenTheClearEnds) {
    scenario::Game game;
    game.board(kBottomLine);
    game.deal(1, 7, 7);
    game.start(game.dropLines(0, 0, 0));
    // Stops partway through the clear, which runs from x = 0 towards x = 7. The two asserts below
    // check that this moment was hit, so a change in the clear's timing fails there and not in the
    // comparisons.
    game.runTo(0.36);
    ASSERT_EQ(game.cm().grid.nums[0][0], 0) << "the ripple has begun";
    ASSERT_NE(game.cm().grid.nums[7][0], 0) << "and not ended";
    // The live board still has filled cells in the bottom line here, but the capture must already
    // show them empty and the score at 13.
    const SavedGame during = game.cm().captureGame();
    game.play("at 0 background\n");  // pauses and saves, in the middle of the clear
    game.wait(1.0);
    const SavedGame after = game.cm().captureGame();
    EXPECT_EQ(during, after);
    EXPECT_EQ(after.score, 13);
    // Cells are indexed [x][y] with y = 0 at the bottom, so this walks along the cleared line.
    for (int x = 0; x < G::rows; ++x) EXPECT_EQ(after.nums[size_t(x)][0], 0);
    auto file = SavedGame::read(game.dataDir(), "classic");
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, during) << "what was written is the settled game";
}

TEST(Resume, ASaveWhileTheLastPieceOfASetLandsDealsTheNextSetOnRestart) {
    scenario::DataDir data;
    SavedGame during;
    {
        scenario::Game game(scenario::Start().in(data.path()));
        game.deal(7, 7, 7);
        game.play(game.dropLines(0, 1, 1));
        game.wait(0.6);
        game.play(game.dropLines(1, 3, 3));
        game.wait(0.6);
        // The first two pieces are played out and settle. The third is only started, so that time
        // can be stopped while it is still gliding.
        game.start(game.dropLines(2, 5, 5));
        game.runTo(0.15);  // the piece glides onto the board; the next set is not dealt yet
        // The set is used up and its successor not dealt, so the capture has three used pieces.
        // The score of 3, one for each single cell, already counts the piece in flight.
        during = game.cm().captureGame();
        EXPECT_EQ(during.parkBlockCount, 3);
        for (const auto& p : during.pieces) EXPECT_TRUE(p.used);
        EXPECT_EQ(during.score, 3);
        game.play("at 0 quit\n");
    }
    scenario::Game again(scenario::Start().in(data.path()));
    again.wait(0.5);
    const SavedGame now = again.cm().captureGame();
    EXPECT_EQ(now.nums, during.nums);
    EXPECT_EQ(now.score, 3);
    // A save with all three pieces used must lead to a deal on loading, or the player would come
    // back with nothing to place. The board and score stay as saved, and only the deal count moves
    // on by one.
    EXPECT_EQ(now.makeBlockTime, during.makeBlockTime + 1) << "the set that was due is dealt";
    for (const auto& p : now.pieces) EXPECT_FALSE(p.used);
}

TEST(Resume, AGameLeftForTheMenuWaitsAndComesBackWhenTheModeOpensAgain) {
    scenario::Game game;
    game.deal(7, 7, 7);
    game.play(game.dropLines(0, 4, 4));
    game.wait(0.8);
    const SavedGame before = game.cm().captureGame();
    // One program run throughout, unlike the restarts above. The list has an entry for each dump
    // in order: the menu at 0.6, then the reopened game at 1.2.
    auto d = game.play(
        "at 0 tap pauseGame\nat 0.3 tap goHome\nat 0.6 dump\nat 0.7 tap classicMode\nat 1.2 dump\n");
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]["screen"], "MAIN");
    EXPECT_EQ(d[0]["resumable"], true);
    EXPECT_EQ(d[1]["screen"], "CLASSIC");
    EXPECT_EQ(d[1]["isPause"], true);
    EXPECT_EQ(game.cm().captureGame(), before);
}

TEST(Resume, AGameSavedWithNoPieceThatFitsMeetsTheLossAgain) {
    scenario::DataDir data;
    SavedGame g;
    // Leaves one hole in each row and column, along x + y = 7, so no line is complete and only
    // single cells fit. The one single-cell piece is marked used below.
    for (int x = 0; x < G::rows; ++x)
        for (int y = 0; y < G::cols; ++y) g.nums[size_t(x)][size_t(y)] = x + y == 7 ? 0 : 2;
    g.pieces = {{{7, true}, {8, false}, {8, false}}};
    // Has to match the number of used pieces, here one, or the file would be refused as
    // disagreeing with itself.
    g.parkBlockCount = 1;
    g.makeBlockTime = 3;
    g.score = 40;
    ASSERT_TRUE(g.write(data.path()));
    scenario::Game game(scenario::Start().in(data.path()));
    game.wait(0.3);
    EXPECT_TRUE(game.cm().gameEnd);
    // An ordinary saved game comes back paused, but a lost one must not wait behind the pause
    // panel.
    EXPECT_FALSE(game.cm().isPause);
    EXPECT_EQ(game.cm().score, 40);
}

// A program or a page killed while a piece lands, at any frame: what is on disk has the move the
// moment it is made, and the best score saved is never above the saved game's.
TEST(Resume, AMoveIsKeptTheMomentItIsMadeAndTheSavedBestNeverRunsAheadOfTheGame) {
    scenario::Game game;
    game.board(kBottomLine);
    game.deal(1, 7, 8);
    game.start(game.dropLines(0, 0, 0));
    bool placed = false;
    for (int frame = 0; frame < 60; ++frame) {
        game.rt().frame();
        // The best score and the saved game are both looked up again after every frame, so each
        // frame stands for a moment at which the program could be killed.
        const int best = eng::Prefs(game.dataDir()).get("classicBestScore");
        const std::optional<SavedGame> kept = SavedGame::peek(game.dataDir(), "classic");
        // The first frame with the bar on the live board. The flag makes this run once, while the
        // file must already show the bar's cells cleared.
        if (!placed && game.cm().grid.nums[0][0] != 0) {
            placed = true;
            ASSERT_TRUE(kept) << "frame " << frame;
            EXPECT_EQ(kept->score, 13) << "the move as it will settle, its line cleared";
            EXPECT_EQ(kept->nums[1][0], 0);
        }
        // With no saved game yet, the best score must still be 0.
        EXPECT_LE(best, kept ? kept->score : 0) << "frame " << frame;
    }
    game.finish();
    EXPECT_TRUE(placed);
    // The loop would also pass if the best score were never written, so this checks that it does
    // reach 13 in the end.
    EXPECT_EQ(eng::Prefs(game.dataDir()).get("classicBestScore"), 13);
}

}  // namespace
