/*
 * Checks the mission rules of a stage on plain values, with no running game: where the shown slots
 * stand on the bar and in the preview, how events count a mission down, and what clearing a
 * chained or an unchained cell does. The counting tests build a set of slots, send events through
 * stage::count, and read both the returned tally and the counts left in the slots. Because
 * stage::count changes the missions it is given, the calls inside one test build on each other and
 * their order matters. The limit cases also send the counts through a saved game and back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <nlohmann/json.hpp>

#include "game/classic/SavedGame.h"
#include "game/stage/StageRules.h"

namespace {

// Fills the slots from the front and leaves the rest at number 0 and count 0, so a case names only
// the missions it needs. The list must not be longer than level::Missions, as nothing checks k.
level::Missions slots(std::initializer_list<level::Mission> given) {
    level::Missions m{};
    size_t k = 0;
    for (const level::Mission& g : given) m[k++] = g;
    return m;
}

// The expected x positions of one set of missions. Entries past the last shown slot are filler
// zeros.
struct LayoutCase {
    const char* name;
    level::Missions missions;
    std::array<float, 4> bar;  // only the shown slots are checked
    std::array<float, 4> preview;
};

class SlotLayout : public ::testing::TestWithParam<LayoutCase> {};

// The cases fix two different spacings: without a score mission, neighbours stand 100 apart on the
// bar and 110 in the preview. A score mission in front takes more room: 140 to its neighbour in
// both layouts.
TEST_P(SlotLayout, PlacesTheShownSlots) {
    const LayoutCase& c = GetParam();
    const auto bar = stage::barLayout(c.missions);
    const auto preview = stage::previewLayout(c.missions);
    // The number of shown slots bounds the loop, so a layout may hold whatever it likes in the
    // others.
    const int shown = level::totalMission(c.missions);
    for (int k = 0; k < shown; ++k) {
        EXPECT_FLOAT_EQ(bar[size_t(k)], c.bar[size_t(k)]) << "bar slot " << k + 1;
        EXPECT_FLOAT_EQ(preview[size_t(k)], c.preview[size_t(k)]) << "preview slot " << k + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlotLayout,
    ::testing::Values(LayoutCase{"ScoreFirstOfThree",
                                 slots({{1, 300}, {13, 12}, {2, 6}}),
                                 {-140, 0, 100, 0},
                                 {-130, 10, 120, 0}},
                      LayoutCase{"OneLinesMission", slots({{2, 5}}), {0, 0, 0, 0}, {0, 0, 0, 0}},
                      LayoutCase{"TwoColours", slots({{11, 3}, {12, 3}}), {-50, 50, 0, 0}, {-55, 55, 0, 0}},
                      LayoutCase{"FourWithoutScore",
                                 slots({{2, 1}, {3, 1}, {4, 1}, {5, 1}}),
                                 {-190, -90, 10, 110},
                                 {-165, -55, 55, 165}},
                      LayoutCase{"ScoreAlone", slots({{1, 100}}), {0, 0, 0, 0}, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Slot 1 goes 2, 1, 0 and then stays at 0 on the third event. The stage is not won at that point
// because slot 2 still wants 9 lines.
TEST(MissionCount, ColourCellsCountUntilDoneThenOnlyRefresh) {
    level::Missions m = slots({{13, 2}, {2, 9}});
    stage::Tally t = stage::count(m, 13, 1);
    EXPECT_TRUE(t.matched[0] && t.advanced[0]);
    EXPECT_FALSE(t.finished[0]);
    EXPECT_EQ(m[0].count, 1);
    t = stage::count(m, 13, 1);
    EXPECT_TRUE(t.advanced[0] && t.finished[0]);
    EXPECT_EQ(m[0].count, 0);
    t = stage::count(m, 13, 1);
    EXPECT_TRUE(t.matched[0]) << "a done slot is still redrawn";
    EXPECT_FALSE(t.advanced[0] || t.finished[0]) << "but nothing flies to it";
    EXPECT_EQ(m[0].count, 0) << "counts are clamped at 0";
    EXPECT_FALSE(t.won);
}

// Three lines against a count of 2 leave 0, not -1. The same three lines are then reported a
// second time as mission 4, which closes the last open slot and wins.
TEST(MissionCount, LinesClampAndTheLastOpenMissionWinsOnce) {
    level::Missions m = slots({{2, 2}, {4, 1}});
    EXPECT_FALSE(stage::count(m, stage::kLines, 3).won);
    EXPECT_EQ(m[0].count, 0);
    EXPECT_TRUE(stage::count(m, stage::multiLineMission(3), 1).won);
    EXPECT_TRUE(stage::allDone(m));
    stage::Tally after = stage::count(m, stage::kLines, 1);
    EXPECT_FALSE(after.won) << "nothing counts once every mission is done";
    EXPECT_FALSE(after.matched[0]);
}

// A score event carries the whole score, not the points just gained. The count therefore stays at
// the target of 100 for scores 0 and 90 and drops straight to 0 at 130, instead of being reduced
// bit by bit.
TEST(MissionCount, ScoreMissionIsDoneWhenTheScoreReachesItsTarget) {
    level::Missions m = slots({{1, 100}, {2, 1}});
    EXPECT_FALSE(stage::count(m, stage::kScore, 0).finished[0]);
    EXPECT_FALSE(stage::count(m, stage::kScore, 90).finished[0]);
    EXPECT_EQ(m[0].count, 100);
    EXPECT_TRUE(stage::count(m, stage::kScore, 130).finished[0]);
    EXPECT_EQ(m[0].count, 0);
}

TEST(MissionCount, EverySlotWithTheNumberCounts) {
    level::Missions m = slots({{13, 5}, {13, 2}});
    stage::count(m, 13, 1);
    EXPECT_EQ(m[0].count, 4);
    EXPECT_EQ(m[1].count, 1);
}

// Four events empty slot 1, yet there is no win: slot 2 has number 0 but a count of 5, and that
// count keeps allDone false. In the second half no event carries the number 7, so its count stays
// at 10.
TEST(MissionCount, HiddenSlotsWithACountAndUncountedNumbersNeverFinish) {
    level::Missions hidden = slots({{13, 4}, {0, 5}});
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(stage::count(hidden, 13, 1).won);
    EXPECT_FALSE(stage::allDone(hidden));

    level::Missions uncounted = slots({{7, 10}});
    for (int num : {1, 2, 3, 4, 5, 11, 17}) stage::count(uncounted, num, 1);
    EXPECT_EQ(uncounted[0].count, 10);
}

// Counts at the integer's limits, read from a mission line, counted by a stage's events and kept in a
// saved game: nothing overflows (this suite runs under UBSan too), a hidden slot keeps what its file
// gave it, and every count the level reader takes, the saved-game reader takes back.
struct LimitCase {
    const char* name;
    const char* mission2;          // slot 2's value; slot 1 is 13_1, so the stage never ends on its own
    std::vector<int> lineEvents;   // lines reported by successive placements
    int after;                     // slot 2's count after them
};

class MissionLimits : public ::testing::TestWithParam<LimitCase> {};

// Reports each placement as a stage does: the lines first, then the multi-line mission if there is
// one, then the score. With {6, 6} a count of INT_MAX ends at INT_MAX - 12; a negative count must
// stay exactly as it was read, since subtracting from INT_MIN would overflow.
TEST_P(MissionLimits, CountingSaturatesAndTheSaveKeepsTheCount) {
    const LimitCase& c = GetParam();
    level::Missions m;
    const nlohmann::json line = {{"mission1", "13_1"}, {"mission2", c.mission2}, {"mission3", "0_0"},
                                 {"mission4", "0_0"}};
    ASSERT_EQ(level::readMissions(line, m), std::nullopt);
    for (int lines : c.lineEvents) {
        stage::count(m, stage::kLines, lines);
        if (const int multi = stage::multiLineMission(lines)) stage::count(m, multi, 1);
        // No case holds a score mission, so even the largest score must leave slot 2 alone.
        stage::count(m, stage::kScore, INT_MAX);
    }
    EXPECT_EQ(m[1].count, c.after);
    EXPECT_FALSE(stage::allDone(m));

    // The other fields get plausible values so that the reader judges the mission counts and does
    // not turn the game down for something else.
    SavedGame g;
    g.mode = "stage";
    g.pieces = {{{1, false}, {2, false}, {3, false}}};
    g.level = 1;
    g.levelDigest = "0123456789abcdef";
    for (const level::Mission& slot : m) g.missions.push_back(slot.count);
    std::string why;
    const std::optional<SavedGame> back = SavedGame::fromJson(g.toJson(), why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->missions, g.missions);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissionLimits,
    ::testing::Values(LimitCase{"HiddenAtTheLowerLimit", "2_-2147483648", {1, 6}, INT_MIN},
                      LimitCase{"HiddenJustBelowZero", "2_-1", {2}, -1},
                      LimitCase{"HiddenPastTheOldSaveRange", "2_-1073741825", {3}, -1073741825},
                      LimitCase{"ShownAtTheUpperLimit", "2_2147483647", {6, 6}, INT_MAX - 12},
                      LimitCase{"ShownPastTheOldSaveRange", "2_1073741825", {1}, 1073741824},
                      LimitCase{"HiddenNumberWithAHugeCount", "0_2147483647", {4}, INT_MAX},
                      LimitCase{"LowestNumber", "-2147483648_5", {1}, 5},
                      LimitCase{"MultiLineAtTheLimit", "3_-2147483648", {2, 2}, INT_MIN}),
    [](const auto& info) { return std::string(info.param.name); });

// The mission number is the line count plus one, for 2 to 4 lines; 0 means there is nothing extra
// to count, which callers test before counting.
TEST(MissionCount, OnlyTwoToFourLinesAtOnceHaveAMission) {
    EXPECT_EQ(stage::multiLineMission(1), 0);
    EXPECT_EQ(stage::multiLineMission(2), 3);
    EXPECT_EQ(stage::multiLineMission(3), 4);
    EXPECT_EQ(stage::multiLineMission(4), 5);
    EXPECT_EQ(stage::multiLineMission(5), 0);
}

TEST(StageClearing, AChainedEntryBreaksAChainAnUnchainedOneEmpties) {
    EXPECT_EQ(stage::clearEntry(2), stage::Clearing::BreaksChain);
    EXPECT_EQ(stage::clearEntry(1), stage::Clearing::BreaksChain);
    EXPECT_EQ(stage::clearEntry(0), stage::Clearing::Empties);
}

}  // namespace
