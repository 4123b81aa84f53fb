// The game value and one placement's outcome, through the rules library alone.
#include <gtest/gtest.h>
#include <array>
#include <random>
#include <vector>

#include "game/rules/Game.h"
#include "game/rules/Random.h"

namespace {

using rules::Clearing;

// A stage level of plain colour-1 cells with a few codes of its own, and its missions.
level::Level stageOf(const std::vector<std::tuple<int, int, int>>& cells, level::Missions missions) {
    level::Level l;
    for (const auto& [x, y, code] : cells) l.cubes[size_t(x)][size_t(y)] = code;
    for (int shape = 1; shape <= BLOCKDATA::count; ++shape) l.shapes.push_back(shape);
    l.missions = missions;
    return l;
}

// Shape 16 at (0, 0) covers (0,0) (0,1) (0,2) (1,0). With line x = 1 full but for (1, 0) and line y = 2
// full but for (0, 2), it completes both: they cross at (1, 2), outside the piece, which the walk along
// x = 1 reaches at its second step and the walk along y = 2 at its first, so (1, 2) stands in two
// groups.
level::Level crossing(int crossCode, level::Missions missions) {
    std::vector<std::tuple<int, int, int>> cells;
    for (int y = 1; y < 8; ++y) cells.emplace_back(1, y, 10);
    for (int x = 1; x < 8; ++x) cells.emplace_back(x, 2, 10);
    cells.emplace_back(1, 2, crossCode);
    return stageOf(cells, missions);
}

rules::Game dealt(const level::Level* stage, std::array<int, 3> shapes) {
    rules::Game g = rules::newGame(stage);
    for (size_t i = 0; i < 3; ++i) g.pieces[i] = {shapes[i], false};
    return g;
}

TEST(Placement, AChainWhereTwoLinesCrossBreaksOncePerGroupAndTheCellStays) {
    const level::Level stage = crossing(32, {{{2, 5}, {13, 1}, {11, 20}, {0, 0}}});
    rules::Game g = dealt(&stage, {16, 7, 7});
    rules::Random random(1);
    const rules::Outcome o = rules::place(g, &stage, 0, 0, 0, random);
    ASSERT_TRUE(o.legal);
    EXPECT_EQ(o.lines, 2);
    EXPECT_EQ(o.piecePoints, 4);
    EXPECT_EQ(o.linePoints, 30) << "10 a line and the bonus for two";
    EXPECT_EQ(g.score, 34);
    EXPECT_EQ(o.chainsBroken, (std::vector<Index>{{1, 2}, {1, 2}}));
    EXPECT_EQ(g.locks[1][2], 0);
    EXPECT_EQ(g.nums[1][2], 1) << "still filled: both entries broke a chain";
    EXPECT_EQ(g.colours[1][2], 3);
    // Lines 5 - 2; colour 3 not counted (its cell stayed); colour 1: the twelve plain cells emptied.
    EXPECT_EQ(g.missions, (std::vector<int>{3, 1, 8, 0}));
    ASSERT_GE(o.groups.size(), 3u);
    EXPECT_EQ(o.groups[0].size(), 2u) << "group 0: the placed cells on the lines";
    int entries = 0;
    for (const auto& group : o.groups)
        for (const rules::Entry& e : group)
            if (e.cell == Index(1, 2)) {
                EXPECT_EQ(e.did, Clearing::BreaksChain);
                ++entries;
            }
    EXPECT_EQ(entries, 2);
    EXPECT_FALSE(o.won || o.lost);
}

TEST(Placement, AnUnchainedCrossingCountsItsColourAtEachEntry) {
    const level::Level stage = crossing(30, {{{13, 5}, {0, 0}, {0, 0}, {0, 0}}});
    rules::Game g = dealt(&stage, {16, 7, 7});
    rules::Random random(1);
    rules::place(g, &stage, 0, 0, 0, random);
    EXPECT_EQ(g.nums[1][2], 0);
    EXPECT_EQ(g.missions[0], 3) << "counted twice: the cell keeps its colour through the clear";
}

TEST(Placement, TheLastMissionWinsMidClearAndTheRestStillClears) {
    const level::Level stage = crossing(10, {{{11, 1}, {0, 0}, {0, 0}, {0, 0}}});
    rules::Game g = dealt(&stage, {16, 7, 7});
    rules::Random random(1);
    const rules::Outcome o = rules::place(g, &stage, 0, 0, 0, random);
    EXPECT_TRUE(o.won);
    EXPECT_FALSE(o.lost);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(g.nums[1][size_t(y)], 0) << "y " << y;
    EXPECT_EQ(g.score, 34);
    EXPECT_EQ(o.counted.back(), (std::pair<int, int>{1, 34})) << "the score is counted last";
}

TEST(Placement, AnIllegalPlacementChangesNothing) {
    rules::Game g = dealt(nullptr, {8, 7, 7});
    g.nums[4][4] = 3;
    g.pieces[1].used = true;
    g.parkBlockCount = 1;
    const rules::Game before = g;
    rules::Random random(1);
    struct Case {
        int slot, x, y;
    };
    for (const Case c :
         {Case{1, 0, 0}, Case{0, 3, 3}, Case{0, 6, 0}, Case{0, -1, 0}, Case{3, 0, 0}, Case{-1, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.slot) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_FALSE(rules::place(g, nullptr, c.slot, c.x, c.y, random).legal);
        EXPECT_EQ(g, before);
    }
}

TEST(Placement, TheThirdPieceDealsANewSetWithTheSameDrawsAsTheGame) {
    rules::Game g = dealt(nullptr, {7, 7, 7});
    rules::Random random(5), same(5);
    rules::place(g, nullptr, 0, 0, 0, random);
    rules::place(g, nullptr, 1, 2, 2, random);
    const rules::Outcome last = rules::place(g, nullptr, 2, 4, 4, random);
    EXPECT_TRUE(last.setDone);
    EXPECT_FALSE(last.lost);
    const rules::Deal expected = rules::dealShapes(rules::tierShapes(1), same);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(g.pieces[i], (rules::Piece{expected.shapes[i], false}));
    EXPECT_EQ(g.makeBlockTime, expected.rounds);
    EXPECT_EQ(g.parkBlockCount, 0);
}

TEST(Placement, TheLoseTestLooksOnlyAtTheWaitingPieces) {
    // A hole on every cell of the diagonal, none beside another.
    rules::Game g = dealt(nullptr, {8, 20, 19});
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) g.nums[size_t(x)][size_t(y)] = x == y ? 0 : 2;
    EXPECT_TRUE(rules::lost(g));
    g.pieces[2] = {7, false};
    EXPECT_FALSE(rules::lost(g)) << "a one-cell piece fits a hole";
    g.pieces[2].used = true;
    EXPECT_TRUE(rules::lost(g)) << "a placed piece is not waiting";
}

// Two placements on their way at once, step by step: the bottom line lacks (0, 0) and the rightmost
// column (7, 5); one-cell pieces complete each. The second drop comes while the first's line is
// clearing from (0, 0) towards (7, 0).
class Overlap : public ::testing::Test {
protected:
    rules::Game g = dealt(nullptr, {7, 7, 7});
    void SetUp() override {
        for (int x = 1; x < 8; ++x) g.nums[size_t(x)][0] = g.colours[size_t(x)][0] = 1;
        for (int y = 1; y < 8; ++y)
            if (y != 5) g.nums[7][size_t(y)] = g.colours[7][size_t(y)] = 1;
    }
    // Runs the next `n` steps of placement `number`.
    void steps(int number, int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(rules::step(g, nullptr, number).ran);
    }
};

TEST_F(Overlap, ADropIsJudgedOnTheBoardAsItIsWithCellsStillClearingFilled) {
    const rules::Flight* first = rules::drop(g, nullptr, 0, 0, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->lines, 1);
    EXPECT_FALSE(rules::drop(g, nullptr, 1, 7, 5)) << "the piece before it has not landed";
    steps(1, 2);  // landed, its line found
    steps(1, 4);  // groups 0 to 3: (0, 0) to (3, 0) are empty
    EXPECT_EQ(g.nums[3][0], 0);
    EXPECT_EQ(g.nums[4][0], 1);
    EXPECT_FALSE(rules::drop(g, nullptr, 1, 5, 0)) << "(5, 0) is still clearing";
    const rules::Flight* second = rules::drop(g, nullptr, 1, 3, 0);
    ASSERT_TRUE(second) << "(3, 0) has gone";
    EXPECT_EQ(second->lines, 0) << "the bottom line is no longer complete";
    steps(2, 3);  // landed, no line, settled
    const rules::Flight* third = rules::drop(g, nullptr, 2, 7, 5);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->lines, 1) << "the column runs through (7, 0), which the first has still to clear";
}

