// The window around the classic game: a resize lays it out as a fresh start at that size would, the
// pieces still land where they are drawn, going to the background pauses, and key A deals afresh only
// in test mode.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "tests/support/Scenario.h"

namespace {

using scenario::Json;

// What a frame shows, with the textures' pixel sizes but not their ids (two runs number them apart):
// one line per quad or label, positions to half a pixel.
std::vector<std::string> picture(const eng::DrawList& list) {
    // Doubles before rounding, so 10.2 becomes 20 and 10.3 becomes 21: differences well under half
    // a pixel usually vanish. Alpha is passed in times 100, so an alpha of 0.5 prints as 100.
    auto r = [](float v) { return std::to_string(std::lround(v * 2)); };
    std::vector<std::string> out;
    for (const auto& item : list.items) {
        if (item.isText) {
            const auto& t = item.text;
            out.push_back("text " + t.text + " " + r(t.x) + "," + r(t.y) + " " + r(t.sizePx));
        } else {
            const auto& q = item.quad;
            out.push_back("quad " + r(q.dstX) + "," + r(q.dstY) + " " + r(q.dstW) + "x" + r(q.dstH) +
                          " src " + r(q.srcW) + "x" + r(q.srcH) + " a" + r(q.color.a * 100));
        }
    }
    return out;
}

struct Shape {
    int width, height;
};

// Each test in this suite runs once per Shape listed in the instantiation below, one tall and one
// wide.
class Resize : public ::testing::TestWithParam<Shape> {};

TEST_P(Resize, TheGameIsLaidOutAsAFreshStartAtTheNewSizeWouldBe) {
    const Shape to = GetParam();
    scenario::Game fresh(scenario::Start().size(to.width, to.height));
    // One second here equals the half second before the resize plus the half second of script
    // after it in the other game, so both pictures are taken at the same age.
    fresh.wait(1.0);

    scenario::Game resized;
    resized.wait(0.5);
    const std::string shot = (std::filesystem::path(resized.dataDir()) / "resized.png").string();
    resized.play("at 0 resize " + std::to_string(to.width) + " " + std::to_string(to.height) +
                 "\nat 0.5 screenshot " + shot + "\n");
    EXPECT_EQ(resized.rt().screenWidth(), to.width);
    EXPECT_EQ(resized.rt().screenHeight(), to.height);
    // Vars::screenWid is shared by both games in the process, so it is read after the resized game
    // has run, not between the two.
    EXPECT_FLOAT_EQ(Vars::screenWid, Vars::screenWidthFactor(to.width, to.height));
    EXPECT_TRUE(std::filesystem::exists(shot));
    // Compares the lists line by line, so the order of drawing has to match as well as the
    // positions, sizes and alpha.
    EXPECT_EQ(picture(resized.rt().lastDrawList()), picture(fresh.rt().lastDrawList()))
        << "the same picture, the atlas drawn at the new density";
}

TEST_P(Resize, APieceDroppedAfterTheResizeLandsOnTheCellItIsDrawnOver) {
    const Shape to = GetParam();
    scenario::Game game;
    game.deal(7, 7, 7);
    game.play("at 0 resize " + std::to_string(to.width) + " " + std::to_string(to.height) + "\n");
    // dropLines is called only after the resize has been played, so its coordinates come from the
    // new layout. Joining both into one script would work out the drop from the old one.
    game.play(game.dropLines(0, 3, 4));
    game.wait(0.5);
    EXPECT_NE(game.cm().grid.nums[3][4], 0);
    EXPECT_EQ(game.cm().score, 1);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Resize, ::testing::Values(Shape{400, 1000}, Shape{1280, 800}),
                         [](const auto& info) {
                             // Gives names such as 400x1000. GoogleTest accepts only letters,
                             // digits and underscores in a parameter name, so a separator like a
                             // dash would not do.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST(Window, GoingToTheBackgroundPausesTheGameAndItStaysPausedOnReturn) {
    scenario::Game game;
    // The first dump falls between background and foreground, the second after the return, so d[0]
    // shows the pause being set and d[1] shows that coming back does not lift it.
    auto d = game.play("at 0.5 background\nat 0.8 dump\nat 1.0 foreground\nat 1.2 dump\n");
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]["isPause"], true);
    EXPECT_EQ(d[0]["panel"]["pause"], true);
    EXPECT_EQ(d[1]["isPause"], true);
    EXPECT_EQ(d[1]["panel"]["shown"], true);
}

struct KeyA {
    bool testMode;
    bool dealsAfresh;
};

class LetterKeyA : public ::testing::TestWithParam<KeyA> {};

TEST_P(LetterKeyA, DealsAfreshOnlyInTestMode) {
    scenario::Game game;
    game.deal(7, 8, 9);
    Vars::isTest = GetParam().testMode;
    // Dealing 7, 8, 9 may itself have moved the counter, so the count is taken after it and the
    // test looks only at the change the key makes.
    const int deals = game.cm().makeBlockTime;
    game.play("at 0 key a\n");
    game.wait(0.4);
    EXPECT_EQ(game.cm().makeBlockTime, deals + (GetParam().dealsAfresh ? 1 : 0));
    // Without a fresh deal the three pieces must still be the ones dealt above. In test mode the
    // new pieces are not checked, only that the counter rose by one.
    if (!GetParam().dealsAfresh) {
        EXPECT_EQ(game.piece(0).type, 7);
        EXPECT_EQ(game.piece(1).type, 8);
        EXPECT_EQ(game.piece(2).type, 9);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, LetterKeyA, ::testing::Values(KeyA{false, false}, KeyA{true, true}),
                         [](const auto& info) { return info.param.testMode ? "TestMode" : "PlayersBuild"; });

}  // namespace
