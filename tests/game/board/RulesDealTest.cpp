/*
 * Checks how three shapes are drawn from a pool. A set of three equal shapes is drawn again, and
 * rounds tells how many sets were drawn, the accepted one included. The redraw test replays the
 * same seed through drawShape to see the rejected sets as well. Pools that cannot give differing
 * shapes must still end after one round.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/Random.h"
#include "game/board/Rules.h"

namespace {

bool allSame(const std::array<int, 3>& s) {
    return s[0] == s[1] && s[1] == s[2];
}

TEST(Deal, DrawsEveryShapeFromThePoolAndNeverShowsThreeEqual) {
    const std::vector<int> pool = {14, 25, 1};
    eng::Random random;
    random.seed(5);
    for (int n = 0; n < 300; ++n) {
        const Rules::Deal deal = Rules::dealShapes(pool, random);
        EXPECT_FALSE(allSame(deal.shapes));
        for (int shape : deal.shapes) EXPECT_NE(std::find(pool.begin(), pool.end(), shape), pool.end());
    }
}

// The deal is the sets drawn one after another from the same source: every set before the last was
// three equal shapes, and each counts.
TEST(Deal, ThreeEqualShapesAreDrawnAgainAndEverySetCounts) {
    // Three of the four entries are the same shape, so if each entry is equally likely, 28 of 64
    // sets come out equal.
    const std::vector<int> pool = {7, 7, 7, 8};  // three equal shapes are likely
    int redrawn = 0;
    for (uint32_t seed = 0; seed < 50; ++seed) {
        // Both sources start from the same seed and stay in step only if dealShapes takes nothing
        // from its source but three drawShape calls per set, in slot order.
        eng::Random random, replay;
        random.seed(seed);
        replay.seed(seed);
        const Rules::Deal deal = Rules::dealShapes(pool, random);
        ASSERT_GE(deal.rounds, 1);
        for (int round = 1; round <= deal.rounds; ++round) {
            std::array<int, 3> set{};
            for (int& shape : set) shape = Rules::drawShape(pool, replay);
            // With rounds = 2, the first replayed set must be three equal shapes and the second
            // must be the deal.
            if (round < deal.rounds) {
                EXPECT_TRUE(allSame(set)) << "seed " << seed << ": only three equal shapes are drawn again";
            } else {
                EXPECT_EQ(set, deal.shapes) << "seed " << seed;
            }
        }
        if (deal.rounds > 1) ++redrawn;
    }
    // Without a redraw in at least one seed, the check on rejected sets would never have run.
    EXPECT_GT(redrawn, 0) << "some seed drew three equal shapes first";
}

TEST(Deal, APoolThatCannotDifferDealsItsShapeOnceAndAnEmptyPoolDealsNone) {
    eng::Random random;
    // Two entries but one shape: drawing until the shapes differ would never end, so the equal set
    // is accepted.
    const Rules::Deal one = Rules::dealShapes({5, 5}, random);
    EXPECT_EQ(one.shapes, (std::array<int, 3>{5, 5, 5}));
    EXPECT_EQ(one.rounds, 1);
    const Rules::Deal none = Rules::dealShapes({}, random);
    // Shape 0 has no cells, so an empty pool yields three empty pieces.
    EXPECT_EQ(none.shapes, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(none.rounds, 1);
}

}  // namespace
