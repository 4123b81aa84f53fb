// The first-play guidance through the running program: on a fresh data folder until a piece is placed,
// never again after, and aimed at a place where the piece really fits.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "game/board/Geometry.h"
#include "game/classic/Guide.h"
#include "game/ground/Names.h"
#include "tests/game/stage/StageAssets.h"
#include "tests/support/Scenario.h"

namespace {

bool guide(scenario::Game& game) {
    const auto d = game.dump();
    return d.value("guide", false);
}

eng::Object& hand(scenario::Game& game) {
    return *game.rt().find(Guide::kObjectName)->child("hand");
}

TEST(Guide, ShowsOnAFreshDataFolderUntilAPieceIsPlacedAndNeverAgain) {
    scenario::DataDir data;
    {
        scenario::Game game(scenario::Start().in(data.path()));
        game.deal(25, 8, 21);
        EXPECT_TRUE(guide(game));
        EXPECT_EQ(game.dump()["prefs"]["guideDone"], 0);
        // Held, the piece has the hand's place: the words stay.
        game.start(game.dropLines(0, 3, 3, 0, 0.4));
        game.runTo(0.2);
        EXPECT_TRUE(guide(game));
        EXPECT_FALSE(hand(game).activeSelf());
        game.finish();
        game.wait(0.1);
        EXPECT_FALSE(guide(game)) << "gone with the first placement";
        EXPECT_EQ(game.dump()["prefs"]["guideDone"], 1) << "saved at once";
        game.deal(25, 8, 21);
        EXPECT_FALSE(guide(game)) << "not for the next pieces";
    }
    scenario::Game again(scenario::Start().in(data.path()));
    again.wait(0.5);
    EXPECT_FALSE(guide(again)) << "nor after a restart";
}

// Only the single cell fits, in one of the board's three holes: the hand takes it there.
TEST(Guide, DragsTheFirstPieceThatFitsToAPlaceWhereItFits) {
    scenario::Game game;
    game.board("02345671 34567123 45671234 56712345 67123456 71234567 12345672 03456710");
    game.deal(8, 25, 7);
    ASSERT_TRUE(guide(game));
    eng::Object& marks = *game.rt().find(Guide::kObjectName)->child("marks");
    ASSERT_EQ(marks.children().size(), 1u) << "one cell, the single's";
    const eng::Vec3 at = marks.children()[0]->position;
    const std::set<std::pair<float, float>> holes = {{BoardGeometry::cellX(0), BoardGeometry::cellY(7)},
                                                     {BoardGeometry::cellX(0), BoardGeometry::cellY(0)},
                                                     {BoardGeometry::cellX(7), BoardGeometry::cellY(0)}};
    EXPECT_TRUE(holes.count({at.x, at.y})) << at.x << ", " << at.y;
    // It sets off at the piece and comes to rest with its fingertip on the cell.
    const eng::Vec3 piece = game.piece(2).object().position;
    bool nearPiece = false, onCell = false;
    for (int frame = 0; frame < int(Guide::kLoop * 60); ++frame) {
        game.rt().frame();
        const eng::Vec3 h = hand(game).position;
        nearPiece |= std::abs(h.x - piece.x) < 1 && std::abs(h.y + 27 - piece.y) < 1;
        onCell |= std::abs(h.x - at.x) < 1 && std::abs(h.y + 27 - at.y) < 1;
    }
    EXPECT_TRUE(nearPiece);
    EXPECT_TRUE(onCell);
}

TEST(Guide, HowToPlayBringsItBackAndItWaitsForTheCardToClose) {
    scenario::Game game(scenario::Start().save("guideDone", 1));
    game.deal(25, 8, 21);
    EXPECT_FALSE(guide(game));
    game.play("at 0 tap pauseGame\nat 0.3 tap settings\nat 0.5 tap howToPlay\n");
    game.wait(0.2);
    EXPECT_FALSE(guide(game)) << "not over the pause panel";
    game.play("at 0 tap resumeGame\n");
    game.wait(0.2);
    EXPECT_TRUE(guide(game));
}

TEST(Guide, OnStageOneItWaitsForThePreviewAndNoOtherStageShowsIt) {
    stagetest::StageAssets assets;
    const std::string level = stagetest::levelText("", {"1_60"}, {});
    assets.level(1, level);
    assets.level(2, level);
    {
        scenario::Game game(scenario::Start().stage(1).assetsAt(assets.dir()));
        game.wait(0.5);
        EXPECT_TRUE(game.dump()["preview"]);
        EXPECT_FALSE(guide(game));
        game.play("at 0 key back\n");
        game.wait(0.5);
        EXPECT_TRUE(guide(game));
    }
    scenario::Game game(scenario::Start().stage(2).assetsAt(assets.dir()).save("clearLevel", 1));
    game.play("at 0 key back\n");
    game.wait(0.5);
    EXPECT_FALSE(guide(game));
}

}  // namespace
