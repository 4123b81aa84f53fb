// The first-play guidance through the running program: on a fresh data folder until a piece is placed,
// never again after, and aimed at a place where the piece really fits.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

// Sideways the words stand in the column left of the board, in four rows at their upright sizes, whole
// on the screen and clear of every other text there (the score, the best, a stage's level and mission);
// turned upright again, the two rows above the board come back.
TEST(Guide, SidewaysItsWordsStandWholeBesideTheBoardAtTheirUprightSize) {
    const std::set<std::string> rows = {"Drag a piece onto", "the board.", "Fill a row or a column",
                                        "to clear it."};
    struct Box {
        std::string text;
        float left, right, top, bottom;
        float size;
    };
    // Each text of the frame, in a box a little wider than Inter's letters run in these words (about
    // 0.5 em in Bold, 0.45 em in SemiBold).
    auto texts = [](scenario::Game& game) {
        std::vector<Box> out;
        for (const eng::DrawItem& item : game.rt().lastDrawList().items) {
            if (!item.isText || item.text.text.empty()) continue;
            const eng::DrawText& t = item.text;
            const float em = t.font == eng::Font::Bold ? 0.53f : 0.49f;
            const float w = em * t.sizePx * float(t.text.size()), h = 1.2f * t.sizePx;
            const float left = t.x - t.pivotX * w, top = t.y - t.pivotY * h;
            out.push_back({t.text, left, left + w, top, top + h, t.sizePx});
        }
        return out;
    };
    stagetest::StageAssets assets;
    assets.level(1, stagetest::levelText("", {"1_60"}, {}));
    for (auto [w, h] : {std::pair{844, 390}, {1180, 820}})
        for (bool stage : {false, true}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (stage ? " stage 1" : " classic"));
            auto begin = [&](int width, int height) {
                scenario::Start start =
                    stage ? scenario::Start().stage(1).assetsAt(assets.dir()) : scenario::Start();
                return std::make_unique<scenario::Game>(start.size(width, height));
            };
            auto settle = [&](scenario::Game& game) {
                if (stage) game.play("at 0 key back\n");
                game.deal(25, 8, 21);
                game.wait(0.2);
            };
            // Upright, the window turned: the sizes the words must keep.
            auto upright = begin(h, w);
            settle(*upright);
            float line1 = 0, line2 = 0;
            for (const Box& b : texts(*upright)) {
                if (b.text == "Drag a piece onto the board.") line1 = b.size;
                if (b.text == "Fill a row or a column to clear it.") line2 = b.size;
            }
            ASSERT_GT(line1, 0);
            ASSERT_GT(line2, 0);
            upright.reset();

            auto game = begin(w, h);
            settle(*game);
            ASSERT_TRUE(guide(*game));
            const std::vector<Box> all = texts(*game);
            // The board frame's left edge, in window pixels.
            const eng::Object& frame = *game->rt().find("boardFrame");
            const float perUnit = float(h) / 1280,
                        frameLeft =
                            float(w) / 2 + (frame.worldPosition().x -
                                            frame.get<eng::Sprite>()->width / 2 * frame.worldScale().x) *
                                               perUnit;
            int shown = 0;
            for (const Box& b : all) {
                if (!rows.count(b.text)) continue;
                ++shown;
                EXPECT_GE(b.size + 0.01f,
                          b.text == "Drag a piece onto" || b.text == "the board." ? line1 : line2)
                    << b.text;
                EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.bottom <= float(h))
                    << b.text << " is not whole on the screen";
                EXPECT_LE(b.right, frameLeft) << b.text << " reaches the board";
                for (const Box& other : all) {
                    if (rows.count(other.text)) continue;
                    EXPECT_FALSE(b.left < other.right && other.left < b.right && b.top < other.bottom &&
                                 other.top < b.bottom)
                        << b.text << " covers " << other.text;
                }
            }
            EXPECT_EQ(shown, 4);

            game->play("at 0 resize " + std::to_string(h) + " " + std::to_string(w) + "\n");
            game->wait(0.5);
            ASSERT_TRUE(guide(*game));
            std::set<std::string> upright_texts;
            for (const Box& b : texts(*game)) upright_texts.insert(b.text);
            EXPECT_TRUE(upright_texts.count("Drag a piece onto the board."));
            EXPECT_FALSE(upright_texts.count("Drag a piece onto"));
        }
}

}  // namespace
