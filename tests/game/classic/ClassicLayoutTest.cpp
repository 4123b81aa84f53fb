/*
 * Checks where the classic game puts its board, pieces and controls for a range of window sizes,
 * upright and sideways. Two tests run a whole script and read the printed results; the others keep
 * a live game and look objects up by name or through the manager. On-screen piece positions are
 * read after the opening slide-in, because until then a piece sits below its slot. Several tests
 * finish with an aimed drop, which ties the drawn layout to the cells the game logic fills.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/board/Geometry.h"
#include "game/ui/Kit.h"
#include "tests/support/Scenario.h"

namespace {

using scenario::Json;

TEST(ClassicLayout, BoardCellsSitOnTheirScreenLines) {
    scenario::DataDir data;
    auto out = scenario::runScript("at 0.1 find block_0,0\nat 0.1 find block_7,0\nat 0.1 find block_3,5\n",
                                   data.path());
    ASSERT_EQ(out.size(), 3u);
    // The first index runs along x and the second along y, with a pitch of 84 units. Cell (7, 0)
    // is therefore at -294 + 7 * 84 = 294, and cell (3, 5) at x = -294 + 252 = -42 and y = -354 +
    // 420 = 66.
    EXPECT_EQ(out[0],
              Json::parse(R"({"find":"block_0,0","exists":true,"active":true,"pos":[-294,-354,-300]})"));
    EXPECT_EQ(out[1],
              Json::parse(R"({"find":"block_7,0","exists":true,"active":true,"pos":[294,-354,-300]})"));
    EXPECT_EQ(out[2]["pos"], Json::parse("[-42, 66, -300]"));
}

// The dump is taken at 0.5 s, when the first set has finished sliding in, so the pieces are
// expected exactly in their slots.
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
    // The whole list is compared, so an extra cue at the start fails the test as surely as a
    // missing one.
    EXPECT_EQ(d["sounds"], Json::parse(R"(["snd_gameSet"])"));
    ASSERT_EQ(d["pieces"].size(), 3u);
    // The opening deal brings the count to 1, and the pool first widens when the count reaches 5,
    // so these three shapes must come from the first tier.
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

TEST(ClassicLayout, TallScreenScalesTheInterfaceAndLowersTheSlots) {
    scenario::Game game(scenario::Start().size(1080, 2340));
    // The scale is the window's ratio measured against 9:16: 1080 / 2340 = 0.4615, and 0.4615 /
    // 0.5625 = 0.8205.
    EXPECT_NEAR(Vars::screenWid, 0.8205, 0.001);
    eng::Object* ui = game.rt().find("gameUi");
    ASSERT_NE(ui, nullptr);
    EXPECT_FLOAT_EQ(ui->scale.x, Vars::screenWid);
    EXPECT_FLOAT_EQ(game.rt().find("bg")->scale.x, Vars::screenWid);
    // The home position is local to the scaled interface, so it has to be divided by the scale:
    // -540 / 0.8205 is about -658, which the parent's scale turns back into -540 in world units.
    EXPECT_NEAR(game.piece(0).pos_Ori.y, -540 / Vars::screenWid, 0.01);
    game.wait(0.35);  // the first set slides in
    EXPECT_NEAR(game.piece(0).object().worldPosition().y, -540, 0.5)
        << "the slots keep their place on screen";
    // A drop lands where the helper aims on this screen too.
    game.deal(8, 7, 7);
    game.play(game.dropLines(0, 1, 1));
    game.wait(0.3);
    // Shape 8 is the 3 x 3 square, so an anchor on (1, 1) fills up to (3, 3). The two opposite
    // corners are checked, and nine cells without a completed line score 9.
    EXPECT_EQ(game.cm().grid.nums[1][1], 5);
    EXPECT_EQ(game.cm().grid.nums[3][3], 5);
    EXPECT_EQ(game.cm().score, 9);
}

TEST(ClassicLayout, ControlsAreNamedAfterTheirOperations) {
    scenario::Game game;
    // No panel has been opened yet, so the controls of closed panels must already be found by
    // name. Script taps use these same names.
    for (const char* name : {"pauseGame", "resumeGame", "goHome", "replay", "showGameView", "closeGameView",
                             "showRewardAds", "closeContinue"})
        EXPECT_NE(game.rt().find(name), nullptr) << name;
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
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 2340}, std::pair{720, 1280}, std::pair{844, 390},
                        std::pair{1180, 820}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        scenario::Game game(scenario::Start().size(w, h));
        // The last row string is the bottom line. In the two bottom lines only x = 3 to 5 is
        // empty, so the 3 x 3 square held at (3, 0) would complete both and bring up their marks.
        game.board("00056000 00042000 00031000 00027000 00065000 00000000 12300045 67100023");
        game.deal(8, 25, 7);
        EXPECT_EQ(scenario::stretched(game.rt()), std::vector<std::string>{}) << "at rest";
        // Held over the board: the held piece, its ghost and the marks of the lines it would clear.
        game.start(app::dropLines(game.rt(), game.piece(0), 3, 0, 0, 0.2, false));
        game.runTo(0.5);
        // Without this the check below could pass with no ghost on screen to look at.
        ASSERT_TRUE(game.rt().find("previewBlock")->activeSelf());
        EXPECT_EQ(scenario::stretched(game.rt()), std::vector<std::string>{}) << "holding";
        game.finish();
        // The held piece is let go before the pause is tapped, and the second that follows gives
        // the panel time to open and come to rest.
        game.play("at 0 release 0 -540\nat 0.1 tap pauseGame\n");
        game.wait(1);
        ASSERT_TRUE(game.cm().isPause);
        // The card keeps its slices (drawn whole it would be the biggest picture after the background).
        const auto paused = scenario::stretched(game.rt());
        // An empty list also passes: the panel may be stretched, but nothing else may.
        EXPECT_TRUE(
            std::all_of(paused.begin(), paused.end(), [](const std::string& n) { return n == "panel"; }))
            << "paused: " << testing::PrintToString(paused);
    }
}

// Window pixels a unit of `o` spans: how large it is on screen.
float shownScale(scenario::Game& game, const eng::Object& o) {
    return o.worldScale().x * game.rt().pixelsPerUnit();
}

// A control's box on screen, in canvas units.
struct Box {
    float left, right, bottom, top;
};
// Takes the object's world position as the middle of the box and its size in the object's own
// units. A size of 400 at scale 0.5 around x = 100 gives left 0 and right 200.
Box boxOf(const eng::Object& o, eng::Vec2 size) {
    const eng::Vec3 at = o.worldPosition(), scale = o.worldScale();
    return {at.x - size.x * scale.x / 2, at.x + size.x * scale.x / 2, at.y - size.y * scale.y / 2,
            at.y + size.y * scale.y / 2};
}

TEST(ClassicLayout, SidewaysTheBoardStandsBetweenTheFiguresAndThePiecesAsLargeAsUpright) {
    for (auto [w, h] : {std::pair{844, 390}, std::pair{1180, 820}, std::pair{1920, 1080}, std::pair{2560, 1080},
                        std::pair{1000, 900}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        float pause = 0, piece = 0;
        {
            // Width and height are swapped to get the same window upright as the reference. The
            // inner block ends this game before the sideways one starts, since both set the static
            // values in Vars.
            scenario::Game upright(scenario::Start().size(h, w));
            upright.wait(0.35);
            pause = shownScale(upright, *upright.rt().find("pauseGame"));
            piece = shownScale(upright, upright.piece(0).object());
        }
        scenario::Game game(scenario::Start().size(w, h));
        game.wait(0.35);
        eng::Runtime& rt = game.rt();
        EXPECT_GE(shownScale(game, *rt.find("pauseGame")), pause * 0.999f);
        const eng::Vec2 screen = ui::visibleCanvas(rt);
        const Box board = boxOf(*rt.find("boardFrame"), {BoardGeometry::width, BoardGeometry::height});
        const Box pauseBox = boxOf(*rt.find("pauseGame"), {ui::kDisc * 0.8f, ui::kDisc * 0.8f});
        EXPECT_LT(pauseBox.right, board.left) << "the pause button stands left of the board";
        EXPECT_GT(pauseBox.left, -screen.x / 2);
        EXPECT_LT(pauseBox.top, screen.y / 2);
        EXPECT_LT(board.top, screen.y / 2);
        EXPECT_GT(board.bottom, -screen.y / 2);
        // Holds the lower edge of the box before, starting with the top of the screen. Comparing
        // each piece with it proves both the order from top to bottom and that no touch areas
        // overlap.
        float above = screen.y / 2;
        for (int slot = 0; slot < 3; ++slot) {
            const eng::Object& p = game.piece(slot).object();
            EXPECT_GE(shownScale(game, p), piece * 0.999f) << "piece " << slot;
            const Box b = boxOf(p, {400, 400});  // its touch area
            EXPECT_GT(b.left, board.right) << "piece " << slot << " stands right of the board";
            EXPECT_LT(b.right, screen.x / 2);
            EXPECT_LE(b.top, above + 0.01f) << "piece " << slot << " stands under the one before";
            EXPECT_GT(b.bottom, -screen.y / 2);
            above = b.bottom;
        }
        // A drop lands where the helper aims, the piece coming from the side.
        game.deal(8, 7, 7);
        game.play(game.dropLines(0, 1, 1));
        game.wait(0.3);
        EXPECT_EQ(game.cm().grid.nums[1][1], 5);
        EXPECT_EQ(game.cm().grid.nums[3][3], 5);
        EXPECT_EQ(game.cm().score, 9);
    }
}

TEST(ClassicLayout, TurningTheWindowRearrangesTheGameAndTurningItBackRestoresIt) {
    scenario::Game game(scenario::Start().size(390, 844));
    game.wait(0.35);
    eng::Runtime& rt = game.rt();
    // The first piece is left out because the sideways drop places it on the board before the
    // window is turned back.
    const char* parts[] = {"pauseGame", "scoreTxt", "bestTxt", "header", "block_2", "block_3", "card"};
    std::vector<eng::Vec3> upright;
    for (const char* name : parts) upright.push_back(rt.find(name)->worldPosition());
    game.play("at 0 resize 844 390\n");
    game.wait(0.1);
    // The ratio rule of the tall screen would give about 3.85 for this window, so this also shows
    // that the sideways arrangement has a scale of its own.
    EXPECT_FLOAT_EQ(rt.find("gameUi")->scale.x, 16.0f / 9);
    EXPECT_FLOAT_EQ(game.piece(0).object().position.x, WideGeometry::sideX);
    EXPECT_FLOAT_EQ(game.piece(2).object().position.y, WideGeometry::slotY(2));
    EXPECT_LT(rt.find("pauseGame")->worldPosition().x, rt.find("boardFrame")->worldPosition().x - 400);
    game.deal(8, 7, 7);
    game.play(game.dropLines(0, 1, 1));
    game.wait(0.3);
    EXPECT_EQ(game.cm().grid.nums[1][1], 5) << "a drop sideways";
    game.play("at 0 resize 390 844\n");
    game.wait(0.4);
    // World positions are compared, so a scale or a parent left in its sideways state shows up
    // here as well as a wrong local position.
    for (size_t i = 0; i < std::size(parts); ++i) {
        const eng::Vec3 now = rt.find(parts[i])->worldPosition();
        EXPECT_NEAR(now.x, upright[i].x, 0.01) << parts[i];
        EXPECT_NEAR(now.y, upright[i].y, 0.01) << parts[i];
    }
}

}  // namespace
