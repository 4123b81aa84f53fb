#include <gtest/gtest.h>

#include <set>

#include "game/board/Rules.h"
#include "tools/levels/Designs.h"
#include "tools/levels/Generator.h"
#include "tools/levels/LevelText.h"
#include "tools/levels/Plan.h"

namespace {

using namespace levels;

TEST(LevelText, WritesTheFileFormatToTheLetterAndTheGameReadsItBack) {
    LevelData level;
    level.remove = {21, 22};
    level.missions = {{{1, 300}, {13, 12}, {2, 6}, {0, 0}}};
    level.cells[0][0] = 40;
    level.cells[3][0] = 72;
    level.cells[7][2] = 71;
    const std::string text = writeLevel(level);
    EXPECT_EQ(text,
              "{\"remove\":\"21,22,\"}\n"
              "{\"mission1\":\"1_300\",\"mission2\":\"13_12\",\"mission3\":\"2_6\",\"mission4\":\"0_0\"}\n"
              "0,0,0,0,0,0,0,0,\n0,0,0,0,0,0,0,0,\n0,0,0,0,0,0,0,0,\n0,0,0,0,0,0,0,0,\n"
              "0,0,0,0,0,0,0,0,\n0,0,0,0,0,0,0,71,\n0,0,0,0,0,0,0,0,\n40,0,0,72,0,0,0,0,\n");
    const std::optional<LevelData> back = readLevel(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->remove, level.remove);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(back->missions[k].num, level.missions[k].num);
        EXPECT_EQ(back->missions[k].count, level.missions[k].count);
    }
    EXPECT_EQ(back->cells, level.cells);
    EXPECT_EQ(writeLevel(LevelData{}).substr(0, 15), "{\"remove\":\"\"}\n{");
}

TEST(LevelRules, FaultsAreFound) {
    LevelData ok;
    ok.missions[0] = {13, 4};
    ok.cells[2][2] = 30;
    EXPECT_EQ(levelFault(ok), "");
    struct Case {
        const char* why;
        LevelData level;
    };
    std::vector<Case> cases;
    {
        LevelData l = ok;
        l.missions[0] = {7, 4};  // nothing counts it
        cases.push_back({"uncounted", l});
    }
    {
        LevelData l = ok;
        l.remove = Rules::tierShapes(4);
        l.remove.pop_back();  // one shape left
        cases.push_back({"one shape", l});
    }
    {
        LevelData l = ok;
        l.cells[2][2] = 0;
        l.missions[0] = {13, 4};
        l.remove = {21, 22, 23, 24, 25};  // no colour 3 on the board or in the deal
        cases.push_back({"colour never shows", l});
    }
    {
        LevelData l = ok;
        for (int x = 0; x < 8; ++x) l.cells[size_t(x)][5] = 10;
        cases.push_back({"full line", l});
    }
    {
        LevelData l = ok;
        l.missions[0] = {0, 0};
        cases.push_back({"no mission", l});
    }
    for (const Case& c : cases) EXPECT_NE(levelFault(c.level), "") << c.why;
}

TEST(LevelRules, EveryPairOfStagesIsComparedByItsBoardAlone) {
    LevelData ring;
    ring.missions[0] = {3, 2};
    for (auto [x, y] : {std::pair{3, 5}, {4, 5}, {2, 4}, {5, 4}, {3, 3}, {4, 3}})
        ring.cells[size_t(x)][size_t(y)] = 50;
    LevelData shifted = ring, chained = ring, recoloured = ring, sameBoard = ring, empty;
    shifted.cells = {};
    for (int x = 0; x < 8; ++x)
        for (int y = 1; y < 8; ++y)
            shifted.cells[size_t(x)][size_t(y - 1)] = ring.cells[size_t(x)][size_t(y)];
    chained.cells[3][5] = chained.cells[4][5] = 51;
    recoloured.cells[2][4] = 30;
    // The other missions and removed shapes do not make it another stage.
    sameBoard.missions = {{{1, 350}, {2, 9}, {3, 2}, {4, 1}}};
    sameBoard.remove = {8, 11, 12};
    empty.missions[0] = {1, 100};
    const std::vector<LevelData> stages = {ring,       shifted,   chained, empty,
                                           recoloured, sameBoard, empty,   sameBoard};
    EXPECT_EQ(repeatedBoards(stages), (std::vector<std::pair<int, int>>{{6, 1}, {7, 4}, {8, 1}}));
    EXPECT_TRUE(repeatedBoards({ring, shifted, chained, recoloured, empty}).empty());
}