TEST_F(Overlap, EachPlacementSettlesItsOwnLinesWhateverCountsComeBetween) {
    ASSERT_TRUE(rules::drop(g, nullptr, 0, 0, 0));
    steps(1, 3);  // landed, its line found, group 0
    ASSERT_TRUE(rules::drop(g, nullptr, 1, 7, 5));
    steps(2, 2);  // the second's line is counted before the first's line points
    EXPECT_EQ(rules::settledScore(g), rules::settled(g, nullptr).score);
    EXPECT_EQ(g.score, 1 + 1) << "the pieces' points; the line points come as each settles";
    rules::finishAll(g, nullptr, [] {});
    EXPECT_EQ(g.score, (1 + 10) + (1 + 10));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(g.nums[size_t(i)][0], 0) << "x " << i;
        EXPECT_EQ(g.nums[7][size_t(i)], 0) << "y " << i;
    }
    EXPECT_TRUE(g.flights.empty());
}

TEST_F(Overlap, OnlyThePlacementThatEndsLastJudgesTheBoard) {
    ASSERT_TRUE(rules::drop(g, nullptr, 0, 0, 0));
    steps(1, 2);
    ASSERT_TRUE(rules::drop(g, nullptr, 1, 7, 5));
    rules::Stepped s;
    while (rules::flight(g, 1)) s = rules::step(g, nullptr, 1);
    EXPECT_TRUE(s.ended);
    EXPECT_FALSE(s.judged) << "the second is still on its way";
    while (rules::flight(g, 2)) s = rules::step(g, nullptr, 2);
    EXPECT_TRUE(s.judged);
}

