#include <gtest/gtest.h>

#include "game/board/PreviewBlock.h"
#include "tests/support/Scenario.h"

namespace {

using scenario::Json;
using scenario::num;
using scenario::played;

class ClassicDrag : public ::testing::Test {
protected:
    scenario::Game game;

    // Script lines that pick up the piece of `slot` and hold it with its anchor over cell (x, y).
    std::string hold(int slot, int x, int y) {
        auto [px, py] = game.pressFor(slot);
        auto [mx, my] = game.pointerFor(slot, x, y);
        char buf[160];
        std::snprintf(buf, sizeof buf, "at 0 press %f %f\nat 0.05 move %f %f\n", px, py, mx, my);
        return buf;
    }
    std::string moveTo(float x, float y, double t = 0) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "at %f move %f %f\n", t, x, y);
        return buf;
    }
    std::string release(double t = 0) { return "at " + std::to_string(t) + " release 0 0\n"; }
    int marked() {
        int n = 0;
        for (int x = 0; x < G::rows; ++x)
            for (int y = 0; y < G::cols; ++y) n += game.cell(x, y).preCheck->object().activeSelf() ? 1 : 0;
        return n;
    }
    eng::Object& ghost() { return game.cm().previewBlock->object(); }
};

// Drags a one-cell piece along `path` (points in the interface's own units) on a screen of w x h
// pixels, and returns, at each point, where the piece is held relative to the finger, also in the
// interface's units.
std::vector<eng::Vec2> heldOffsets(int w, int h, const std::vector<eng::Vec2>& path) {
    scenario::Game game(scenario::Start().size(w, h));
    game.deal(7, 7, 7);
    const float s = game.cm().gameUi->scale.y;
    auto [px, py] = game.pressFor(0);
    std::string script = "at 0 press " + std::to_string(px) + " " + std::to_string(py) + "\n";
    for (size_t i = 0; i < path.size(); ++i)
        script += "at " + std::to_string(0.1 * double(i + 1)) + " move " + std::to_string(s * path[i].x) +
                  " " + std::to_string(s * path[i].y) + "\n";
    game.start(script);
    std::vector<eng::Vec2> offsets;
    for (size_t i = 0; i < path.size(); ++i) {
        game.runTo(0.1 * double(i + 1));
        const eng::Vec3 at = game.piece(0).object().worldPosition();
        offsets.push_back({at.x / s - path[i].x, at.y / s - path[i].y});
    }
    game.finish();
    return offsets;
}

// On a tall screen the interface is scaled down; the finger's movement is scaled with it, so the held
// piece stays where it is beside the finger on a 9:16 screen, all the way across the board.
TEST(ClassicHand, HeldPieceKeepsItsPlaceBesideTheFingerOnATallScreen) {
    std::vector<eng::Vec2> path;
    for (int i = 0; i < 9; ++i) path.push_back({-300.0f + 75.0f * float(i), -350.0f + 50.0f * float(i)});
    const std::vector<eng::Vec2> tall = heldOffsets(1080, 2340, path);
    const std::vector<eng::Vec2> reference = heldOffsets(540, 960, path);
    ASSERT_EQ(tall.size(), path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        EXPECT_NEAR(tall[i].y, tall[0].y, 0.5) << "the lift above the finger stays, point " << i;
        EXPECT_NEAR(tall[i].x, reference[i].x, 0.5) << "point " << i;
        EXPECT_NEAR(tall[i].y, reference[i].y, 0.5) << "point " << i;
    }
    EXPECT_GT(tall[0].y, 100) << "held above the finger";
}

TEST_F(ClassicDrag, HeldPieceShowsItsGhostAndMarksTheLinesItWouldComplete) {
    // A single cell at (3, 0) would complete the bottom line and the column x = 3.
    Values v{};
    for (int i = 0; i < 8; ++i) v[i][0] = v[3][i] = 2;
    v[3][0] = 0;
    game.cm().setBoard(v);
    game.deal(7, 7, 7);
    auto [mx, my] = game.pointerFor(0, 5, 5);
    game.start(hold(0, 3, 0) + moveTo(mx, my, 0.2) + release(0.3));
    game.runTo(0.1);
    EXPECT_TRUE(game.cm().selected);
    EXPECT_EQ(game.piece(0).object().scale.x, 1) << "held at full size";
    ASSERT_TRUE(ghost().activeSelf());
    EXPECT_EQ(ghost().position.x, game.cell(3, 0).object().position.x);
    EXPECT_EQ(ghost().position.y, game.cell(3, 0).object().position.y);
    EXPECT_EQ(marked(), 15) << "both lines, the cell under the ghost included";
    EXPECT_TRUE(game.cell(3, 0).preCheck->object().activeSelf());
    // Over a place that completes nothing, nothing is marked.
    game.runTo(0.25);
    EXPECT_TRUE(ghost().activeSelf());
    EXPECT_EQ(marked(), 0);
    game.finish();
    game.wait(0.5);
    EXPECT_EQ(game.dump()["score"], 1);
}

