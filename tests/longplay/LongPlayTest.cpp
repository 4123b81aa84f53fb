#include <gtest/gtest.h>

#include "tests/longplay/LongPlay.h"

namespace {

// A short long play for every test run (`./run longplay` plays ten thousand games): a few hundred
// games through the rules and a dozen through the running game, each checked after every placement
// against the automatic player's model.
TEST(LongPlay, GamesThroughTheRulesKeepEveryInvariantAndAgreeWithTheModel) {
    longplay::Figures figures;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        auto failure = longplay::playByRules(seed, OCTO_ASSETS_DIR "/map", figures);
        ASSERT_FALSE(failure) << *failure << "\nreproduce with: octo_longplay --seed " << seed
                              << " --games 1 --runtime-every 0";
    }
    std::cout << "longplay: " << figures.text() << "\n";
    EXPECT_GT(figures.stagesWon, 10);
    EXPECT_GT(figures.gamesLost, 10);
    EXPECT_GT(figures.continues, 0);
}

TEST(LongPlay, GamesThroughTheRunningGameKeepEveryInvariantAndAgreeWithTheModel) {
    longplay::Figures figures;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        auto failure = longplay::play(seed, figures, OCTO_ASSETS_DIR);
        ASSERT_FALSE(failure) << *failure << "\nreproduce with: octo_longplay --seed " << seed
                              << " --games 1 --runtime-every 1";
    }
    std::cout << "longplay: " << figures.text() << "\n";
    EXPECT_GT(figures.stagesWon, 0);
    EXPECT_GT(figures.gamesLost, 0);
    EXPECT_GT(figures.classicGames, 0);
    EXPECT_GT(figures.continues, 0);
}

}  // namespace
