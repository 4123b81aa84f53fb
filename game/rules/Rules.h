#pragma once
// The rules of a placement over plain board values, written once for the two controllers, the saved
// game, the automatic player, the level tool and the record verifier: dealing, the fit test, the clear
// groups, scoring and the lose test. Nothing here knows the runtime or a view.
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "game/rules/BLOCKDATA.h"
#include "game/rules/Board.h"

namespace rules {

using Groups = std::vector<std::vector<Index>>;

// --- dealing

// The shape numbers of dealing tier 1..4, in dealing order; any other tier is empty.
std::vector<int> tierShapes(int num);
// The classic game widens its pool once a deal leaves the deal counter at 5, 10 or 30: the tier it
// moves to then, or nothing.
std::optional<int> widenedTier(int deals);

// One piece's shape: drawn uniformly from the pool with `random.range(n)`; 0 (no shape) from an empty
// pool. Any uniform source will do: the running game's, or a game record's own.
template <class Random>
int drawShape(const std::vector<int>& pool, Random& random) {
    if (pool.empty()) return 0;
    return pool[std::size_t(random.range(int(pool.size())))];
}

// The shapes of one deal, in slot order, and how many sets were drawn for it: each shape is drawn on its
// own, and a set of three equal shapes is drawn again, unless the pool cannot give anything else.
// Every set drawn counts as a deal.
struct Deal {
    std::array<int, 3> shapes{};
    int rounds = 0;
};
template <class Random>
Deal dealShapes(const std::vector<int>& pool, Random& random) {
    const bool canDiffer = std::adjacent_find(pool.begin(), pool.end(), std::not_equal_to<>()) != pool.end();
    Deal deal;
    do {
        for (int& shape : deal.shapes) shape = drawShape(pool, random);
        ++deal.rounds;
    } while (canDiffer && deal.shapes[0] == deal.shapes[1] && deal.shapes[1] == deal.shapes[2]);
    return deal;
}

// --- fitting and placing

// The catalogue's matrix of a shape, built once (BLOCKDATA::get makes a fresh one each call).
const BLOCKDATA::Matrix& matrixOf(int shape);

// The shape anchored at (x, y) lies on the board with every filled cell on a free value. A matrix with
// no filled cell never fits: there is nothing to place.
bool fitsAt(const Values& values, const BLOCKDATA::Matrix& matrix, int x, int y);
// The shape fits at some anchor of the board.
bool enableBlock(const Values& values, const BLOCKDATA::Matrix& matrix);
// The lose test: no shape of `shapes` (0 for a piece already placed) fits anywhere.
bool noneFits(const Values& values, const std::array<int, 3>& shapes);
// The board cells the shape covers when anchored at (x, y), in matrix order (i outer, j inner).
std::vector<Index> placedCells(const BLOCKDATA::Matrix& matrix, int x, int y);

// --- complete lines and their clear groups

std::vector<bool> checkArr(int n);
// The first-index line a (fixed x) and the second-index line b (fixed y) are complete. A line off the
// board is never complete.
bool rowCheck(const Values& values, int a);
bool colCheck(const Values& values, int b);
// The clear groups of the complete lines through the placed cells P, in the order they clear: group 0
// holds the placed cells on those lines, group k the k-th cell outward from the piece along each line.
// A cell where two complete lines cross stands in a group for each line whose walk reaches it at a
// different step. Raises lineCount by the number of complete lines found.
Groups getArr(const Values& values, const std::vector<Index>& P, int& lineCount);

// One entry of a clear group on a cell: a chained cell loses one chain and stays filled; an unchained
// one empties (and counts for its colour). A cell in two groups is handled at each entry, so a chain
// where two lines cross breaks twice.
enum class Clearing { BreaksChain, Empties };
constexpr Clearing clearEntry(int chains) {
    return chains >= 1 ? Clearing::BreaksChain : Clearing::Empties;
}

// --- scoring

// A piece's points: one a cell.
int piecePoints(int shape);
// Points for completing `lines` lines at once: 10 a line, and the multi-line bonus.
constexpr int linePoints(int lines) {
    return 10 * lines;
}
constexpr int lineBonus(int lines) {
    constexpr std::array<int, 7> bonus = {0, 0, 10, 30, 60, 100, 240};
    return lines >= 0 && lines < int(bonus.size()) ? bonus[std::size_t(lines)] : 0;
}
constexpr int lineScore(int lines) {
    return linePoints(lines) + lineBonus(lines);
}
// The score achievement (0..4) that raising the score past the saved best reports, or -1 for none.
int scoreAchievement(int best, int score);

}  // namespace rules
