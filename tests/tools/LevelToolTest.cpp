/*
 * Checks the stage tools from the text format up: levels written and read back, faulty or repeated
 * stages found, the plan for each stage number, a generated stage, and the figures boards are
 * drawn from. The tests share one board layout: cells are indexed [x][y] with y counted from the
 * bottom, while text lines and figure rows run from the top. A cell's code is ten times its
 * colour, plus a units digit above zero when it is chained. Missions are pairs of a kind and a
 * target count. Fixed seeds make the planned and generated stages repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "game/board/Rules.h"
#include "game/levelgen/Designs.h"
#include "game/levelgen/Generator.h"
#include "game/levelgen/LevelText.h"
#include "game/levelgen/Plan.h"

namespace {

using namespace levels;

// The cells are placed unevenly so that a swapped axis or a flipped board would show: cells[0][0]
// opens the last text line, and cells[7][2] closes the third line from the bottom.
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
    // 15 characters cover the whole first line, its newline and the brace that opens the missions:
    // an empty list is still written, as an empty string.
    EXPECT_EQ(writeLevel(LevelData{}).substr(0, 15), "{\"remove\":\"\"}\n{");
}

// Starts from a level with no fault and spoils one thing per case, so a fault found can come only
// from that change. The wording of the fault is left open; only an empty answer means none.
TEST(LevelRules, FaultsAreFound) {
    LevelData ok;
    // Mission 13 asks for colour 3, which the 30 placed below provides.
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
        // Starts from a full list of shapes and takes one back out, so that the deal has a single
        // shape to offer.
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
        // Fills the row y = 5 across all eight columns, a line complete before the first move.
        for (int x = 0; x < 8; ++x) l.cells[size_t(x)][5] = 10;
        cases.push_back({"full line", l});
    }
    {
        LevelData l = ok;
        // This was the only mission the good level set, so none is left.
        l.missions[0] = {0, 0};
        cases.push_back({"no mission", l});
    }
    for (const Case& c : cases) EXPECT_NE(levelFault(c.level), "") << c.why;
}

TEST(LevelRules, EveryPairOfStagesIsComparedByItsBoardAlone) {
    LevelData ring;
    ring.missions[0] = {3, 2};
    // The first entry names std::pair so that the element type can be deduced for the bare braces
    // after it.
    for (auto [x, y] : {std::pair{3, 5}, {4, 5}, {2, 4}, {5, 4}, {3, 3}, {4, 3}})
        ring.cells[size_t(x)][size_t(y)] = 50;
    LevelData shifted = ring, chained = ring, recoloured = ring, sameBoard = ring, empty;
    shifted.cells = {};
    // Moves the ring down one cell. Its lowest cells are at y = 3, so nothing falls off the board.
    for (int x = 0; x < 8; ++x)
        for (int y = 1; y < 8; ++y)
            shifted.cells[size_t(x)][size_t(y - 1)] = ring.cells[size_t(x)][size_t(y)];
    // Same colour 5, but the units digit now makes two of the cells chained.
    chained.cells[3][5] = chained.cells[4][5] = 51;
    recoloured.cells[2][4] = 30;
    // The other missions and removed shapes do not make it another stage.
    sameBoard.missions = {{{1, 350}, {2, 9}, {3, 2}, {4, 1}}};
    sameBoard.remove = {8, 11, 12};
    empty.missions[0] = {1, 100};
    const std::vector<LevelData> stages = {ring,       shifted,   chained, empty,
                                           recoloured, sameBoard, empty,   sameBoard};
    // Stages count from 1, and each repeat is paired with the first stage showing that board:
    // stage 8 is reported against 1, not against 6. Moving, chaining or recolouring makes a
    // different board here, unlike for a figure's key.
    EXPECT_EQ(repeatedBoards(stages), (std::vector<std::pair<int, int>>{{6, 1}, {7, 4}, {8, 1}}));
    EXPECT_TRUE(repeatedBoards({ring, shifted, chained, recoloured, empty}).empty());
}

TEST(LevelRules, EveryMissionSomeEventCountsIsAskedForBySomeStage) {
    LevelData score, colours, multi;
    score.missions = {{{1, 300}, {2, 5}, {0, 0}, {0, 0}}};
    colours.missions = {{{11, 4}, {12, 4}, {13, 4}, {14, 4}}};
    multi.missions = {{{15, 4}, {16, 4}, {17, 4}, {3, 1}}};
    EXPECT_EQ(unusedMissions({score, colours, multi}), (std::vector<int>{4, 5}));
    // A slot with no target asks for nothing.
    multi.missions[3] = {5, 0};
    // Kind 5 now has a slot but a target of 0, and kind 3 lost the slot it had, so both are
    // unused.
    EXPECT_EQ(unusedMissions({score, colours, multi}), (std::vector<int>{3, 4, 5}));
    LevelData lines = multi;
    lines.missions = {{{3, 2}, {4, 1}, {5, 1}, {0, 0}}};
    EXPECT_TRUE(unusedMissions({score, colours, multi, lines}).empty());
    // With no stages all the countable kinds are unused: 1 to 5 and 11 to 17, twelve in all.
    EXPECT_EQ(unusedMissions({}).size(), 12u);
}

// Kind 5 is four lines at once. The plan must agree with asksFourLines at each stage, and the
// kinds picked for each of the first 16 tries must still include it.
TEST(Plan, FourLinesAtOnceIsAskedForAfterStage200AndKeptInEveryTry) {
    int asked = 0;
    for (int s = 1; s <= kStages; ++s) {
        const StagePlan plan = planFor(s, 20261224);
        const bool four = std::find(plan.kinds.begin(), plan.kinds.end(), 5) != plan.kinds.end();
        EXPECT_EQ(four, asksFourLines(s)) << s;
        if (!four) continue;
        EXPECT_GT(s, 200);
        ++asked;
        for (int k = 0; k < 16; ++k) {
            const std::vector<int> kinds = kindsFor(plan, k);
            EXPECT_NE(std::find(kinds.begin(), kinds.end(), 5), kinds.end()) << s << " try " << k;
        }
    }
    // Without this the checks above would also pass if no stage asked for four lines.
    EXPECT_GE(asked, 10);
}

TEST(Generator, AStageRemadeAwayFromTakenBoardsStillFollowsTheCurve) {
    const MadeStage first = makeStage(3, 20261224);
    ASSERT_TRUE(first.passed);
    StageSearch search;
    // Handing the stage its own first board as taken forces the second search to settle on
    // another.
    search.taken = {first.level.cells};
    search.fine = true;
    const MadeStage again = makeStage(3, 20261224, search);
    ASSERT_TRUE(again.passed);
    EXPECT_NE(again.level.cells, first.level.cells);
    // Measures the new level again on the validation seeds instead of relying on the passed flag
    // alone.
    EXPECT_TRUE(passes(3, measure(again.level, kValidationSeeds).share()));
}

// An unknown name fails the test but still returns a usable index, so the caller goes on with
// figure 0.
int figureNamed(const std::string& name) {
    const auto& all = figures();
    for (size_t f = 0; f < all.size(); ++f)
        if (all[f].name == name) return int(f);
    ADD_FAILURE() << "no figure " << name;
    return 0;
}

TEST(Designs, EveryFigureIsDrawnOnTheGridWithRoomInEachLineAndNoTwoAreAlike) {
    std::set<std::string> names;
    std::map<uint64_t, std::string> seen;
    int four = 0;
    for (size_t f = 0; f < figures().size(); ++f) {
        const Figure& figure = figures()[f];
        EXPECT_TRUE(names.insert(figure.name).second) << figure.name;
        EXPECT_LE(figure.roles(), 4) << figure.name;
        EXPECT_GT(figure.cells(), 0) << figure.name;
        // A dot is an empty cell, a to d are roles coloured by the stage, and other letters must
        // have a picture colour of their own.
        for (const std::string& row : figure.rows)
            for (char c : row)
                EXPECT_TRUE(c == '.' || (c >= 'a' && c <= 'd') || pictureColour(c) > 0)
                    << figure.name << " " << c;
        // One pass checks row i and column i together. A figure filling either would put a
        // finished line on the starting board.
        for (int i = 0; i < 8; ++i) {
            bool fullRow = true, fullColumn = true;
            for (int j = 0; j < 8; ++j) {
                fullRow &= figure.rows[size_t(i)][size_t(j)] != '.';
                fullColumn &= figure.rows[size_t(j)][size_t(i)] != '.';
            }
            EXPECT_FALSE(fullRow || fullColumn) << figure.name << " line " << i;
        }
        Design d;
        d.figure = int(f);
        // try_emplace keeps the earlier entry when the key is already there, so the message can
        // name the figure this one repeats.
        const auto [at, fresh] = seen.try_emplace(figureKey(drawDesign(d)), figure.name);
        EXPECT_TRUE(fresh) << figure.name << " shows the same figure as " << at->second;
        four += figure.kind == "four";
    }
    // Enough figures for every stage to show a new one most of the time, and enough four-lines boards
    // for those stages to keep their spacing.
    EXPECT_GE(int(figures().size()), kDistinctFigures + 30);
    EXPECT_GE(four, 12);
}

TEST(Designs, AFigureIsTheSameWhereverItSitsAndHoweverItIsTurnedColouredOrChained) {
    Design heart;
    heart.figure = figureNamed("heart");
    const uint64_t key = figureKey(drawDesign(heart));
    Design arrow;
    arrow.figure = figureNamed("arrow");
    for (int t = 0; t < 8; ++t) {
        arrow.transform = t;
        // The first colour runs through 1 to 7 and returns to 1 at t = 7, while the chain settings
        // change along with it.
        arrow.colours = {t % 7 + 1, 2, 3, 4};
        arrow.maxChains = t;
        arrow.chainedShare = 10 * t;
        arrow.chainSeed = uint32_t(t);
        // The bare design of the same figure is the yardstick, so the key must ignore transform,
        // colours and chains together.
        EXPECT_EQ(figureKey(drawDesign(arrow)), figureKey(drawDesign(Design{.figure = arrow.figure}))) << t;
        EXPECT_NE(figureKey(drawDesign(arrow)), key) << t;
    }
    // Moved by a cell, and two figures told apart by one cell.
    Codes moved{};
    const Codes drawn = drawDesign(heart);
    // Shifts the heart one column to the right. Its column x = 7 is not copied, so the figure must
    // leave that column empty for the keys to match.
    for (int x = 1; x < 8; ++x)
        for (int y = 0; y < 8; ++y) moved[size_t(x)][size_t(y)] = drawn[size_t(x - 1)][size_t(y)];
    EXPECT_EQ(figureKey(moved), key);
    // One more cell in the bottom right corner is enough to make it another figure.
    moved[7][0] = 10;
    EXPECT_NE(figureKey(moved), key);
    EXPECT_EQ(figureKey(Codes{}), 0u);
}

TEST(Designs, APictureKeepsItsOwnColoursAndARoleTakesTheStagesColour) {
    Design house;
    house.figure = figureNamed("house");
    // With all four stage colours set to 7, a picture cell that wrongly took one would come out as
    // 70.
    house.colours = {7, 7, 7, 7};
    const Codes codes = drawDesign(house);
    const Figure& figure = figures()[size_t(house.figure)];
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            // Figure rows run from the top, so y = 0 reads rows[7].
            const char c = figure.rows[size_t(7 - y)][size_t(x)];
            EXPECT_EQ(codes[size_t(x)][size_t(y)], c == '.' ? 0 : 10 * pictureColour(c)) << x << "," << y;
        }
    EXPECT_EQ(pictureColour('R'), 1);
    EXPECT_EQ(pictureColour('P'), 7);
    EXPECT_EQ(pictureColour('a'), 0);
    Design ring;
    ring.figure = figureNamed("ring");
    ring.colours = {5, 1, 1, 1};
    // This cell belongs to the ring's first role, so it takes the first colour, 5, as code 50.
    EXPECT_EQ(drawDesign(ring)[1][1], 50);
}

TEST(Designs, ChainsKeepTheFigureAndItsMirrorSymmetry) {
    Design d;
    d.figure = figureNamed("ring");
    d.maxChains = 9;
    d.chainedShare = 50;
    d.chainSeed = 4;
    const Codes codes = drawDesign(d);
    int chained = 0;
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            // Comparing whole codes covers colour and chain at once: a 51 at x = 1 needs a 51 at x
            // = 6.
            EXPECT_EQ(codes[size_t(x)][size_t(y)], codes[size_t(7 - x)][size_t(y)]);
            chained += codes[size_t(x)][size_t(y)] % 10 > 0;
            EXPECT_EQ(codes[size_t(x)][size_t(y)] >= 10,
                      figures()[size_t(d.figure)].rows[size_t(7 - y)][size_t(x)] != '.');
        }
    // Makes sure this seed chains something, or the symmetry check would say nothing about chains.
    EXPECT_GT(chained, 0);
}

TEST(LevelRules, FiguresAreCountedAndARepeatTooSoonOrTooOftenIsFound) {
    auto stage = [](const std::string& name, int transform) {
        LevelData l;
        l.missions[0] = {1, 100};
        Design d;
        d.figure = figureNamed(name);
        d.transform = transform;
        l.cells = drawDesign(d);
        return l;
    };
    struct Case {
        const char* why;
        std::vector<std::pair<int, std::string>> shown;  // (stage, figure)
        int distinct;
        std::vector<int> faulty;
    };
    // A gap of 40 stages is enough (1 to 41, 30 to 70), while 38 and 29 are too short. Stage 121
    // is at fault for being the fourth use, although its gap is 40.
    const std::vector<Case> cases = {
        {"spaced out", {{1, "heart"}, {2, "arrow"}, {41, "heart"}, {81, "heart"}}, 2, {}},
        {"turned is the same", {{1, "arrow"}, {39, "arrow"}}, 1, {39}},
        {"a fourth use",
         {{1, "arrow"}, {41, "arrow"}, {81, "arrow"}, {121, "arrow"}, {161, "heart"}},
         2,
         {121}},
        {"too soon, then fine again", {{1, "ring"}, {30, "ring"}, {70, "ring"}}, 1, {30}},
    };
    for (const Case& c : cases) {
        // The last stage shown sets the length, so each case must list its stages in ascending
        // order.
        std::vector<LevelData> levels(size_t(c.shown.back().first), LevelData{});
        // The stages in between start from boards of one cell each, all in the same place.
        LevelData dot;
        dot.cells[0][0] = 10;
        std::fill(levels.begin(), levels.end(), dot);
        int transform = 0;
        // Each showing gets the next transform, so a repeat has to be recognised even when it is
        // turned.
        for (const auto& [at, name] : c.shown) levels[size_t(at - 1)] = stage(name, transform++ % 8);
        const FigureUse use = figureUse(levels);
        std::vector<int> faulty;
        // The dot boards between repeat one another, so faults at those stages are left out and
        // only the listed figures are judged.
        for (const auto& [at, why] : use.faults)
            if (levels[size_t(at - 1)].cells != dot.cells) faulty.push_back(at);
        EXPECT_EQ(use.distinct, c.distinct + 1) << c.why;  // and the dot
        EXPECT_EQ(faulty, c.faulty) << c.why;
    }
}

TEST(Plan, CurveFallsFromAlmostAllToAThirdWithReliefEveryFifthStage) {
    EXPECT_GE(targetShare(1), 0.98);
    EXPECT_GE(targetShare(kStages), 0.3);
    EXPECT_LE(targetShare(kStages), 0.45);
    for (int s = 2; s <= kStages; ++s) {
        // Stage 10 must be easier than 9, and 12 harder than 11. Stage 11 is not compared with 10,
        // since it comes straight after the relief.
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
    // Together with the next check this places the first chains after stage 30 and no later than
    // 35.
    EXPECT_EQ(planFor(30, 1).maxChains, 0);
    EXPECT_GT(planFor(35, 1).maxChains, 0);
    EXPECT_TRUE(planFor(50, 1).remove.empty());
    EXPECT_EQ(planFor(290, 1).maxChains, 9);
}

}  // namespace
