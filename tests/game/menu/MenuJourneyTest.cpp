// A player's first minutes, headless, from the menu the program starts on: the classic game and back,
// the first stage won, and the menu again with the second stage waiting.
#include <gtest/gtest.h>

#include "game/ground/Names.h"
#include "tests/game/stage/StageAssets.h"
#include "tests/support/Scenario.h"

namespace {

using scenario::Json;

// One cell of colour 1 in a bottom row that a single cell at x = 7 completes: the one mission, done.
const std::string kOneDropStage = stagetest::levelText("", {"11_1"}, {"20,20,20,10,20,20,20,0,"});

TEST(MenuJourney, ClassicAndHomeThenTheFirstStageWonLeavesTheSecondCurrent) {
    stagetest::StageAssets assets;
    assets.level(1, kOneDropStage);
    assets.level(2, kOneDropStage);
    scenario::Start how;
    how.screen = app::Options().screen;  // where the program itself starts
    scenario::Game game(how.desktop().assetsAt(assets.dir()));

    // Each step's script, then a dump once it has settled.
    auto step = [&](const std::string& script, double settled = 0.9) {
        auto d = game.play(script + "at " + std::to_string(settled) + " dump\n");
        return d.empty() ? Json() : d.back();
    };

    const Json menu = step("");
    EXPECT_EQ(menu["screen"], names::mainScreen) << "the program starts at the menu";
    ASSERT_EQ(menu["stages"].size(), 300u);
    EXPECT_EQ(menu["stages"][0], "current");
    EXPECT_EQ(menu["stages"][1], "locked");

    const Json classic = step("at 0 tap classicMode\n");
    EXPECT_EQ(classic["screen"], names::classicScreen);
    EXPECT_EQ(classic["score"], 0);

    const Json home = step("at 0 tap pauseGame\nat 0.3 tap goHome\n");
    EXPECT_EQ(home["screen"], names::mainScreen);
    EXPECT_EQ(home["stages"][0], "current") << "a classic game clears no stage";

    const Json stage = step("at 0 tap STAGE 1\n");
    EXPECT_EQ(stage["screen"], names::levelScreen);
    EXPECT_EQ(stage["level"], 1);
    EXPECT_EQ(stage["preview"], true) << "the stage opens with its missions shown";

    // The preview closed, one single cell dealt and dropped where it completes the row.
    game.play("at 0 key back\n");
    game.wait(0.4);
    game.deal(7, 7, 7);
    const Json won = step(game.dropLines(0, 7, 0), 2.0);
    EXPECT_EQ(won["screen"], names::levelScreen);
    EXPECT_EQ(won["panel"]["clear"], true);
    EXPECT_EQ(won["prefs"]["clearLevel"], 1);

    const Json after = step("at 0 tap goHome\n");
    EXPECT_EQ(after["screen"], names::mainScreen);
    ASSERT_EQ(after["stages"].size(), 300u);
    EXPECT_EQ(after["stages"][0], "open");
    EXPECT_EQ(after["stages"][1], "current");
    EXPECT_EQ(after["stages"][2], "locked");
    EXPECT_FLOAT_EQ(after["scrollTarget"].get<float>(), 0) << "the first row stays in view";
}

}  // namespace
