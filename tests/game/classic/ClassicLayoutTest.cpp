/*
 * Checks where the classic screen puts its cells, slots, interface and controls, and that they
 * survive other window sizes. Two tests run a whole script through runScript and read the JSON it
 * returns. The others keep a live scenario::Game, feed it script lines, advance its clock and then
 * inspect its objects. Vars::screenWid is shared state, read only after the test's game has
 * started.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/Scenario.h"

namespace {

using scenario::Json;

// Neighbouring cells are 84 units apart: 588 units from -294 to 294 over 7 steps. Cell (3, 5) is
// therefore at x = -294 + 3 * 84 = -42 and y = -354 + 5 * 84 = 66, so y grows upwards.
TEST(ClassicLayout, BoardCellsSitOnTheirScreenLines) {
    scenario::DataDir data;
    auto out = scenario::runScript("at 0.1 find block_0,0\nat 0.1 find block_7,0\nat 0.1 find block_3,5\n",
                                   data.path());
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0],
              Json::parse(R"({"find":"block_0,0","exists":true,"active":true,"pos":[-294,-354,-300]})"));
    EXPECT_EQ(out[1],
              Json::parse(R"({"find":"block_7,0","exists":true,"active":true,"pos":[294,-354,-300]})"));
    EXPECT_EQ(out[2]["pos"], Json::parse("[-42, 66, -300]"));
}

TEST(ClassicLayout, StartsAGameWithThreePiecesAndAnEmptyBoard) {
    scenario::DataDir data;
    auto out = scenario::runScript("at 0.5 dump\n", data.path());
    ASSERT_EQ(out.size(), 1u);
    const Json& d = out[0];
    EXPECT_EQ(d["screen"], "CLASSIC");
    EXPECT_EQ(d["score"], 0);
    EXPECT_EQ(d["best"], 0);
    EXPECT_EQ(d["panel"]["shown"], false);
    EXPECT_EQ(d["prefs"]["playTime"], 1);
    EXPECT_EQ(d["sounds"], Json::parse(R"(["snd_gameSet"])"));
    ASSERT_EQ(d["pieces"].size(), 3u);
    // The script does not fix which shapes are dealt, so each type need only belong to tier 1.
    const std::vector<int> tier1 = Rules::tierShapes(1);
    const float slots[3] = {-230, 0, 230};
    for (int i = 0; i < 3; ++i) {
        const Json& p = d["pieces"][size_t(i)];
        EXPECT_EQ(p["name"], "block_" + std::to_string(i + 1));
        EXPECT_NE(std::find(tier1.begin(), tier1.end(), p["type"].get<int>()), tier1.end());
        EXPECT_EQ(p["pos"], Json::array({slots[i], -540, 0}));
    }
    for (auto& line : d["nums"])
        for (auto& v : line) EXPECT_EQ(v, 0);
}

// The factor is (1080 / 2340) / (540 / 960) = 0.4615 / 0.5625 = 0.8205. The slots are stored at
// -540 / 0.8205, about -658, so the scaled interface brings them back to -540.
TEST(ClassicLayout, TallScreenScalesTheInterfaceAndLowersTheSlots) {
    scenario::Game game(scenario::Start().size(1080, 2340));
    EXPECT_NEAR(Vars::screenWid, 0.8205, 0.001);
    eng::Object* ui = game.rt().find("gameUi");
    ASSERT_NE(ui, nullptr);
    EXPECT_FLOAT_EQ(ui->scale.x, Vars::screenWid);
    EXPECT_FLOAT_EQ(game.rt().find("bg")->scale.x, Vars::screenWid);
    EXPECT_NEAR(game.piece(0).pos_Ori.y, -540 / Vars::screenWid, 0.01);
    game.wait(0.35);  // the first set slides in
    EXPECT_NEAR(game.piece(0).object().worldPosition().y, -540, 0.5)
        << "the slots keep their place on screen";
    // A drop lands where the helper aims on this screen too.
    game.deal(8, 7, 7);
    game.play(game.dropLines(0, 1, 1));
    game.wait(0.3);
    EXPECT_EQ(game.cm().grid.nums[1][1], 5);
    EXPECT_EQ(game.cm().grid.nums[3][3], 5);
    EXPECT_EQ(game.cm().score, 9);
}

TEST(ClassicLayout, ControlsAreNamedAfterTheirOperations) {
    scenario::Game game;
    for (const char* name : {"pauseGame", "resumeGame", "goHome", "replay", "showGameView", "closeGameView",
                             "showRewardAds", "closeContinue"})
        EXPECT_NE(game.rt().find(name), nullptr) << name;
    // Scripts tap a control by its object name, so renaming one breaks them as well as the lookups
    // above.
    game.play("at 0 tap pauseGame\n");
    game.wait(0.15);
    EXPECT_TRUE(game.cm().isPause);
}

TEST(ClassicLayout, MainScreenLeadsIntoTheClassicGame) {
    scenario::Game game(scenario::Start().on(names::mainScreen));
    EXPECT_EQ(game.rt().screenName(), "MAIN");
    EXPECT_GT(Vars::screenWid, 0) << "the first screen does the first start";
    game.play("at 0 tap classicMode\n");
    game.wait(0.1);
    EXPECT_EQ(game.rt().screenName(), "CLASSIC");
    EXPECT_EQ(game.dump()["pieces"].size(), 3u);
}

TEST(ClassicLayout, EverySpriteAtRestIsCopiedToTheScreenOneToOne) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 2340}, std::pair{720, 1280}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        scenario::Game game(scenario::Start().size(w, h));
        // The 3 x 3 square held at (3, 0) would complete four lines: the two bottom rows, which
        // lack x 3 to 5, and columns 3 and 4, already filled from y 3 up.
        game.board("00056000 00042000 00031000 00027000 00065000 00000000 12300045 67100023");
        game.deal(8, 25, 7);
        EXPECT_EQ(scenario::stretched(game.rt()), std::vector<std::string>{}) << "at rest";
        // Held over the board: the held piece, its ghost and the marks of the lines it would clear.
        game.start(app::dropLines(game.rt(), game.piece(0), 3, 0, 0, 0.2, false));
        game.runTo(0.5);
        ASSERT_TRUE(game.rt().find("previewBlock")->activeSelf());
        EXPECT_EQ(scenario::stretched(game.rt()), std::vector<std::string>{}) << "holding";
        game.finish();
        // The held piece is let go at slot height first, so the paused check starts with nothing
        // in hand.
        game.play("at 0 release 0 -540\nat 0.1 tap pauseGame\n");
        game.wait(1);
        ASSERT_TRUE(game.cm().isPause);
        // The card keeps its slices (drawn whole it would be the biggest picture after the background).
        const auto paused = scenario::stretched(game.rt());
        // An empty list passes too: the panel may be stretched but need not be.
        EXPECT_TRUE(
            std::all_of(paused.begin(), paused.end(), [](const std::string& n) { return n == "panel"; }))
            << "paused: " << testing::PrintToString(paused);
    }
}

}  // namespace
