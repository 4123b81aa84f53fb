#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/support/Scenario.h"

namespace {

using scenario::Json;

class ClassicDeal : public ::testing::Test {
protected:
    scenario::Game game;

    std::vector<int> types() {
        std::vector<int> t;
        for (BLOCK* p : game.cm().pieces()) t.push_back(p->type);
        return t;
    }
    static bool within(const std::vector<int>& pool, int shape) {
        return std::find(pool.begin(), pool.end(), shape) != pool.end();
    }
};

// Deals 1 to 40 of a game, as the placement sequence makes them: every set is drawn from the pool the
// previous deals left, and the pool widens after the deals that bring the count to 5, 10 and 30.
TEST_F(ClassicDeal, ShapeTiersWidenAtTheSixthEleventhAndThirtyFirstDeal) {
    ClassicManager& cm = game.cm();
    cm.gameInit();
    ASSERT_EQ(cm.makeBlockTime, 1);
    for (int shape : types()) EXPECT_TRUE(within(Rules::tierShapes(1), shape));
    std::set<int> seenTiers;
    while (cm.makeBlockTime < 40) {
        const std::vector<int> before = Vars::blockList;
        cm.blockReset();
        for (int shape : types()) EXPECT_TRUE(within(before, shape)) << "deal " << cm.makeBlockTime;
        const int n = cm.makeBlockTime;
        int tier = 0;
        for (int t = 1; t <= 4; ++t)
            if (Vars::blockList == Rules::tierShapes(t)) tier = t;
        const int expected = n < 5 ? 1 : n < 10 ? 2 : n < 30 ? 3 : 4;
        EXPECT_EQ(tier, expected) << "after deal " << n;
        seenTiers.insert(tier);
    }
    EXPECT_EQ(seenTiers.size(), 4u);
}

// A set of three equal shapes is dealt again at once, and the re-deal counts: at the threshold it
// decides which count the tier rule sees.
TEST_F(ClassicDeal, ThreeEqualShapesAreDealtAgainAndTheRedealCounts) {
    ClassicManager& cm = game.cm();
    bool sawPlain = false, sawNested = false;
    for (int attempt = 0; attempt < 200 && !(sawPlain && sawNested); ++attempt) {
        // Two shapes only, so a third of the sets would come out equal.
        Vars::blockList = {7, 8};
        cm.makeBlockTime = 4;
        cm.blockReset();
        const std::vector<int> t = types();
        EXPECT_FALSE(t[0] == t[1] && t[1] == t[2]) << "three equal shapes are never shown";
        if (cm.makeBlockTime == 5) {
            sawPlain = true;
            EXPECT_EQ(Vars::blockList, Rules::tierShapes(2)) << "deal 5 selects the second tier";
        } else {
            sawNested = true;
            EXPECT_GT(cm.makeBlockTime, 5);
            EXPECT_EQ(Vars::blockList, (std::vector<int>{7, 8})) << "a count that skips 5 selects nothing";
        }
    }
    EXPECT_TRUE(sawPlain);
    EXPECT_TRUE(sawNested);
}

TEST_F(ClassicDeal, DealRebuildsEveryPieceAtHomeAndSlidesItIn) {
    game.cm().deal({11, 8, 2});
    ClassicManager& cm = game.cm();
    for (int slot = 0; slot < 3; ++slot) {
        const BLOCK& p = game.piece(slot);
        EXPECT_EQ(p.object().position.y, p.pos_Ori.y - 350) << "the slide-in starts below the slot";
        EXPECT_FALSE(p.used);
        EXPECT_TRUE(p.object().activeSelf());
    }
    EXPECT_TRUE(cm.touchEnable);
    EXPECT_EQ(cm.parkBlockCount, 0);
    game.wait(0.31);
    for (int slot = 0; slot < 3; ++slot) {
        const BLOCK& p = game.piece(slot);
        EXPECT_EQ(p.object().position.y, p.pos_Ori.y);
    }
    EXPECT_EQ(types(), (std::vector<int>{11, 8, 2}));
}

TEST_F(ClassicDeal, ScriptedDealCountsAsADealAndKeepsThreeEqualShapes) {
    const int before = game.cm().makeBlockTime;
    game.play("at 0 deal 8 8 8\n");
    EXPECT_EQ(types(), (std::vector<int>{8, 8, 8}));
    EXPECT_EQ(game.cm().makeBlockTime, before + 1);
    game.play("at 0 deal 8 8 36\n");
    EXPECT_EQ(types(), (std::vector<int>{8, 8, 8})) << "a shape outside the catalogue is refused";
}

// The third piece is dropped before the second one's lines are looked at: the deal belongs to the
// third piece's own placement, so the new set is not dealt under a piece that is still landing.
TEST_F(ClassicDeal, QuickThirdDropStillGetsAFullNewSet) {
    game.deal(7, 7, 7);
    const int deals = game.cm().makeBlockTime;
    game.play(game.dropLines(0, 0, 0));
    game.wait(0.5);
    game.play(game.dropLines(1, 2, 2) + game.dropLines(2, 4, 4, 0.22, 0.05));
    game.wait(0.8);
    Json d = game.dump();
    for (auto& p : d["pieces"]) {
        EXPECT_EQ(p["active"], true) << p["name"];
        EXPECT_EQ(p["used"], false) << p["name"];
    }
    EXPECT_EQ(game.cm().makeBlockTime, deals + 1);
    EXPECT_EQ(game.cm().parkBlockCount, 0);
    EXPECT_EQ(d["score"], 3);
}

TEST_F(ClassicDeal, EnableBlockFindsTheOnlyGapThatFits) {
    // Everything filled but (3, 4) and (3, 5): a gap of two along the second index.
    Values v{};
    for (auto& line : v) line.fill(1);
    v[3][4] = v[3][5] = 0;
    game.cm().setBoard(v);
    game.cm().deal({20, 19, 7});
    EXPECT_TRUE(game.cm().enableBlock(game.piece(0)));
    EXPECT_FALSE(game.cm().enableBlock(game.piece(1)));
    EXPECT_TRUE(game.cm().enableBlock(game.piece(2)));
    EXPECT_EQ(game.cm().grid.nums, v) << "the test changes nothing";
}

}  // namespace