TEST_F(ClassicDrag, WrongDropReturnsThePieceAndDimsItWhenItFitsNowhere) {
    // Only single cells are free: the 3 x 3 square fits nowhere.
    game.board("10101010 01010101 10101010 01010101 10101010 01010101 10101010 01010101");
    game.deal(8, 7, 7);
    const Values before = game.cm().grid.nums;
    game.dump();
    game.play(hold(0, 2, 2) + release(0.1));
    Json d = game.dump();
    EXPECT_TRUE(played(d, "snd_incorrect"));
    EXPECT_FALSE(played(d, "snd_drop"));
    EXPECT_EQ(game.cm().grid.nums, before);
    const BLOCK& p = game.piece(0);
    EXPECT_EQ(p.object().position, p.pos_Ori);
    EXPECT_EQ(p.object().scale.x, BLOCK::kHomeScale);
    EXPECT_EQ(d["pieces"][0]["alpha"], 0.5);
    EXPECT_FALSE(ghost().activeSelf());
    EXPECT_FALSE(game.cm().selected);
    EXPECT_TRUE(game.cm().touchEnable) << "the same piece can be picked up again at once";
    EXPECT_EQ(game.cm().parkBlockCount, 0);
}

TEST_F(ClassicDrag, FittingPieceMovedOffTheBoardGoesBack) {
    game.deal(25, 7, 7);
    game.start(hold(0, 4, 4) + moveTo(0, -600, 0.2) + release(0.3));  // then the anchor is below the board
    game.runTo(0.1);
    EXPECT_TRUE(game.cm().isEnable);
    game.runTo(0.25);
    EXPECT_FALSE(ghost().activeSelf());
    EXPECT_EQ(marked(), 0);
    EXPECT_TRUE(game.cm().isEnable) << "the last fit stands until the release";
    game.dump();
    game.finish();
    Json d = game.dump();
    EXPECT_TRUE(played(d, "snd_incorrect"));
    EXPECT_EQ(game.cm().parkBlockCount, 0);
    EXPECT_EQ(d["pieces"][0]["alpha"], 1) << "it fits elsewhere, so it is not dimmed";
    for (int x = 0; x < G::rows; ++x)
        for (int y = 0; y < G::cols; ++y) EXPECT_EQ(num(d, x, y), 0);
}

TEST_F(ClassicDrag, PieceReachingPastTheEdgeDoesNotFit) {
    game.deal(11, 7, 7);  // five cells along x
    game.start(hold(0, 5, 3) + release(0.2));
    game.runTo(0.1);
    EXPECT_FALSE(game.cm().isEnable);
    EXPECT_FALSE(ghost().activeSelf());
    game.finish();
    EXPECT_EQ(game.cm().parkBlockCount, 0);
}

TEST_F(ClassicDrag, PieceStopsAtTheTopOfTheBoardArea) {
    game.deal(7, 7, 7);
    game.play(hold(1, 3, 3) + moveTo(0, 620, 0.1));
    EXPECT_EQ(game.piece(1).object().position.y, 350);
}

TEST_F(ClassicDrag, TwoTouchesRefuseAPickUpAndFreezeAHeldPiece) {
    game.deal(7, 7, 7);
    auto [px, py] = game.pressFor(0);
    char press[96];
    std::snprintf(press, sizeof press, "at 0 touches 2\nat 0 press %f %f\n", px, py);
    game.play(std::string(press) + "at 0.05 release 0 0\nat 0.05 touches -1\n");
    EXPECT_FALSE(game.cm().selected);
    auto [mx, my] = game.pointerFor(0, 6, 6);
    game.start(hold(0, 3, 3) + "at 0.1 touches 2\n" + moveTo(mx, my, 0.12) + "at 0.2 touches -1\n" +
               release(0.3));
    game.runTo(0.1);
    const eng::Vec3 at = game.piece(0).object().position;
    game.runTo(0.18);
    EXPECT_EQ(game.piece(0).object().position, at);
    game.finish();
    EXPECT_FALSE(game.cm().selected) << "the release ends the hold whatever the drop did";
}

TEST_F(ClassicDrag, AnchorOnTheDropZoneEdgeCountsAsInside) {
    game.deal(7, 7, 7);
    ClassicManager& cm = game.cm();
    eng::Object& piece = game.piece(0).object();
    cm.curBlock = piece.ref();
    const eng::Vec2 anchor = game.piece(0).getPointPos();
    const eng::Vec3 corner = cm.rect->object().position;
    piece.position = {corner.x - anchor.x, corner.y - anchor.y, 0};
    EXPECT_TRUE(cm.isInArear());
    piece.position.x -= 0.01f;
    EXPECT_FALSE(cm.isInArear());
    piece.position = {corner.x + cm.rect->width - anchor.x, corner.y + cm.rect->height - anchor.y, 0};
    EXPECT_TRUE(cm.isInArear());
}

TEST_F(ClassicDrag, FreshDealWhileHoldingEndsTheHold) {
    game.deal(7, 7, 7);
    Vars::isTest = true;  // the fresh deal of key A is a test-mode tool
    game.play(hold(0, 3, 3) + "at 0.1 key a\n" + release(0.15));
    EXPECT_FALSE(game.cm().selected);
    game.wait(0.4);
    for (int x = 0; x < G::rows; ++x)
        for (int y = 0; y < G::cols; ++y) EXPECT_EQ(game.cm().grid.nums[x][y], 0);
}

}  // namespace
