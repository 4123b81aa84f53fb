/*
 * Builds pieces, board cells and the placement ghost in an engine runtime on a test platform and
 * checks the objects that result: names, sprites, positions and scales. The fixture wires up by
 * hand the children and templates the components use; the tests then call the components directly,
 * send messages by name with call(), or run frames. Cells lie 84 units apart around the centre of
 * their shape, which gives the expected offsets of 0, 42 and 84. The globals in Vars outlive a
 * test, so the fixture resets them after each one.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/Animation.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/Widgets.h"
#include "game/board/BLOCK.h"
#include "game/board/CUBE.h"
#include "game/board/PreviewBlock.h"
#include "game/board/Rules.h"
#include "game/ground/Vars.h"
#include "tests/engine/TestPlatform.h"

namespace {

eng::Template cellTemplate() {
    return {"cell", [](eng::Object& o) { o.add<eng::Sprite>("block_1"); }};
}

// The back sprite starts at depth 7, so the depth 0 expected in the ghost test can only come from
// PreviewBlock::make().
eng::Template ghostTemplate() {
    return {"ghostCell", [](eng::Object& o) {
                o.add<eng::Sprite>("block_1");
                o.addChild("back").add<eng::Sprite>("cell_back").depth = 7;
            }};
}

// Destroyed children are skipped because they can still be listed until a frame has run. The name
// filter leaves out other children such as "point", and the set makes the order of creation
// irrelevant.
std::set<std::string> cellNames(const eng::Object& o) {
    std::set<std::string> names;
    for (auto& c : o.children())
        if (!c->destroyed() && c->name.find("grid") != std::string::npos) names.insert(c->name);
    return names;
}

// Member order matters: the runtime is built on the platform, and the root is created by the
// runtime.
class PieceViews : public ::testing::Test {
protected:
    test::TestPlatform platform;
    eng::Runtime rt{platform};
    eng::Object& root = rt.createRoot("root");

    void SetUp() override { Vars::screenWid = 1; }
    void TearDown() override {
        Vars::screenWid = 0;
        Vars::blockList.clear();
    }

    // The position must be set before setOriPos(), which takes the home slot from it, and the
    // anchor child and cell template must be in place before a test calls reset().
    BLOCK& piece(float x = -230) {
        eng::Object& o = root.addChild("block_1");
        o.position = {x, 0, 0};
        o.add<eng::Sprite>();
        auto& b = o.add<BLOCK>();
        b.point = o.addChild("point").ref();
        b.cellTemplate = cellTemplate();
        b.setOriPos();
        return b;
    }
    // The name carries the cell's board coordinates, as in "block_5,2", so callers choose it to
    // place the cell.
    CUBE& cube(const std::string& name) {
        eng::Object& o = root.addChild(name);
        auto& c = o.add<CUBE>();
        eng::Object& inner = o.addChild("inner");
        c.inner = eng::refOf(inner.add<eng::Sprite>("block_1"));
        inner.add<eng::Animation>();
        c.lockImg = eng::refOf(o.addChild("lockImg").add<eng::Sprite>());
        c.preCheck = eng::refOf(o.addChild("preCheck").add<eng::Sprite>());
        return c;
    }
};

TEST_F(PieceViews, VerticalBarIsCentredWithItsAnchorUnderTheLowestCell) {
    BLOCK& b = piece();
    b.reset(2);
    EXPECT_EQ(b.imgNum, 7);
    EXPECT_EQ(b.score, 3);
    EXPECT_EQ(b.addY, 224);
    // Three cells 84 apart and centred on 0 stand at -84, 0 and 84. The anchor shares x and y with
    // grid00 but has its own z, -300 against -350.
    EXPECT_EQ(b.point->position, (eng::Vec3{0, -84, -300}));
    EXPECT_EQ(cellNames(b.object()), (std::set<std::string>{"grid00", "grid01", "grid02"}));
    EXPECT_EQ(b.object().child("grid00")->position, (eng::Vec3{0, -84, -350}));
    EXPECT_EQ(b.object().child("grid02")->position, (eng::Vec3{0, 84, -350}));
    EXPECT_EQ(b.object().child("grid01")->get<eng::Sprite>()->spriteName, "block_7");
    EXPECT_EQ(b.object().get<eng::Sprite>()->width, 400);
}

TEST_F(PieceViews, AnchorSitsOnTheUncoveredCornerOfASkewShape) {
    BLOCK& b = piece();
    b.reset(6);
    // Shape 6 is two cells wide and three high, so its lower left corner is at (-42, -84). No
    // grid00 exists there, yet the anchor stays active.
    EXPECT_EQ(b.getPointPos(), (eng::Vec2{-42, -84}));
    EXPECT_TRUE(b.point->activeSelf());
    EXPECT_EQ(cellNames(b.object()), (std::set<std::string>{"grid01", "grid02", "grid10", "grid11"}));
}

TEST_F(PieceViews, NewShapeKeepsNoCellOfTheOldOne) {
    BLOCK& b = piece();
    b.reset(8);
    b.reset(7);
    EXPECT_EQ(cellNames(b.object()), (std::set<std::string>{"grid00"}));
    // Running a frame lets the runtime drop the nine destroyed cells, so the raw child count can
    // be checked as well.
    rt.frame();
    EXPECT_EQ(b.object().children().size(), 2u) << "the anchor and one cell";
}

TEST_F(PieceViews, HomeMovesDownOnANarrowScreen) {
    // Must come before piece(), since setOriPos() reads the screen width while the home slot is
    // worked out.
    Vars::screenWid = 0.8f;
    BLOCK& b = piece(230);
    EXPECT_FLOAT_EQ(b.pos_Ori.y, -675);
    EXPECT_FLOAT_EQ(b.pos_Ori.x, 230);
    EXPECT_FLOAT_EQ(b.object().scale.x, 0.42f);
}

TEST_F(PieceViews, HeldThenReturnedPieceIsSmallAndOpaqueAgain) {
    BLOCK& b = piece();
    b.reset(25);
    b.setAlpah(0.5f);
    // While held, the piece is at full scale and its cells shrink to 0.9; resetPos has to undo
    // both, along with the alpha and the position.
    b.object().call("selected");
    EXPECT_EQ(b.object().scale.x, 1);
    EXPECT_FLOAT_EQ(b.object().child("grid00")->scale.x, 0.9f);
    b.object().position = {10, 200, 0};
    b.object().call("resetPos");
    EXPECT_EQ(b.object().position, b.pos_Ori);
    EXPECT_FLOAT_EQ(b.object().scale.x, 0.42f);
    EXPECT_EQ(b.object().child("grid00")->scale.x, 1);
    EXPECT_EQ(b.alpha(), 1);
}

TEST_F(PieceViews, TakesItsShapeFromTheDeal) {
    BLOCK& b = piece();
    // A pool of one number makes the draw certain whatever the random source gives.
    b.reset(Rules::drawShape({11}, rt.random()));
    EXPECT_EQ(b.type, 11);
    EXPECT_FALSE(b.used);
    b.reset(Rules::drawShape({}, rt.random()));
    EXPECT_EQ(b.type, 0) << "an empty pool gives an empty piece, not a fault";
    EXPECT_TRUE(cellNames(b.object()).empty());
    EXPECT_FALSE(b.point->activeSelf());
}

TEST_F(PieceViews, SlideInRisesIntoTheSlot) {
    BLOCK& b = piece();
    b.reset(7);
    b.move();
    // move() first drops the piece 350 below its slot; the frames that follow bring it back up to
    // exactly the home height.
    EXPECT_FLOAT_EQ(b.object().position.y, b.pos_Ori.y - 350);
    for (int i = 0; i < 19; ++i) rt.frame();
    EXPECT_FLOAT_EQ(b.object().position.y, b.pos_Ori.y);
}

TEST_F(PieceViews, CellReadsItsCoordinatesFromItsName) {
    int x = -1, y = -1;
    EXPECT_TRUE(CUBE::coordsOf("block_5,2", x, y));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 2);
    // Without a comma there is no coordinate pair, so the name is refused.
    EXPECT_FALSE(CUBE::coordsOf("block_1", x, y));
}

TEST_F(PieceViews, CellKeepsItsColourThroughAClearButNotAHide) {
    CUBE& c = cube("block_0,0");
    c.setNum(0);
    EXPECT_EQ(c.inner->spriteName, "block_1");
    EXPECT_FALSE(c.inner->object().activeSelf());
    EXPECT_EQ(c.blockNum, 0);
    c.show(3);
    EXPECT_EQ(c.inner->spriteName, "block_3");
    // setDelNum(0) leaves blockNum at 3, while hide() sets it to 0. Code that still needs the
    // colour must read it before hiding the cell.
    c.setDelNum(0);
    EXPECT_EQ(c.blockNum, 3);
    c.hide();
    EXPECT_EQ(c.blockNum, 0);
    EXPECT_EQ(c.inner->object().scale.x, 0);
}

TEST_F(PieceViews, LockOverlayShowsTheChainCount) {
    CUBE& c = cube("block_0,0");
    c.setLock(2);
    EXPECT_TRUE(c.lockImg->object().activeSelf());
    EXPECT_EQ(c.lockImg->spriteName, "chain_02");
    c.hide();
    EXPECT_FALSE(c.lockImg->object().activeSelf());
    EXPECT_EQ(c.lockNum, 2) << "hiding leaves the count to the caller";
    for (int n : {0, -1}) {
        // The overlay is switched on again in each round, so its being off afterwards is due to n
        // and not to the earlier hide().
        c.setLock(2);
        c.setLock(n);
        EXPECT_FALSE(c.lockImg->object().activeSelf()) << n;
    }
}

TEST_F(PieceViews, CellReportsTheAnchorToTheGameController) {
    struct Controller : eng::Component {
        std::vector<std::string> seen;
        void checkEnableBlock(int x, int y, eng::Object* cell) {
            seen.push_back(std::to_string(x) + "," + std::to_string(y) + " " + (cell ? cell->name : "none"));
        }
        const eng::MethodTable* methods() const override {
            static const eng::MethodTable t{eng::method("checkEnableBlock", &Controller::checkEnableBlock)};
            return &t;
        }
    };
    auto& controller = rt.createRoot("ClassicManager").add<Controller>();
    CUBE& c = cube("block_5,2");
    c.object().position = {200, 100, 0};
    c.object().add<eng::TriggerArea>().size = {84, 84};
    eng::Object& anchor = rt.createRoot("point");
    anchor.add<eng::Body>();
    anchor.position = {0, 0, 0};
    rt.frame();
    EXPECT_TRUE(controller.seen.empty());
    // The cell's area is 84 wide around (200, 100), so an anchor 10 units off on each axis is
    // inside it. The second frame with the anchor at rest must add no further report.
    anchor.position = {210, 90, 0};
    rt.frame();
    rt.frame();
    EXPECT_EQ(controller.seen, (std::vector<std::string>{"5,2 block_5,2"})) << "once per entry";
}

TEST_F(PieceViews, GhostLaysItsCellsAroundItsCentre) {
    eng::Object& o = root.addChild("previewBlock");
    auto& ghost = o.add<PreviewBlock>();
    ghost.cellTemplate = ghostTemplate();
    // num has to be set before make(), which lays out whatever matrix it finds there; its argument
    // picks the sprite, here block_5.
    ghost.num = BLOCKDATA::get(8);
    ghost.make(5);
    EXPECT_EQ(ghost.startXp, 84);
    EXPECT_EQ(ghost.startYp, 84);
    EXPECT_EQ(cellNames(o).size(), 9u);
    eng::Object* corner = o.child("grid00");
    EXPECT_EQ(corner->position, (eng::Vec3{-84, -84, -350}));
    auto* s = corner->get<eng::Sprite>();
    EXPECT_EQ(s->spriteName, "block_5");
    EXPECT_FLOAT_EQ(s->alpha, 0.3f);
    EXPECT_EQ(s->depth, 1);
    EXPECT_FLOAT_EQ(corner->scale.x, 0.85f);
    EXPECT_EQ(corner->child("back")->get<eng::Sprite>()->depth, 0);
    // Laid on a cell, the corner lands on that cell.
    o.position = {-294, -354, -300};
    // setPosition() adds startXp and startYp to the position: -294 + 84 = -210 and -354 + 84 =
    // -270. That cancels the corner's own -84 offset, so grid00 ends up where the ghost's centre
    // was.
    ghost.setPosition();
    EXPECT_EQ(o.position, (eng::Vec3{-210, -270, -300}));

    ghost.num = BLOCKDATA::get(3);
    ghost.make(7);
    EXPECT_EQ(cellNames(o), (std::set<std::string>{"grid00", "grid10", "grid11"})) << "only the second set";
    ghost.num = BLOCKDATA::get(7);
    ghost.make(5);
    // A single cell is its own centre, so the offset falls to 0 rather than keeping the value of
    // the wider shape before it.
    EXPECT_EQ(ghost.startXp, 0);
    EXPECT_EQ(o.child("grid00")->position, (eng::Vec3{0, 0, -350}));
}

}  // namespace
