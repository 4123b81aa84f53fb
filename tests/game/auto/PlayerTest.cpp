/*
 * Checks the players and the dealing by their outcomes. A player gets a Position and a hand of
 * three shape numbers, and answers with a slot and an anchor cell, or with nothing when no piece
 * fits. The whole-game tests run playClassic on fixed seeds, so both sides of a comparison face
 * the same deals. The deal tests seed one random source and compare the pieces with the pool they
 * were drawn from.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/auto/Play.h"
#include "game/board/Rules.h"

namespace {

using namespace autoplay;

std::vector<int> allShapes() {
    return Rules::tierShapes(4);
}

TEST(AutoPlayer, TakesTheWinningPlacementWhenOneIsOnOffer) {
    std::array<std::array<int, 8>, 8> codes{};
    for (int x = 1; x < 8; ++x) codes[size_t(x)][4] = 20;
    // Code 20 is colour 2 without chains, and mission {2, 1} asks for one cleared line, so filling
    // (0, 4) wins at once.
    const Position p = Position::stage(codes, {{{2, 1}, {0, 0}, {0, 0}, {0, 0}}});
    AutoPlayer player;
    // Only the single cell at (0, 4) finishes the line; the bar and the square are offered first.
    const std::optional<Move> move = player.choose(p, {11, 8, 7});
    ASSERT_TRUE(move);
    EXPECT_EQ(move->slot, 2);
    EXPECT_EQ(move->x, 0);
    EXPECT_EQ(move->y, 4);
}

TEST(AutoPlayer, FindsNoMoveWhenNothingFitsAndSkipsPlacedPieces) {
    Values full{};
    for (auto& line : full) line.fill(1);
    full[0][0] = 0;
    const Position p = Position::classic(full);
    for (Player* player : std::initializer_list<Player*>{new AutoPlayer, new PlainPlayer}) {
        EXPECT_FALSE(player->choose(p, {8, 25, 11}));
        // Shape 0 marks a slot already played. The reported slot is the index in the hand as
        // given, so the single cell is still slot 2.
        const std::optional<Move> move = player->choose(p, {0, 25, 7});
        ASSERT_TRUE(move);
        EXPECT_EQ(move->slot, 2);
        EXPECT_EQ(move->x, 0);
        EXPECT_EQ(move->y, 0);
        delete player;
    }
}

TEST(AutoPlayer, SameSeedPlaysTheSameGame) {
    AutoPlayer a, b;
    const GameResult first = playClassic(11, a, 300);
    const GameResult second = playClassic(11, b, 300);
    EXPECT_EQ(first.score, second.score);
    EXPECT_EQ(first.moves, second.moves);
    // Two games without a single move would also compare equal, so the game must have got going.
    EXPECT_GT(first.moves, 0);
}

// Over the same deals the searching player far outscores the one that takes the first piece that fits.
TEST(AutoPlayer, OutscoresThePlainPlayerInClassic) {
    AutoPlayer bot;
    PlainPlayer plain;
    long botScore = 0, plainScore = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        botScore += playClassic(seed, bot, 400).score;
        plainScore += playClassic(seed, plain, 400).score;
    }
    EXPECT_GT(botScore, 5 * plainScore);
}

TEST(Deals, StageDealsComeFromThePoolAndAreNeverThreeOfAKind) {
    eng::Random random;
    random.seed(5);
    const std::vector<int> pool = {7, 8};
    for (int round = 0; round < 200; ++round) {
        const Hand hand = dealThree(pool, random);
        for (int piece : hand) EXPECT_TRUE(piece == 7 || piece == 8);
        EXPECT_FALSE(hand[0] == hand[1] && hand[1] == hand[2]);
    }
    EXPECT_EQ(dealThree({9}, random), (Hand{9, 9, 9}));  // one shape cannot differ
}

TEST(Deals, ClassicTiersWidenAtTheFifthTenthAndThirtiethDeal) {
    eng::Random random;
    random.seed(2);
    ClassicDeals deals;
    for (int n = 0; n < 40; ++n) {
        const int before = deals.makeBlockTime;
        // Copied first, because next() draws from the pool as it stands and can leave a wider one
        // for the following deal.
        const std::vector<int> pool = deals.blockList;
        const Hand hand = deals.next(random);
        for (int piece : hand) EXPECT_NE(std::find(pool.begin(), pool.end(), piece), pool.end());
        // The tier follows the count before the draw: 4 still gives tier 1, 5 gives tier 2, 10
        // tier 3 and 30 tier 4. A call that moves the count by more than one skips the pool
        // comparison, but its pieces are still checked.
        const int tier = before < 5 ? 1 : before < 10 ? 2 : before < 30 ? 3 : 4;
        if (deals.makeBlockTime == before + 1) {
            EXPECT_EQ(pool, Rules::tierShapes(tier)) << before;
        }
    }
    EXPECT_EQ(deals.blockList, allShapes());
}

}  // namespace
