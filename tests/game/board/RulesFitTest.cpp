/*
 * Tests whether shapes fit on the board and which cells they would cover. fitsAt() answers for one
 * anchor, enableBlock() for the whole board, and placedCells() lists the covered cells. An anchor
 * (x, y) is where m[0][0] would lie, so m[i][j] lands on (x + i, y + j), and both must stay in
 * 0..7. Boards are built with the helpers in the boards namespace, often full except for a small
 * gap that leaves few possible places.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/board/Rules.h"
#include "game/rules/BLOCKDATA.h"
#include "tests/game/board/Boards.h"

namespace {

TEST(FitTest, EmptyBoardFitsEveryShape) {
    const Values empty{};
    for (int shape = 1; shape <= 35; ++shape) {
        EXPECT_TRUE(Rules::enableBlock(empty, BLOCKDATA::get(shape))) << "shape " << shape;
        EXPECT_TRUE(Rules::fitsAt(empty, BLOCKDATA::get(shape), 0, 0)) << "shape " << shape;
    }
}

TEST(FitTest, GapAlongTheSecondIndexFitsOnlyPiecesRunningThatWay) {
    Values v = boards::filled(3);
    // Shape 20 covers (x, y) and (x, y + 1), so it fits at (4, 2) only. Anchored at (4, 3) it
    // would need (4, 4), which is filled. Shape 19 needs two cells along the first index, and
    // shape 2 needs three.
    boards::set(v, {{4, 2}, {4, 3}}, 0);

    EXPECT_TRUE(Rules::enableBlock(v, BLOCKDATA::get(20)));
    EXPECT_FALSE(Rules::enableBlock(v, BLOCKDATA::get(19)));
    EXPECT_TRUE(Rules::enableBlock(v, BLOCKDATA::get(7)));
    EXPECT_FALSE(Rules::enableBlock(v, BLOCKDATA::get(2)));
    EXPECT_TRUE(Rules::fitsAt(v, BLOCKDATA::get(20), 4, 2));
    EXPECT_FALSE(Rules::fitsAt(v, BLOCKDATA::get(20), 4, 3));
}

// One anchor on an empty board, where only the edges can make the answer false.
struct AnchorCase {
    int shape;
    int x;
    int y;
    bool fits;
};

class FitAtAnchorOnEmptyBoard : public testing::TestWithParam<AnchorCase> {};

TEST_P(FitAtAnchorOnEmptyBoard, FitsOnlyWhenEveryCoveredCellIsOnTheBoard) {
    const AnchorCase& c = GetParam();
    // A bar five wide at x = 3 covers 3..7 and fits; at x = 4 it would reach 8. Negative anchors
    // must give false as well, not read outside the board.
    EXPECT_EQ(Rules::fitsAt(Values{}, BLOCKDATA::get(c.shape), c.x, c.y), c.fits);
}

INSTANTIATE_TEST_SUITE_P(EdgeOverflow, FitAtAnchorOnEmptyBoard,
                         testing::Values(AnchorCase{11, 3, 0, true},   // five wide, flush with the right edge
                                         AnchorCase{11, 4, 0, false},  //
                                         AnchorCase{12, 0, 3, true},   // five high, flush with the top edge
                                         AnchorCase{12, 0, 4, false},  //
                                         AnchorCase{8, 5, 5, true},    //
                                         AnchorCase{8, 6, 5, false},   //
                                         AnchorCase{8, 5, 6, false},   //
                                         AnchorCase{7, 7, 7, true},    //
                                         AnchorCase{7, 8, 0, false},   //
                                         AnchorCase{7, 0, 8, false},   //
                                         AnchorCase{7, -1, 0, false},  //
                                         AnchorCase{7, 0, -1, false},  //
                                         AnchorCase{6, 6, 5, true},    // uncovered anchor, cells up to (6, 7)
                                         AnchorCase{6, 6, 6, false},   //
                                         AnchorCase{32, 5, 5, true}));

class BlockingValue : public testing::TestWithParam<int> {};

// A cell is free only at exactly 0, so negative values block too. This differs from the line
// checks, where only values above 0 count as filled.
TEST_P(BlockingValue, AnyNonZeroValueBlocksACell) {
    const int value = GetParam();
    Values v{};
    boards::set(v, {{2, 2}}, value);
    EXPECT_FALSE(Rules::fitsAt(v, BLOCKDATA::get(7), 2, 2));
    // The 2x2 square anchored at (1, 1) meets the blocked cell with its far corner (2, 2), so
    // cells other than the anchor are tested too.
    EXPECT_FALSE(Rules::fitsAt(v, BLOCKDATA::get(25), 1, 1));
    EXPECT_TRUE(Rules::fitsAt(v, BLOCKDATA::get(7), 2, 3));

    EXPECT_FALSE(Rules::enableBlock(boards::filled(value), BLOCKDATA::get(7)));
}

INSTANTIATE_TEST_SUITE_P(Values, BlockingValue, testing::Values(1, 4, 7, -1, -7, 99));

TEST(FitTest, PlaceFlushWithTheFarEdgesIsFound) {
    // Shape 11 runs five cells along the first index, shape 12 five along the second.
    Values top = boards::filled(1);
    // The only place for shape 11 is the anchor (3, 7), the last x that leaves room for five cells
    // and the last y. A search that stops one step early on either index misses it.
    boards::set(top, {{3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}}, 0);
    EXPECT_TRUE(Rules::enableBlock(top, BLOCKDATA::get(11)));
    EXPECT_FALSE(Rules::enableBlock(top, BLOCKDATA::get(12)));

    Values right = boards::filled(1);
    // The same gap turned round: shape 12 fits only at the anchor (7, 3).
    boards::set(right, {{7, 3}, {7, 4}, {7, 5}, {7, 6}, {7, 7}}, 0);
    EXPECT_TRUE(Rules::enableBlock(right, BLOCKDATA::get(12)));
    EXPECT_FALSE(Rules::enableBlock(right, BLOCKDATA::get(11)));
}

TEST(FitTest, FilledAnchorRejectsOnlyShapesThatCoverTheirAnchor) {
    // Free cells (1, 0), (0, 1), (1, 1): the corner shape 31 leaves its anchor (0, 0) uncovered and fits
    // there, while shapes covering the filled anchor do not.
    Values v = boards::filled(2);
    boards::set(v, {{1, 0}, {0, 1}, {1, 1}}, 0);

    EXPECT_TRUE(Rules::enableBlock(v, BLOCKDATA::get(31)));
    EXPECT_FALSE(Rules::enableBlock(v, BLOCKDATA::get(30)));
    EXPECT_FALSE(Rules::enableBlock(v, BLOCKDATA::get(25)));
    // Shape 19 fits at the anchor (0, 1), covering (0, 1) and (1, 1).
    EXPECT_TRUE(Rules::enableBlock(v, BLOCKDATA::get(19)));
}

TEST(FitTest, FullBoardFitsNothing) {
    const Values full = boards::filled(1);
    for (int shape = 1; shape <= 35; ++shape) {
        EXPECT_FALSE(Rules::enableBlock(full, BLOCKDATA::get(shape))) << "shape " << shape;
    }
}

TEST(FitTest, ShapeWithoutCellsFitsNowhere) {
    // Three ways to have no cells: two empty columns, no column at all, and a column of uncovered
    // cells. Nothing could collide in any of them, so a check that looks only for collisions would
    // accept them; the answer has to be false.
    for (const BLOCKDATA::Matrix& m : {BLOCKDATA::get(0), BLOCKDATA::Matrix{}, BLOCKDATA::Matrix{{0, 0}}}) {
        EXPECT_FALSE(Rules::enableBlock(Values{}, m));
        EXPECT_FALSE(Rules::fitsAt(Values{}, m, 0, 0));
    }
}

// Expected cells are in the order placedCells() returns them, because the vectors are compared
// element by element.
struct PlacementCase {
    int shape;
    int x;
    int y;
    std::vector<Index> cells;
};

class PlacedCells : public testing::TestWithParam<PlacementCase> {};

// The order is i outside and j inside. Shape 3 is {1, 0}, {1, 1}, so at (2, 5) it gives (2, 5),
// then (3, 5) and (3, 6). A shape without cells gives an empty list.
TEST_P(PlacedCells, FollowTheMatrixColumnByColumn) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(Rules::placedCells(BLOCKDATA::get(c.shape), c.x, c.y), c.cells);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PlacedCells,
    testing::Values(PlacementCase{3, 2, 5, {{2, 5}, {3, 5}, {3, 6}}},
                    PlacementCase{3, 2, 2, {{2, 2}, {3, 2}, {3, 3}}},
                    PlacementCase{1, 0, 4, {{0, 4}, {1, 4}, {2, 4}}},  // one horizontal screen line
                    PlacementCase{2, 4, 0, {{4, 0}, {4, 1}, {4, 2}}},  // one vertical screen line
                    PlacementCase{6, 0, 0, {{0, 1}, {0, 2}, {1, 0}, {1, 1}}},
                    PlacementCase{7, 7, 7, {{7, 7}}}, PlacementCase{0, 3, 3, {}}));

}  // namespace
