/*
 * Checks the bitmask placement in Position against a plain-array model and hand-worked boards.
 * Random stages are loaded into both sides, the same move goes to each, and cells, chains, score
 * and mission counts are compared after every move. The array side finds its lines through Rules,
 * so a disagreement means the masks and the game's rules have drifted apart. The generators have
 * fixed seeds, so a failing step comes up again on the next run.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "game/auto/Position.h"
#include "game/board/Rules.h"
#include "game/rules/BLOCKDATA.h"

namespace {

using namespace autoplay;
using Codes = std::array<std::array<int, 8>, 8>;

// The placement sequence step by step on plain arrays, through the game's own line finder: the board
// values, the colour each cell shows and its chains, the score and the mission slots.
struct Slot {
    // What the slot counts: 1 is a score to reach, 2 is cleared lines, 3 to 5 are clears of two to
    // four lines at once, and 10 plus a colour is emptied cells of that colour.
    int num = 0;
    int left = 0;
};

struct Reference {
    Values nums{};
    // Keeps the old colour after a cell empties, so it means something only where nums is above
    // zero.
    int shown[8][8] = {};
    // An empty cell has 0 here, because a cell empties only once its chains are gone; place can
    // therefore fill it without resetting this.
    int locks[8][8] = {};
    int score = 0;
    std::array<Slot, 4> missions{};

    // Slots sharing a number all go down together, and a count stops at 0: 2 left minus 3 gives 0.
    void count(int num, int amount) {
        for (Slot& m : missions) {
            if (m.num != num || m.left <= 0) continue;
            m.left = m.left - amount < 1 ? 0 : m.left - amount;
        }
    }

    int place(int shapeNum, int x, int y) {
        const std::vector<Index> P = Rules::placedCells(BLOCKDATA::get(shapeNum), x, y);
        for (const Index& c : P) {
            nums[c.row][c.col] = BLOCKDATA::color[size_t(shapeNum)];
            shown[c.row][c.col] = BLOCKDATA::color[size_t(shapeNum)];
        }
        score += int(P.size());
        int n = 0;
        // The piece must already be in nums, or the lines it completes would not be found.
        const Rules::Groups groups = Rules::getArr(nums, P, n);
        if (n > 0) {
            // Lines count even when chains keep their cells on the board. Three lines at once take
            // 3 from slot number 2 and 1 from slot number 4.
            count(2, n);
            if (n >= 2 && n <= 4) count(n + 1, 1);
        }
        for (const auto& group : groups) {
            for (const Index& c : group) {
                // A cell in two groups is hit twice: with one chain, the first hit breaks it and
                // the second empties the cell; with none, its colour counts twice.
                if (locks[c.row][c.col] >= 1) {
                    --locks[c.row][c.col];
                } else {
                    count(10 + shown[c.row][c.col], 1);
                    nums[c.row][c.col] = 0;
                }
            }
        }
        score += Rules::lineScore(n);
        // A score slot holds its target unchanged until reached, so this check has to follow the
        // line points.
        for (Slot& m : missions)
            if (m.num == 1 && m.left > 0 && score >= m.left) m.left = 0;
        return n;
    }
};

// A failed ASSERT here leaves only this helper; the calling test carries on with its next move.
void expectSame(const Reference& ref, const Position& p, int step) {
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            const bool filled = p.filled >> bitOf(x, y) & 1;
            ASSERT_EQ(filled, ref.nums[x][y] > 0) << "cell " << x << "," << y << " step " << step;
            ASSERT_EQ(p.chainsAt(x, y), ref.locks[x][y]) << "chains " << x << "," << y << " step " << step;
            if (filled) {
                ASSERT_EQ(p.colourAt(x, y), ref.shown[x][y]) << "colour " << x << "," << y;
            }
        }
    }
    ASSERT_EQ(p.score, ref.score) << "step " << step;
    for (size_t k = 0; k < 4; ++k) ASSERT_EQ(p.missions[k].count, ref.missions[k].left) << "slot " << k;
}

// Dense random boards with colours and chains, played move by move by both sides: every clear, chain
// break (including cells hit twice where two lines cross) and mission count must agree.
TEST(MaskRules, PlacementsMatchTheGamesLineFinderOnRandomBoards) {
    // Adding or reordering a draw changes every later board and move.
    std::mt19937 random(7);
    int crossings = 0;
    for (int game = 0; game < 400; ++game) {
        Codes codes{};
        Reference ref;
        const int density = 30 + int(random() % 50);
        for (int x = 0; x < 8; ++x) {
            for (int y = 0; y < 8; ++y) {
                if (int(random() % 100) >= density) continue;
                const int colour = 1 + int(random() % 7);
                const int chains = random() % 3 == 0 ? int(random() % 10) : 0;
                codes[size_t(x)][size_t(y)] = colour * 10 + chains;
                ref.nums[x][y] = 1;
                ref.shown[x][y] = colour;
                ref.locks[x][y] = chains;
            }
        }
        const level::Missions missions = {
            {{11 + int(random() % 7), 1 + int(random() % 30)},
             {2, 1 + int(random() % 20)},
             {3 + int(random() % 3), 1 + int(random() % 3)},
             {random() % 2 ? 1 : 11 + int(random() % 7), 50 + int(random() % 400)}}};
        for (size_t k = 0; k < 4; ++k) ref.missions[k] = {missions[k].num, missions[k].count};
        Position p = Position::stage(codes, missions);
        expectSame(ref, p, -1);
        for (int step = 0; step < 40; ++step) {
            const int num = 1 + int(random() % 35);
            const Mask anchors = fittingAnchors(shape(num), p.filled);
            // A piece with no room skips this step only; it also keeps the modulo below from
            // dividing by zero.
            if (!anchors) continue;
            int pick = int(random() % unsigned(count(anchors)));
            // Each pass drops the lowest set bit, leaving the chosen anchor lowest. Bit 19 is then
            // x = 2, y = 3.
            Mask rest = anchors;
            while (pick--) rest &= rest - 1;
            const int bit = std::countr_zero(rest);
            const int refLines = ref.place(num, bit / 8, bit % 8);
            const PlaceResult r = place(p, shape(num), shape(num).base << bit);
            ASSERT_EQ(r.lines, refLines);
            crossings += refLines >= 2;
            expectSame(ref, p, step);
        }
    }
    EXPECT_GT(crossings, 100);  // the random boards do reach multi-line clears
}

TEST(MaskRules, FittingAnchorsAgreeWithTheGamesFitTest) {
    std::mt19937 random(3);
    for (int round = 0; round < 200; ++round) {
        Values v{};
        Mask filled = 0;
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y)
                if (random() % 3 == 0) {
                    v[x][y] = 1;
                    filled |= cellMask(x, y);
                }
        // Goes one past each end of the 1 to 35 played above, where both sides must still agree.
        for (int num = 0; num <= 36; ++num) {
            const Mask anchors = fittingAnchors(shape(num), filled);
            EXPECT_EQ(anchors != 0, Rules::enableBlock(v, BLOCKDATA::get(num))) << num;
            for (int x = 0; x < 8; ++x)
                for (int y = 0; y < 8; ++y)
                    ASSERT_EQ(bool(anchors >> bitOf(x, y) & 1), Rules::fitsAt(v, BLOCKDATA::get(num), x, y));
        }
    }
}

TEST(MaskRules, ChainedCellBreaksTwiceThenEmptiesAndCounts) {
    Codes codes{};
    for (int x = 0; x < 7; ++x) codes[size_t(x)][0] = 10;  // line y = 0 missing x = 7
    codes[3][0] = 32;                                      // colour 3, two chains
    Position p = Position::stage(codes, {{{13, 1}, {2, 9}, {0, 0}, {0, 0}}});
    for (int round = 0; round < 3; ++round) {
        const PlaceResult r = place(p, shape(7), cellMask(7, 0));
        EXPECT_EQ(r.lines, 1);
        // One point for the cell and ten for the line.
        EXPECT_EQ(r.points, 11);
        EXPECT_EQ(p.chainsAt(3, 0), std::max(0, 1 - round));
        EXPECT_EQ(bool(p.filled & cellMask(3, 0)), round < 2);
        EXPECT_EQ(p.missions[0].count, round < 2 ? 1 : 0);
        if (round < 2) {
            // Refill the rest of the line for the next clear.
            for (int x = 0; x < 7; ++x)
                if (x != 3) place(p, shape(7), cellMask(x, 0));
        }
    }
    // Three clears of one line each: 9 - 3 = 6, which also keeps the stage from being won.
    EXPECT_EQ(p.missions[1].count, 6);
    EXPECT_FALSE(p.won());
}

TEST(MaskRules, MissionSlotsFollowTheGamesCounting) {
    Codes codes{};
    // Fourteen cells of colour 3 fill both lines except at x = 0, where the two-cell piece goes.
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 2; ++y)
            if (!(x == 0 && y < 2)) codes[size_t(x)][size_t(y)] = 30;
    // Two lines at once: two steps of the lines mission and one of the two-line mission; four cells
    // too many for a colour target of 2 leave it at 0; a hidden slot with a target never completes.
    Position p = Position::stage(codes, {{{2, 5}, {3, 1}, {13, 2}, {0, 0}}});
    place(p, shape(20), cellMask(0, 0) | cellMask(0, 1));
    EXPECT_EQ(p.missions[0].count, 3);
    EXPECT_EQ(p.missions[1].count, 0);
    EXPECT_EQ(p.missions[2].count, 0);
    EXPECT_EQ(p.score, 2 + 30);
    EXPECT_FALSE(p.won());

    Position hidden = Position::stage(codes, {{{13, 1}, {0, 5}, {0, 0}, {0, 0}}});
    place(hidden, shape(20), cellMask(0, 0) | cellMask(0, 1));
    EXPECT_EQ(hidden.missions[0].count, 0);
    EXPECT_FALSE(hidden.won());

    // The piece alone gives 2 points; with 30 for the two lines the score is 32, past the target
    // of 30.
    Position score = Position::stage(codes, {{{1, 30}, {0, 0}, {0, 0}, {0, 0}}});
    EXPECT_FALSE(score.won());
    place(score, shape(20), cellMask(0, 0) | cellMask(0, 1));
    EXPECT_TRUE(score.won());
}

}  // namespace
