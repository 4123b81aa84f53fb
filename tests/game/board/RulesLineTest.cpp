/*
 * Tests how full lines are recognised and how the cells to clear are grouped. A piece is written
 * into the board first; getArr() then takes that board and the placed cells and looks for full
 * lines through them. Group 0 holds the placed cells on those lines, and group g the cells g steps
 * from the nearest placed cell along a line. lineCount is passed by reference and raised by the
 * number of lines found, so a test sets it beforehand. Groups are compared with their order,
 * first-index line before second-index line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "game/board/Rules.h"
#include "game/rules/BLOCKDATA.h"
#include "tests/game/board/Boards.h"

namespace {

using Groups = Rules::Groups;

// Writes the shape into the board at (x, y), as a placement does, and returns its placed cells.
std::vector<Index> place(Values& v, int shape, int x, int y) {
    // The cells must be written before getArr() is called, since it judges lines by the board's
    // contents. There is no fit check here, so each test must choose an anchor that keeps the
    // shape on the board.
    const std::vector<Index> P = Rules::placedCells(BLOCKDATA::get(shape), x, y);
    for (const Index& c : P) v[c.row][c.col] = BLOCKDATA::color[shape];
    return P;
}

TEST(LineChecks, FirstIndexLinesAreRowsAndSecondIndexLinesAreColumns) {
    Values v{};
    boards::fillLineA(v, 2, 5);
    EXPECT_TRUE(Rules::rowCheck(v, 2));
    EXPECT_FALSE(Rules::colCheck(v, 2));

    boards::fillLineB(v, 6, 1);
    EXPECT_TRUE(Rules::colCheck(v, 6));
    EXPECT_FALSE(Rules::rowCheck(v, 6));

    v[2][4] = 0;
    EXPECT_FALSE(Rules::rowCheck(v, 2));
    v[2][4] = -1;  // only values above 0 fill a line
    EXPECT_FALSE(Rules::rowCheck(v, 2));

    const Values full = boards::filled(1);
    // An index off the board gives false even on a full board, so callers may pass one without a
    // range check.
    for (int off : {-1, 8}) {
        EXPECT_FALSE(Rules::rowCheck(full, off));
        EXPECT_FALSE(Rules::colCheck(full, off));
    }
}

TEST(LineChecks, CheckArrGivesNFalseFlags) {
    EXPECT_EQ(Rules::checkArr(8), std::vector<bool>(8, false));
    EXPECT_TRUE(Rules::checkArr(0).empty());
}

TEST(LineFinder, PlacementCompletingNothingGivesNoGroups) {
    Values v{};
    boards::fillLineA(v, 4);
    v[4][7] = 0;
    const std::vector<Index> P = place(v, 25, 2, 2);
    int lineCount = 4;
    EXPECT_TRUE(Rules::getArr(v, P, lineCount).empty());
    EXPECT_EQ(lineCount, 4);
}

TEST(LineFinder, OneCellPieceRipplesOutwardAlongItsLine) {
    Values v{};
    boards::fillLineA(v, 5);
    int lineCount = 0;
    const Groups groups = Rules::getArr(v, {{5, 3}}, lineCount);

    // From column 3 there are three cells on the lower side and four on the upper, so the last
    // group has a single cell. Within a group the lower index comes first.
    const Groups expected = {
        {{5, 3}}, {{5, 2}, {5, 4}}, {{5, 1}, {5, 5}}, {{5, 0}, {5, 6}}, {{5, 7}},
    };
    EXPECT_EQ(groups, expected);
    EXPECT_EQ(lineCount, 1);
}

TEST(LineFinder, PieceLyingAlongItsLineClearsFirstAndCountsItOnce) {
    Values v{};
    // These cells have colour 4 and the piece colour 6: a line needs filled cells, not matching
    // ones.
    boards::set(v, {{2, 0}, {2, 1}, {2, 6}, {2, 7}}, 4);
    const std::vector<Index> P = place(v, 14, 2, 2);  // (2, 2) ... (2, 5)
    int lineCount = 0;
    const Groups groups = Rules::getArr(v, P, lineCount);

    // Distance runs from the nearest placed cell: (2, 1) is one step from (2, 2), and (2, 6) one
    // step from (2, 5). All four placed cells share the line, yet it is counted once.
    const Groups expected = {
        {{2, 2}, {2, 3}, {2, 4}, {2, 5}},
        {{2, 1}, {2, 6}},
        {{2, 0}, {2, 7}},
    };
    EXPECT_EQ(groups, expected);
    EXPECT_EQ(lineCount, 1);
}

TEST(LineFinder, CrossOfBothDirectionsRipplesAlongEachAndRaisesTheCount) {
    Values v{};
    boards::fillLineA(v, 3);
    boards::fillLineB(v, 3);
    int lineCount = 3;  // the count is raised, never reset
    // One placed cell completes two lines, so the count goes from 3 to 5, while the crossing (3,
    // 3) is listed once.
    const Groups groups = Rules::getArr(v, {{3, 3}}, lineCount);

    const Groups expected = {
        {{3, 3}},
        {{3, 2}, {3, 4}, {2, 3}, {4, 3}},
        {{3, 1}, {3, 5}, {1, 3}, {5, 3}},
        {{3, 0}, {3, 6}, {0, 3}, {6, 3}},
        {{3, 7}, {7, 3}},
    };
    EXPECT_EQ(groups, expected);
    EXPECT_EQ(lineCount, 5);
}

TEST(LineFinder, SquareCompletingSixLinesGroupsEveryCellByItsDistanceFromThePiece) {
    Values v{};
    for (int line = 3; line <= 5; ++line) {
        boards::fillLineA(v, line);
        boards::fillLineB(v, line);
    }
    const std::vector<Index> P = place(v, 8, 3, 3);
    int lineCount = 0;
    const Groups groups = Rules::getArr(v, P, lineCount);

    EXPECT_EQ(lineCount, 6);
    EXPECT_EQ(Rules::lineScore(lineCount), 300);
    ASSERT_EQ(groups.size(), 4u);
    // The order follows the placed cells: (3, 3) brings in its first-index line, then its
    // second-index line, and later cells add only what is not yet listed.
    EXPECT_EQ(groups[0],
              (std::vector<Index>{{3, 3}, {3, 4}, {3, 5}, {4, 3}, {5, 3}, {4, 4}, {5, 4}, {4, 5}, {5, 5}}));

    // Off the piece, a cell's distance is how far it lies outside the 3..5 band on its line.
    const auto distance = [](int i) { return i < 3 ? 3 - i : (i > 5 ? i - 5 : 0); };
    std::set<std::pair<int, int>> seen;
    for (std::size_t g = 1; g < groups.size(); ++g) {
        for (const Index& c : groups[g]) {
            // All crossings of the six lines lie inside the piece, so a cell beside it is on one
            // full line only and at least one of the two distances is 0.
            EXPECT_EQ(static_cast<std::size_t>(std::max(distance(c.row), distance(c.col))), g);
            EXPECT_TRUE(seen.insert({c.row, c.col}).second) << "cell listed twice";
        }
    }
    EXPECT_EQ(seen.size(), 6u * (8u - 3u));  // five cells beside the piece on each line
}

TEST(LineFinder, CellOnTwoLinesAtDifferentDistancesStandsInBothGroups) {
    // Shape 21 at (0, 0) covers (0, 0), (0, 1), (1, 0), (2, 0) and completes the second-index line 1,
    // reached first through (0, 1), and the first-index line 2 through (2, 0). Their crossing (2, 1) is
    // one cell from the piece along line 2 but two along line 1.
    Values v{};
    boards::fillLineA(v, 2);
    boards::fillLineB(v, 1);
    const std::vector<Index> P = place(v, 21, 0, 0);
    int lineCount = 0;
    const Groups groups = Rules::getArr(v, P, lineCount);

    // The groups hold 16 entries for 15 different cells, so their total size is not the number of
    // cells cleared.
    const Groups expected = {
        {{0, 1}, {2, 0}}, {{1, 1}, {2, 1}}, {{2, 1}, {2, 2}}, {{3, 1}, {2, 3}},
        {{4, 1}, {2, 4}}, {{5, 1}, {2, 5}}, {{6, 1}, {2, 6}}, {{7, 1}, {2, 7}},
    };
    EXPECT_EQ(groups, expected);
    EXPECT_EQ(lineCount, 2);
}

TEST(LineFinder, CellOnTwoLinesAtTheSameDistanceStandsOnce) {
    // Shape 32 at (0, 0) completes the first-index line 0 and the second-index line 0; their crossing
    // (0, 0) is uncovered and two cells from the piece along both.
    Values v{};
    boards::fillLineA(v, 0);
    boards::fillLineB(v, 0);
    const std::vector<Index> P = place(v, 32, 0, 0);
    int lineCount = 0;
    const Groups groups = Rules::getArr(v, P, lineCount);

    // Here each cell is listed once: 8 + 8 cells less the shared crossing makes 15 entries. The
    // other three placed cells are on no full line and stay out of group 0.
    const Groups expected = {
        {{0, 2}, {2, 0}},         {{0, 1}, {0, 3}, {1, 0}, {3, 0}},
        {{0, 0}, {0, 4}, {4, 0}}, {{0, 5}, {5, 0}},
        {{0, 6}, {6, 0}},         {{0, 7}, {7, 0}},
    };
    EXPECT_EQ(groups, expected);
    EXPECT_EQ(lineCount, 2);
}

TEST(LineFinder, PlacedCellOffTheBoardIsIgnored) {
    Values v{};
    boards::fillLineA(v, 0);
    int lineCount = 0;
    const Groups groups = Rules::getArr(v, {{0, 9}, {-1, 0}, {0, 0}}, lineCount);
    // Eight groups mean distances 0..7 measured from (0, 0) alone. Were (0, 9) used as a start
    // too, (0, 7) would be only two steps away and there would be fewer groups.
    ASSERT_EQ(groups.size(), 8u);
    EXPECT_EQ(groups[0], (std::vector<Index>{{0, 0}}));
    EXPECT_EQ(lineCount, 1);
}

}  // namespace
