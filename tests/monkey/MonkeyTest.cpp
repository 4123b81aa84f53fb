#include <gtest/gtest.h>

#include "tests/monkey/Monkey.h"

namespace {

// A short monkey for every test run; `./run monkey` runs a long one. The assets are named, so the
// stages and the fonts are there as in a player's game.
TEST(Monkey, RandomPlayOnEveryScreenBreaksNoInvariantAndReachesTheEndOfGames) {
    monkey::Figures figures;
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        auto failure = monkey::play(seed, 3600, figures, OCTO_ASSETS_DIR);
        ASSERT_FALSE(failure) << "seed " << seed << ": " << *failure
                              << "\nreproduce with: octo_monkey --seed " << seed << " --runs 1 --frames 3600";
    }
    std::cout << "monkey: " << figures.text() << "\n";
    EXPECT_GT(figures.gameOvers, 0) << "the steering no longer reaches a lost game";
    EXPECT_GT(figures.continues, 0) << "the steering no longer reaches a continue";
}

}  // namespace
