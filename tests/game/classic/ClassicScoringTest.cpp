#include <gtest/gtest.h>

#include "tests/support/Scenario.h"

namespace {

using scenario::Json;
using scenario::num;
using scenario::played;

// A board for the "board" script line, written with '.' for an empty cell.
std::string lines(std::string rows) {
    for (char& c : rows)
        if (c == '.') c = '0';
    return rows;
}

class ClassicScoring : public ::testing::Test {
protected:
    scenario::Game game;

    // Drops the piece of `slot` on (x, y) and returns the time of the release frame.
    double drop(int slot, int x, int y) {
        game.play(game.dropLines(slot, x, y));
        return game.now();
    }
};

TEST_F(ClassicScoring, DropCompletingNothingScoresItsCellsWhenTheSequenceEnds) {
    game.deal(25, 8, 21);
    const double t = drop(1, 2, 2);
    Json atDrop = game.dump();
    EXPECT_EQ(num(atDrop, 2, 2), 5) << "the cells are written at the drop";
    EXPECT_EQ(num(atDrop, 4, 4), 5);
    EXPECT_TRUE(played(atDrop, "snd_drop"));
    game.wait(0.19 - (game.now() - t));
    EXPECT_EQ(game.dump()["score"], 9) << "the piece's points come when it lands, 0.1 s after the drop";
    EXPECT_EQ(game.dump()["pieces"][1]["used"], true);
    game.wait(0.05);
    Json after = game.dump();
    EXPECT_EQ(after["score"], 9);
    EXPECT_FALSE(played(after, "snd_correct"));
    EXPECT_EQ(game.cm().corrcetLineCount, 0);
}

struct LineCase {
    const char* name;
    int shape;
    int x, y;
    const char* board;
    int lineScore;
    const char* combo;  // null: no multi-line effect
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class ClassicLines : public ClassicScoring, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ClassicLines, AddsLinePointsAndBonusAndShowsTheCombo) {
    const LineCase& c = GetParam();
    game.board(lines(c.board));
    game.deal(c.shape, 7, 7);
    drop(0, c.x, c.y);
    game.wait(0.6);
    Json d = game.dump();
    const int cells = int(Rules::placedCells(BLOCKDATA::get(c.shape), 0, 0).size());
    EXPECT_EQ(d["score"], cells + c.lineScore);
    EXPECT_TRUE(played(d, "snd_correct"));
    auto* combo = game.cm().comboEffect->get<eng::Sprite>();
    if (c.combo) {
        EXPECT_EQ(combo->spriteName, c.combo);
    } else {
        EXPECT_EQ(combo->spriteName, "") << "no effect was shown";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ClassicLines,
    ::testing::Values(
        // A one-cell piece fills the last gap of the bottom line.
        LineCase{"one", 7, 7, 0, "........ ........ ........ ........ ........ ........ ........ 1111111.",
                 10, nullptr},
        // A two-cell bar closes the bottom two lines.
        LineCase{"two", 20, 7, 0, "........ ........ ........ ........ ........ ........ 2222222. 1111111.",
                 30, "combo_2"},
        // The 3 x 3 square closes three lines each way.
        LineCase{"six", 8, 5, 0, "11111111 11111111 11111111 11111111 11111111 11111... 11111... 11111...",
                 300, "combo_6"}),
    [](const auto& info) { return std::string(info.param.name); });

// Stopping the controller's sequences (as a new game does) in the middle of a placement: the cell that
// had already vanished stays gone, and nothing of the placement runs afterwards.
TEST_F(ClassicScoring, StoppingTheControllerMidPlacementRunsNothingOfItAfterwards) {
    Values v{};
    for (int y = 0; y < G::cols; ++y) v[2][y] = y == 3 ? 0 : 4;
    game.cm().setBoard(v);
    game.deal(7, 7, 7);
    game.start(game.dropLines(0, 2, 3));
    // Released at 0.1 s: group 0 vanishes at 0.3 s, group 1 would at 0.33 s.
    game.runTo(0.315);
    ASSERT_EQ(game.cm().grid.nums[2][3], 0);
    ASSERT_EQ(game.cm().score, 1) << "the piece has landed";
    game.cm().stopAll();
    game.finish();
    game.wait(1.0);
    Json d = game.dump();
    EXPECT_EQ(d["score"], 1) << "no line points";
    for (int y = 0; y < G::cols; ++y) {
        if (y == 3) continue;
        EXPECT_EQ(num(d, 2, y), 4) << "the rest of the line stays, y " << y;
    }
    EXPECT_TRUE(played(d, "snd_correct")) << "played before the stop";
    EXPECT_EQ(game.cm().corrcetLineCount, 1);
    EXPECT_FALSE(d["gameEnd"]);
    // The next placement is judged on its own: its final step runs the lose check.
    game.board(lines("11111110 11111111 11111111 11111111 11111111 11111111 11111111 11111111"));
    game.deal(7, 35, 35);
    drop(0, 7, 7);
    game.wait(1.5);
    EXPECT_TRUE(game.dump()["gameEnd"]) << "the stopped sequence left no placement counted in flight";
}

TEST_F(ClassicScoring, LineRipplesOutwardFromTheCellThatCompletedIt) {
    // The first-index line x = 2 (a column on screen) lacks only (2, 3).
    Values v{};
    for (int y = 0; y < G::cols; ++y) v[2][y] = y == 3 ? 0 : 4;
    game.cm().setBoard(v);
    game.deal(7, 7, 7);
    const double t = drop(0, 2, 3);
    std::map<int, double> vanished;  // y -> seconds after the drop
    double scored = -1;
    while (game.now() - t < 0.5) {
        game.rt().frame();
        const double since = game.now() - t;
        for (int y = 0; y < G::cols; ++y)
            if (!vanished.count(y) && game.cm().grid.nums[2][y] == 0) vanished[y] = since;
        if (scored < 0 && game.cm().score == 11) scored = since;
    }
    constexpr double frame = 1.0 / 60 + 1e-6;
    const int groups[5][2] = {{3, 3}, {2, 4}, {1, 5}, {0, 6}, {7, 7}};
    for (int g = 0; g < 5; ++g) {
        const double due = 0.2 + 0.03 * g;
        for (int y : groups[g]) {
            EXPECT_GE(vanished[y], due - 1e-6) << "group " << g << " cell y " << y;
            EXPECT_LT(vanished[y], due + frame) << "group " << g << " cell y " << y;
        }
    }
    EXPECT_GE(scored, 0.35 - 1e-6);
    EXPECT_LT(scored, 0.35 + frame);
}

TEST_F(ClassicScoring, ThirdPieceOfASetIsReplacedBeforeItsLinesVanish) {
    game.board(lines("........ ........ ........ ........ ........ ........ ........ 1111111."));
    game.deal(25, 25, 7);
    drop(0, 0, 3);
    game.wait(0.5);
    drop(1, 3, 3);
    game.wait(0.5);
    const double t = drop(2, 7, 0);
    game.wait(0.2 - (game.now() - t) + 0.001);
    Json d = game.dump();
    EXPECT_EQ(num(d, 0, 0), 1) << "the far end of the line goes last";
    EXPECT_EQ(num(d, 7, 0), 0) << "the placed cell vanishes first";
    EXPECT_EQ(num(d, 6, 0), 1);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(d["pieces"][slot]["used"], false) << "a new set is dealt with the first group";
        EXPECT_EQ(d["pieces"][slot]["active"], true);
    }
    EXPECT_EQ(game.cm().makeBlockTime, 3) << "the first deal of the game, the scripted one, and this one";
}

// Two placements overlap: the second drop, and a piece held over the board, come while the first
// placement's lines are still rippling away. Each placement keeps its own line count and centre.
TEST_F(ClassicScoring, OverlappingPlacementsKeepTheirOwnLineCounts) {
    // Bottom line missing (7, 0) only; the second row of the screen from the top missing (0, 6) and (1, 6).
    game.board(lines("........ 222222.. ........ ........ ........ ........ ........ 1111111."));
    game.deal(7, 19, 7);
    const double t = drop(0, 7, 0);  // one line: +10 +1
    // The first sequence finds its line at 0.2 s and ripples until 0.41 s. From 0.1 s the hand is free:
    // hold the two-cell bar over the gap in the upper line (a projection of one line), then drop it there.
    game.wait(0.22 - (game.now() - t));
    auto [px, py] = game.pressFor(1);
    auto [mx, my] = game.pointerFor(1, 6, 6);
    char script[256];
    std::snprintf(script, sizeof script, "at 0 press %f %f\nat 0.02 move %f %f\nat 0.06 release %f %f\n", px,
                  py, mx, my, mx, my);
    game.play(script);
    game.wait(0.8);
    Json d = game.dump();
    EXPECT_EQ(d["score"], (1 + 10) + (2 + 10)) << "each placement scores its own one line";
    EXPECT_EQ(game.cm().comboEffect->get<eng::Sprite>()->spriteName, "") << "no placement cleared two lines";
    for (int x = 0; x < G::rows; ++x) {
        EXPECT_EQ(num(d, x, 0), 0);
        EXPECT_EQ(num(d, x, 6), 0);
    }
}

// A drop during another placement's ripple completes a line that crosses the rippling one. The player
// saw it marked complete while holding the piece, so it clears, though the ripple empties the crossing
// cell before this placement's own clearing begins.
TEST_F(ClassicScoring, LineCompletedDuringAnotherRippleStillClears) {
    // The bottom line lacks (0, 0); the rightmost column lacks (7, 5).
    game.board(lines(".......1 .......1 ........ .......1 .......1 .......1 .......1 .1111111"));
    game.deal(7, 7, 7);
    const double t = drop(0, 0, 0);
    // The bottom line ripples from (0, 0) to (7, 0) between 0.2 s and 0.41 s.
    game.wait(0.2 - (game.now() - t));
    auto [px, py] = game.pressFor(1);
    auto [mx, my] = game.pointerFor(1, 7, 5);
    char script[256];
    std::snprintf(script, sizeof script, "at 0 press %f %f\nat 0.02 move %f %f\nat 0.05 release %f %f\n", px,
                  py, mx, my, mx, my);
    game.play(script);
    game.wait(1.0);
    Json d = game.dump();
    for (int y = 0; y < G::cols; ++y) EXPECT_EQ(num(d, 7, y), 0) << "y " << y;
    EXPECT_EQ(d["score"], (1 + 10) + (1 + 10));
}

}  // namespace

