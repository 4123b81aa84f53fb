#include <gtest/gtest.h>

#include "tests/longplay/LongPlay.h"

namespace {

// A short long play for every test run; `./run longplay` plays ten thousand games.
TEST(LongPlay, TheAutomaticPlayersGamesThroughTheRealGameKeepEveryInvariant) {
    longplay::Figures figures;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        auto failure = longplay::play(seed, figures);
        ASSERT_FALSE(failure) << *failure << "\nreproduce with: octo_longplay --seed " << seed << " --games 1";
    }
    std::cout << "longplay: " << figures.text() << "\n";
    EXPECT_GT(figures.stagesWon, 0);
    EXPECT_GT(figures.gamesLost, 0);
    EXPECT_GT(figures.classicGames, 0);
}

}  // namespace
