// The missions in words: the captions themselves, the preview's list with what is new to the player,
// and the score mission's progress in the bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Widgets.h"
#include "game/stage/LevelManager.h"
#include "game/stage/MissionCaptions.h"
#include "tests/game/stage/StageAssets.h"
#include "tests/support/Scenario.h"

namespace {

using stagetest::levelText;

TEST(MissionCaptions, SayWhatEachMissionAsks) {
    struct Case {
        level::Mission mission;
        const char* caption;
        const char* word;
    };
    for (const Case& c : {Case{{1, 150}, "Score 150", "SCORE"}, Case{{2, 6}, "Clear 6 lines", "LINES"},
                          Case{{2, 1}, "Clear 1 line", "LINES"}, Case{{11, 8}, "Clear 8 red", "RED"},
                          Case{{17, 5}, "Clear 5 purple", "PURPLE"}, Case{{3, 3}, "Double \u00d73", "DOUBLE"},
                          Case{{5, 1}, "Quad \u00d71", "QUAD"},
                          // Numbers nothing counts have no words.
                          Case{{6, 2}, "", ""}, Case{{18, 2}, "", ""}}) {
        SCOPED_TRACE(std::to_string(c.mission.num) + "_" + std::to_string(c.mission.count));
        EXPECT_EQ(stage::caption(c.mission), c.caption);
        EXPECT_EQ(stage::word(c.mission.num), c.word);
    }
}

class Captions : public ::testing::Test {
protected:
    stagetest::StageAssets assets;

    Captions() {
        assets.level(1, levelText("", {"1_60"}, {}));
        // A chained cell of colour 2 (one chain) on the bottom row.
        assets.level(2, levelText("", {"1_100", "2_4"}, {"0,0,0,21,0,0,0,0,"}));
    }
    // The preview's rows as they read, once it has come up.
    std::vector<std::string> previewRows(int level, int cleared) {
        scenario::Game game(
            scenario::Start().stage(level).assetsAt(assets.dir()).save("clearLevel", cleared));
        game.wait(0.3);
        std::vector<std::string> rows;
        for (int i = 1; i <= 5; ++i) {
            auto* row = game.rt().find<eng::Label>("missionCaption" + std::to_string(i));
            if (row && row->object().activeInHierarchy()) rows.push_back(row->text);
        }
        return rows;
    }
};

TEST_F(Captions, ThePreviewListsEachMissionAndMarksWhatNoEarlierStageHasShown) {
    EXPECT_EQ(previewRows(1, 0), std::vector<std::string>{"NEW  Score 60"});
    EXPECT_EQ(previewRows(2, 1),
              (std::vector<std::string>{"Score 100", "NEW  Clear 4 lines", "NEW  Free the chained blocks"}));
    // Cleared before, nothing on it is new any more.
    EXPECT_EQ(previewRows(2, 2),
              (std::vector<std::string>{"Score 100", "Clear 4 lines", "Free the chained blocks"}));
}

TEST_F(Captions, TheScoreMissionFillsItsBarFromNothingToItsTarget) {
    scenario::Game game(scenario::Start().stage(1).assetsAt(assets.dir()));
    game.play("at 0 key back\n");
    game.wait(0.4);
    eng::Object& slot = *game.rt().find("mission")->child("m1");
    EXPECT_EQ(slot.child("missionWord")->get<eng::Label>()->text, "SCORE");
    const auto* fill = slot.child("progress")->get<eng::Sprite>();
    EXPECT_FALSE(fill->object().activeSelf()) << "empty at 0";
    game.deal(8, 8, 8);
    game.play(game.dropLines(0, 0, 0));
    game.wait(0.5);
    ASSERT_EQ(game.dump()["score"], 9);
    EXPECT_TRUE(fill->object().activeSelf());
    EXPECT_NEAR(fill->width / slot.child("progressTrack")->get<eng::Sprite>()->width, 9.0 / 60, 1e-4);
    EXPECT_EQ(game.dump()["missions"][0]["count"], 60) << "the slot keeps its number";
}

}  // namespace