TEST(Generator, AStageRemadeAwayFromTakenBoardsStillFollowsTheCurve) {
    const MadeStage first = makeStage(3, 20261224);
    ASSERT_TRUE(first.passed);
    StageSearch search;
    search.taken = {first.level.cells};
    search.fine = true;
    const MadeStage again = makeStage(3, 20261224, search);
    ASSERT_TRUE(again.passed);
    EXPECT_NE(again.level.cells, first.level.cells);
    EXPECT_TRUE(passes(3, measure(again.level, kValidationSeeds).share()));
}

TEST(Designs, EveryFigureIsDrawnOnTheGridWithRoomInEachLine) {
    std::set<std::string> names;
    for (const Figure& f : figures()) {
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        EXPECT_LE(f.roles(), 4) << f.name;
        for (const char* row : f.rows) ASSERT_EQ(std::string(row).size(), 8u) << f.name;
        for (int i = 0; i < 8; ++i) {
            bool fullRow = true, fullColumn = true;
            for (int j = 0; j < 8; ++j) {
                fullRow &= f.rows[size_t(i)][j] != '.';
                fullColumn &= f.rows[size_t(j)][i] != '.';
            }
            EXPECT_FALSE(fullRow || fullColumn) << f.name << " line " << i;
        }
    }
}

TEST(Designs, ChainsKeepTheFigureAndItsMirrorSymmetry) {
    Design d;
    d.figure = 21;  // a ring
    d.maxChains = 9;
    d.chainedShare = 50;
    d.chainSeed = 4;
    const Codes codes = drawDesign(d);
    int chained = 0;
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            EXPECT_EQ(codes[size_t(x)][size_t(y)], codes[size_t(7 - x)][size_t(y)]);
            chained += codes[size_t(x)][size_t(y)] % 10 > 0;
            EXPECT_EQ(codes[size_t(x)][size_t(y)] >= 10, figures()[21].rows[size_t(7 - y)][x] != '.');
        }
    EXPECT_GT(chained, 0);
}

TEST(Plan, CurveFallsFromAlmostAllToAThirdWithReliefEveryFifthStage) {
    EXPECT_GE(targetShare(1), 0.98);
    EXPECT_GE(targetShare(kStages), 0.3);
    EXPECT_LE(targetShare(kStages), 0.45);
    for (int s = 2; s <= kStages; ++s) {
        if (s % 5 == 0) {
            EXPECT_GT(targetShare(s), targetShare(s - 1)) << s;
        } else if (s % 5 != 1) {
            EXPECT_LT(targetShare(s), targetShare(s - 1)) << s;
        }
    }
    // One kind at a time first: score, lines, colour, two lines at once.
    EXPECT_EQ(planFor(1, 1).kinds, std::vector<int>{1});
    EXPECT_EQ(planFor(10, 1).kinds, std::vector<int>{2});
    EXPECT_EQ(planFor(18, 1).kinds, std::vector<int>{11});
    EXPECT_EQ(planFor(25, 1).kinds, std::vector<int>{3});
    EXPECT_EQ(planFor(30, 1).maxChains, 0);
    EXPECT_GT(planFor(35, 1).maxChains, 0);
    EXPECT_TRUE(planFor(50, 1).remove.empty());
    EXPECT_EQ(planFor(290, 1).maxChains, 9);
}

}  // namespace