namespace {

TEST(ClassicBest, NewBestIsSavedAtOnceAndItsAchievementReportedOnce) {
    scenario::Game game(scenario::Start().save("classicBestScore", 480).save("autoLogin", 1));
    game.wait(1.5);  // signed in by now
    ASSERT_EQ(game.dump()["service"]["signedIn"], true);
    EXPECT_EQ(game.cm().bestTxt->text, "480");
    EXPECT_FALSE(game.cm().bestImg->object().activeSelf());
    game.play("at 0 board 00000000 00000000 00000000 00000000 00000000 00000000 00000000 01111111\n");
    game.deal(7, 7, 7);
    game.cm().score = 500;
    game.play(game.dropLines(0, 0, 0));
    game.wait(0.12);
    Json landed = game.dump();
    EXPECT_EQ(landed["score"], 501);
    EXPECT_EQ(landed["prefs"]["classicBestScore"], 501) << "saved the moment the piece lands";
    game.wait(0.5);
    Json d = game.dump();
    EXPECT_EQ(d["score"], 511);
    EXPECT_EQ(d["best"], 511);
    EXPECT_EQ(d["prefs"]["classicBestScore"], 511);
    EXPECT_EQ(game.cm().bestTxt->text, "511");
    EXPECT_TRUE(game.cm().bestImg->object().activeSelf());
    game.play(game.dropLines(1, 4, 4));
    game.wait(0.5);
    EXPECT_EQ(game.dump()["service"]["achievements"], Json::parse(R"(["achievement_score_500"])"));
}

}  // namespace