TEST(Dealing, TheClassicPoolWidensWhenADealLeavesTheCountAtFiveTenOrThirty) {
    rules::Game g = rules::newGame();
    rules::Random random(11);
    for (int n = 0; n < 40; ++n) {
        const int before = g.tier;
        rules::deal(g, nullptr, random);
        const int expected = g.makeBlockTime == 5    ? 2
                             : g.makeBlockTime == 10 ? 3
                             : g.makeBlockTime == 30 ? 4
                                                     : before;
        EXPECT_EQ(g.tier, expected) << "after " << g.makeBlockTime << " deals";
    }
    EXPECT_GT(g.tier, 1);
    const level::Level stage = crossing(10, {});
    rules::Game s = rules::newGame(&stage);
    for (int i = 0; i < 40; ++i) rules::deal(s, &stage, random);
    EXPECT_EQ(s.makeBlockTime, 0) << "a stage deals without counting";
    EXPECT_EQ(s.tier, 1);
}

TEST(LevelRead, AFileIsTypedOnceWithItsShapesMissionsAndBoard) {
    level::Level l;
    EXPECT_EQ(
        level::read("{\"remove\":\"2,3,\"}\n{\"mission1\":\"13_4\",\"mission2\":\"0_0\",\"mission3\":\"2_6\","
                    "\"mission4\":\"0_0\"}\n0,0,0,0,0,0,0,52,\n",
                    l),
        std::nullopt);
    EXPECT_EQ(l.shapes.size(), 33u);
    EXPECT_EQ(l.shapes.front(), 1);
    EXPECT_EQ(l.shapes[1], 4);
    EXPECT_EQ(l.missions[0].num, 13);
    EXPECT_EQ(l.missions[2].count, 6);
    EXPECT_EQ(l.cubes[7][7], 52);
    const rules::Game g = rules::newGame(&l);
    EXPECT_EQ(g.nums[7][7], 1);
    EXPECT_EQ(g.colours[7][7], 5);
    EXPECT_EQ(g.locks[7][7], 2);
    EXPECT_EQ(g.missions, (std::vector<int>{4, 0, 6, 0}));

    std::string all;
    for (int n = 1; n <= 34; ++n) all += std::to_string(n) + ",";
    EXPECT_EQ(level::read("{\"remove\":\"" + all + "\"}\n{}\n", l),
              "\"remove\" leaves fewer than two different shapes");
    EXPECT_EQ(level::read("{\"remove\":\"\"}\n{\"mission1\":\"13\"}\n", l),
              "\"mission1\" is \"13\", not number_count");
    EXPECT_NE(level::read("{\"remove\":\"\"}\n{}\n90,\n", l), std::nullopt);
}

}  // namespace

// The draws are the rules' own arithmetic, so a seed deals the same on the page (libc++) as on the
// desktop and the server (libstdc++); these are the values libstdc++'s distribution gives.
TEST(Dealing, TheSourceDrawsTheSameOnEveryStandardLibrary) {
    const std::vector<std::pair<int, std::array<int, 6>>> expected = {
        {1, {0, 0, 0, 0, 0, 0}},
        {2, {1, 0, 0, 0, 0, 1}},
        {3, {2, 2, 2, 0, 2, 1}},
        {5, {4, 0, 2, 4, 1, 0}},
        {7, {0, 1, 3, 0, 2, 4}},
        {8, {7, 3, 5, 2, 5, 4}},
        {23, {6, 9, 15, 7, 12, 8}},
        {100, {17, 77, 13, 8, 88, 63}},
        {1000, {559, 937, 149, 966, 933, 150}},
        {2147483647, {1081424433, 205350707, 2016260065, 908161114, 696762028, 914428594}},
    };
    rules::Random random(20270102u);
    for (const auto& [n, draws] : expected)
        for (int want : draws) EXPECT_EQ(random.range(n), want) << "n = " << n;
    EXPECT_EQ(random.drawn(), 60u);
#ifdef __GLIBCXX__
    // And the same as the library's own over many spans and seeds, so no saved seed deals otherwise.
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        rules::Random ours(seed);
        std::mt19937 theirs(seed);
        for (int n = 1; n <= 300; ++n) ASSERT_EQ(ours.range(n), std::uniform_int_distribution<int>(0, n - 1)(theirs));
    }
#endif
}
