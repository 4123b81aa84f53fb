#include <gtest/gtest.h>

#include <optional>

#include "tests/support/Scenario.h"

namespace {

using scenario::Json;

struct Move {
    int slot, x, y;
};

// A tiny player: the first piece that fits anywhere, at its first fitting anchor in board order.
std::optional<Move> chooseMove(scenario::Game& game) {
    const Values& board = game.cm().grid.nums;
    for (int slot = 0; slot < 3; ++slot) {
        const BLOCK& p = game.piece(slot);
        if (p.used || !p.object().activeSelf()) continue;
        for (int x = 0; x < G::rows; ++x)
            for (int y = 0; y < G::cols; ++y)
                if (Rules::fitsAt(board, p.getNum(), x, y)) return Move{slot, x, y};
    }
    return std::nullopt;
}

// The board and score a placement should leave, worked out from the rules alone.
void expectPlacement(Values& model, int& score, const BLOCK& piece, const Move& m) {
    const std::vector<Index> P = Rules::placedCells(piece.getNum(), m.x, m.y);
    for (const Index& c : P) model[c.row][c.col] = piece.imgNum;
    int lines = 0;
    for (const auto& group : Rules::getArr(model, P, lines))
        for (const Index& c : group) model[c.row][c.col] = 0;
    score += piece.score + Rules::lineScore(lines);
}

// One whole game played through the pointer, from the first deal to the final result: after every
// move the dump agrees with the rules about the board and the score, and at the end the panel shows
// the result the rules lead to.
TEST(ClassicAutoPlay, WholeGameFromFirstDealToGameOver) {
    scenario::Game game(scenario::Start().seeded(11));
    game.wait(0.4);  // the first set slides in
    Values model{};
    int score = 0;
    int moves = 0;
    for (; moves < 200; ++moves) {
        std::optional<Move> m = chooseMove(game);
        if (!m) break;
        const BLOCK& piece = game.piece(m->slot);
        const int cells = piece.score;
        expectPlacement(model, score, piece, *m);
        game.play(game.dropLines(m->slot, m->x, m->y));
        game.wait(0.6);
        Json d = game.dump();
        ASSERT_EQ(d["score"], score) << "move " << moves << " with " << cells << " cells";
        for (int x = 0; x < G::rows; ++x)
            for (int y = 0; y < G::cols; ++y)
                ASSERT_EQ(scenario::num(d, x, y), model[x][y]) << "move " << moves << " at " << x << "," << y;
        ASSERT_EQ(d["best"], score) << "a first game's best is its score";
        if (d["gameEnd"] == true) break;
    }
    ASSERT_LT(moves, 200) << "the game ends";
    EXPECT_FALSE(chooseMove(game)) << "it ends exactly when nothing fits";
    game.wait(0.3 + 0.02 * 64 + 0.7);
    Json end = game.dump();
    EXPECT_EQ(end["gameEnd"], true);
    EXPECT_EQ(end["panel"]["shown"], true);
    if (end["isContinueOpen"] == true) game.play("at 0 tap closeContinue\n");
    end = game.dump();
    EXPECT_EQ(end["panel"]["gameOver"], true);
    EXPECT_EQ(end["panel"]["continue"], false);
    EXPECT_EQ(game.cm().gameOverScoreTxt->text, std::to_string(score));
    EXPECT_EQ(game.cm().gameOverBestTxt->text, std::to_string(score));
    EXPECT_EQ(game.cm().resultImg->spriteName, "txt_gameover");
    EXPECT_EQ(end["prefs"]["classicBestScore"], score);
    for (int slot = 0; slot < 3; ++slot) {
        if (game.piece(slot).used) continue;
        EXPECT_EQ(end["pieces"][size_t(slot)]["alpha"], 0.5) << "what is left is dimmed";
    }
    // A new game from the result keeps the best.
    game.play("at 0 tap replay\n");
    end = game.dump();
    EXPECT_EQ(end["score"], 0);
    EXPECT_EQ(end["best"], score);
    EXPECT_EQ(end["gameEnd"], false);
    // Pausing the new game opens the pause panel without the game-over cue of the last one.
    game.play("at 0 tap pauseGame\n");
    game.wait(0.2);
    end = game.dump();
    EXPECT_EQ(end["state"], 0);
    EXPECT_EQ(end["panel"]["pause"], true);
    EXPECT_FALSE(scenario::played(end, "snd_gameOver"));
}

}  // namespace
