/*
 * Pins down the numbers behind scoring and layout: points for completed lines, the shape pool of
 * each tier, the score thresholds that are reported, and the centre of a board cell. Line points
 * and thresholds run from tables in which each row is a separate test, while tiers and cell
 * centres are compared directly. The functions are called with plain values, so the tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/board/Rules.h"

namespace {

struct LinesCase {
    int lines;
    int bonus;
    int score;
};

class LinePoints : public testing::TestWithParam<LinesCase> {};

// The score is 10 * lines + bonus, so two lines give 20 + 10 = 30 and six give 60 + 240 = 300.
TEST_P(LinePoints, TenALinePlusTheMultiLineBonus) {
    const LinesCase& c = GetParam();
    EXPECT_EQ(Rules::lineBonus(c.lines), c.bonus);
    EXPECT_EQ(Rules::lineScore(c.lines), c.score);
}

// The bonus grows by 10, 20, 30 and 40 up to five lines and jumps to 240 at six. Seven lines get
// none, leaving 70.
INSTANTIATE_TEST_SUITE_P(Counts, LinePoints,
                         testing::Values(LinesCase{0, 0, 0}, LinesCase{1, 0, 10}, LinesCase{2, 10, 30},
                                         LinesCase{3, 30, 60}, LinesCase{4, 60, 100}, LinesCase{5, 100, 150},
                                         LinesCase{6, 240, 300}, LinesCase{7, 0, 70}));

TEST(Tiers, EachTierWidensThePreviousOneInDealingOrder) {
    const std::vector<int> tier1 = {14, 25, 1, 30, 8, 32, 21, 11, 7};
    // Each wider pool starts as a copy of the one before, because the vectors are compared element
    // by element and the order counts.
    std::vector<int> tier2 = tier1;
    tier2.insert(tier2.end(), {20, 27});
    std::vector<int> tier3 = tier2;
    tier3.insert(tier3.end(), {19, 2});
    // The last tier is plain ascending order from 1 to 35, so it contains the third tier's shapes
    // without keeping their order.
    std::vector<int> tier4;
    for (int shape = 1; shape <= 35; ++shape) tier4.push_back(shape);

    EXPECT_EQ(Rules::tierShapes(1), tier1);
    EXPECT_EQ(Rules::tierShapes(2), tier2);
    EXPECT_EQ(Rules::tierShapes(3), tier3);
    EXPECT_EQ(Rules::tierShapes(4), tier4);
}

TEST(Tiers, UnknownTierIsEmpty) {
    for (int num : {0, 5, -1}) EXPECT_TRUE(Rules::tierShapes(num).empty()) << "tier " << num;
}

struct AchievementCase {
    int best;
    int score;
    int achievement;
};

class ScoreAchievement : public testing::TestWithParam<AchievementCase> {};

// A threshold is reported when best < threshold <= score, as its index, and -1 means none. Going
// from 480 to 2100 passes both 500 and 2000, but the result is 0, the lower one.
TEST_P(ScoreAchievement, FirstThresholdPassedForTheFirstTimeIsReported) {
    const AchievementCase& c = GetParam();
    EXPECT_EQ(Rules::scoreAchievement(c.best, c.score), c.achievement)
        << "best " << c.best << ", score " << c.score;
}

INSTANTIATE_TEST_SUITE_P(Raises, ScoreAchievement,
                         testing::Values(AchievementCase{480, 510, 0},     //
                                         AchievementCase{510, 530, -1},    // 500 already passed
                                         AchievementCase{499, 500, 0},     // the threshold itself counts
                                         AchievementCase{500, 500, -1},    // not above the best
                                         AchievementCase{1200, 1000, -1},  // below the best
                                         AchievementCase{1200, 1999, -1},  //
                                         AchievementCase{1200, 2000, 2},   //
                                         AchievementCase{1999, 2000, 2},   //
                                         AchievementCase{2999, 3000, 3},   //
                                         AchievementCase{4999, 5000, 4},   //
                                         AchievementCase{5000, 9000, -1},  // all passed
                                         AchievementCase{480, 2100, 0},    // one report per raise, the lowest
                                         AchievementCase{0, 10, -1}));

// Neighbouring centres are 84 units apart: cell (3, 5) is at -294 + 3 * 84 = -42 and -354 + 5 * 84
// = 66. The vertical range -354 to 234 has its middle at -60.
TEST(CellCenter, BoardSitsCentredAndSixtyUnitsDown) {
    EXPECT_EQ(Rules::cellCenter(0, 0), (std::pair<float, float>{-294, -354}));
    EXPECT_EQ(Rules::cellCenter(7, 0), (std::pair<float, float>{294, -354}));
    EXPECT_EQ(Rules::cellCenter(0, 7), (std::pair<float, float>{-294, 234}));
    EXPECT_EQ(Rules::cellCenter(3, 5), (std::pair<float, float>{-42, 66}));
}

}  // namespace
