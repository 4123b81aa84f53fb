#pragma once

#include <array>
#include <utility>
#include <vector>

#include "engine/Random.h"
#include "game/board/BLOCKDATA.h"
#include "game/board/G.h"
#include "game/board/Index.h"

// Board values, read as values[x][y]: 0 is empty and the only free value; a line is full when all its
// values are above 0.
using Values = std::array<std::array<int, G::cols>, G::rows>;

// The game's rules over plain board values, shared by both controllers, the tests and the automatic
// player. Nothing here touches a view.
struct Rules {
    using Groups = std::vector<std::vector<Index>>;

    static std::vector<bool> checkArr(int n);

    // The first-index line a (fixed x) and the second-index line b (fixed y) are complete. A line off
    // the board is never complete.
    static bool rowCheck(const Values& values, int a);
    static bool colCheck(const Values& values, int b);

    // The clear groups of the complete lines through the placed cells P: group 0 holds the placed cells
    // on those lines, group k the k-th cell outward from the piece along each line. Raises lineCount by
    // the number of complete lines found.
    static Groups getArr(const Values& values, const std::vector<Index>& P, int& lineCount);

    // The shape anchored at (x, y) lies on the board with every filled cell on a free value. A matrix
    // with no filled cell never fits: there is nothing to place.
    static bool fitsAt(const Values& values, const BLOCKDATA::Matrix& matrix, int x, int y);
    // The shape fits at some anchor of the board.
    static bool enableBlock(const Values& values, const BLOCKDATA::Matrix& matrix);

    // The board cells the shape covers when anchored at (x, y), in matrix order (i outer, j inner).
    static std::vector<Index> placedCells(const BLOCKDATA::Matrix& matrix, int x, int y);

    // Points for completing `lines` lines at once: the multi-line bonus, and 10 a line plus that bonus.
    static int lineBonus(int lines);
    static int lineScore(int lines);

    // The shape numbers of dealing tier 1..4, in dealing order; any other tier is empty.
    static std::vector<int> tierShapes(int num);

    // One piece's shape: drawn uniformly from the pool; 0 (no shape) from an empty pool.
    static int drawShape(const std::vector<int>& pool, eng::Random& random);
    // The shapes of one deal, in slot order, and how many sets were drawn for it: each shape is drawn
    // on its own, and a set of three equal shapes is drawn again, unless the pool cannot give anything
    // else. Every set drawn counts as a deal.
    struct Deal {
        std::array<int, 3> shapes{};
        int rounds = 0;
    };
    static Deal dealShapes(const std::vector<int>& pool, eng::Random& random);

    // The score achievement (0..4) that raising the score past the saved best reports, or -1 for none.
    static int scoreAchievement(int best, int score);

    // Canvas position of the centre of board cell (x, y).
    static std::pair<float, float> cellCenter(int x, int y);
};
