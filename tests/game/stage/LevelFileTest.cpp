#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "game/rules/Level.h"

namespace {

// Binary mode keeps the line ends as they are stored, which matters to a reader that handles them
// itself. A file that cannot be opened gives an empty string, not an error.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(OCTO_SOURCE_DIR) + "/tests/game/stage/fixtures/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

constexpr const char* kJson =
    "{\"remove\":\"\"}\n{\"mission1\":\"2_5\",\"mission2\":\"0_0\",\"mission3\":\"0_0\",\"mission4\":\"0_0\"}"
    "\n";

level::Codes emptyBoard() {
    return level::Codes{};
}

TEST(LevelFile, WorkedExampleGivesItsBoardShapesAndMissions) {
    level::File f;
    ASSERT_FALSE(level::parse(fixture("map/12.txt"), f));

    level::Codes expected{};
    // Cells are indexed [x][y] with y = 0 at the bottom, while the file gives the top row first,
    // so this row comes from the eighth board line.
    const int bottom[8] = {40, 50, 60, 72, 0, 70, 11, 20};
    for (int x = 0; x < 8; ++x) expected[x][0] = bottom[x];
    expected[0][1] = 20;
    expected[1][1] = 31;
    expected[6][1] = 32;
    expected[7][1] = 60;
    expected[0][2] = 10;
    expected[7][2] = 71;
    EXPECT_EQ(f.cubes, expected);
    EXPECT_EQ(level::colourOf(f.cubes[3][0]), 7);
    EXPECT_EQ(level::chainsOf(f.cubes[3][0]), 2);

    std::vector<int> shapes;
    ASSERT_FALSE(level::allowedShapes(f.removeBlock, shapes));
    std::vector<int> dealt;
    // The fixture takes out 21 to 25, which leaves 30 of the 35 shapes, in rising order.
    for (int n = 1; n <= 35; ++n)
        if (n < 21 || n > 25) dealt.push_back(n);
    EXPECT_EQ(shapes, dealt);

    level::Missions m;
    ASSERT_FALSE(level::readMissions(f.mission, m));
    EXPECT_EQ(m[0].num, 1);
    EXPECT_EQ(m[0].count, 300);
    EXPECT_EQ(m[1].num, 13);
    EXPECT_EQ(m[1].count, 12);
    EXPECT_EQ(m[2].num, 2);
    EXPECT_EQ(m[2].count, 6);
    EXPECT_TRUE(m[3].empty());
    EXPECT_EQ(level::totalMission(m), 3);
}

TEST(LevelFile, LinesEndAtLineFeedCarriageReturnOrBothAndStopAtAShortLine) {
    using Lines = std::vector<std::string_view>;
    // The pair after def counts as one line end; taken as two, it would make an empty line and
    // stop the reading before ghi.
    EXPECT_EQ(level::readLines("abc\ndef\r\nghi\rjkl"), (Lines{"abc", "def", "ghi", "jkl"}));
    EXPECT_EQ(level::readLines("abc\r\n\r\ndef"), (Lines{"abc"})) << "an empty line ends reading";
    EXPECT_EQ(level::readLines("abc\nde\nfgh"), (Lines{"abc"})) << "a two-character line ends reading";
    EXPECT_EQ(level::readLines("abc\n"), (Lines{"abc"}));
    EXPECT_EQ(level::readLines(""), Lines{});
}

struct BoardCase {
    const char* name;
    std::string text;
    int x, y, code;  // one cell to check
};

class LevelBoard : public ::testing::TestWithParam<BoardCase> {};

TEST_P(LevelBoard, ReadsTheCell) {
    level::File f;
    ASSERT_FALSE(level::parse(GetParam().text, f));
    EXPECT_EQ(f.cubes[GetParam().x][GetParam().y], GetParam().code);
}

// A code counts only when a comma follows it: with the comma the 31 lands at x = 7, without it
// that cell stays 0. The first board line is y = 7, so the third is y = 7 - 2 = 5. A line such as
// "40," has three characters, just enough not to end the reading.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelBoard,
    ::testing::Values(
        BoardCase{"TrailingCommaReadsTheLastCode", std::string(kJson) + "0,0,0,0,0,0,0,31,\n", 7, 7, 31},
        BoardCase{"NoTrailingCommaSkipsTheLastField", std::string(kJson) + "0,0,0,0,0,0,0,31\n", 7, 7, 0},
        BoardCase{"ShortLineLeavesTheRestEmpty", std::string(kJson) + "40,\n", 1, 7, 0},
        BoardCase{"FiveIsAnEmptyCode", std::string(kJson) + "5,10,19,\n", 0, 7, 5},
        BoardCase{"TenIsColourOneUnchained", std::string(kJson) + "5,10,19,\n", 1, 7, 10},
        BoardCase{"NineteenIsColourOneWithNineChains", std::string(kJson) + "5,10,19,\n", 2, 7, 19},
        BoardCase{"ThirdBoardLineIsRowFive", std::string(kJson) + "0,0,\n0,0,\n0,0,60,\n", 2, 5, 60},
        BoardCase{"BlanksAroundACodeAreRead", std::string(kJson) + " 30 ,\n", 0, 7, 30},
        BoardCase{"CarriageReturnsEndLines", "{\"remove\":\"\"}\r{\"mission1\":\"0_0\"}\r\n20,\r", 0, 7, 20}),
    [](const auto& info) { return std::string(info.param.name); });

// From 10 up the tens digit is the colour and the units digit the chains, so 19 is colour 1 with 9
// chains. Below 10 both are 0: the 5 is not read as five chains.
TEST(LevelFile, CodesMeanEmptyOrAColourWithChains) {
    EXPECT_EQ(level::colourOf(5), 0);
    EXPECT_EQ(level::chainsOf(5), 0);
    EXPECT_EQ(level::colourOf(10), 1);
    EXPECT_EQ(level::chainsOf(10), 0);
    EXPECT_EQ(level::colourOf(19), 1);
    EXPECT_EQ(level::chainsOf(19), 9);
    EXPECT_EQ(level::colourOf(52), 5);
    EXPECT_EQ(level::chainsOf(52), 2);
}

TEST(LevelFile, TwoLinesOrABlankLineGiveAnEmptyBoard) {
    level::File f;
    ASSERT_FALSE(level::parse(kJson, f));
    EXPECT_EQ(f.cubes, emptyBoard());
    EXPECT_TRUE(f.mission.is_object());

    ASSERT_FALSE(level::parse(std::string(kJson) + "\n30,30,30,\n", f));
    EXPECT_EQ(f.cubes, emptyBoard()) << "reading stops at the blank line";
}

struct FaultCase {
    const char* name;
    std::string text;
    const char* fault;  // a part of the fault's text
    int codesKept;      // codes of the first board line stored before the fault
};

class LevelFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(LevelFault, AbandonsTheReadKeepingWhatWasStored) {
    level::File f;
    std::optional<std::string> fault = level::parse(GetParam().text, f);
    ASSERT_TRUE(fault);
    EXPECT_NE(fault->find(GetParam().fault), std::string::npos) << *fault;
    int kept = 0;
    // Counts the 30s in the top row, where the first board line goes. Other codes do not add to
    // it, so ColourEight expects 1 although a 79 also stands before the fault.
    for (int x = 0; x < 8; ++x) kept += f.cubes[x][7] == 30;
    EXPECT_EQ(kept, GetParam().codesKept);
}

const std::string kFull = "30,30,30,30,30,30,30,30,\n";
// Codes before the fault stay: 30,30,3a keeps two. An empty field is a fault, not a 0, and
// 2147483647 still fits an int, so it is the colour check that turns it down. With nine codes,
// eight are stored before the ninth is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelFault,
    ::testing::Values(
        FaultCase{"FirstLineNotJson", "{remove:1}\n" + std::string(kJson), "line 1: not valid JSON", 0},
        FaultCase{"SecondLineNotJson", "{\"remove\":\"\"}\nmission\n30,", "line 2: not valid JSON", 0},
        FaultCase{"CodeNotDecimal", std::string(kJson) + "30,30,3a,30,\n", "line 3: cell code \"3a\"", 2},
        FaultCase{"EmptyField", std::string(kJson) + "30,,30,\n", "line 3: cell code \"\"", 1},
        // Colour 8 and beyond: a filled cell that would draw nothing; 79 (colour 7, nine chains) is
        // the last code read.
        FaultCase{"ColourEight", std::string(kJson) + "30,79,80,30,\n",
                  "line 3: cell code \"80\" has no colour", 1},
        FaultCase{"CodeAtTheIntegerLimit", std::string(kJson) + "30,30,30,2147483647,\n",
                  "line 3: cell code \"2147483647\" has no colour", 3},
        FaultCase{"NineCodes", std::string(kJson) + "30,30,30,30,30,30,30,30,30,\n", "more than 8 cell codes",
                  8},
        FaultCase{
            "NinthBoardLine",
            std::string(kJson) + kFull + kFull + kFull + kFull + kFull + kFull + kFull + kFull + "0,0,\n",
            "line 11: more than 8 board lines", 8}),
    [](const auto& info) { return std::string(info.param.name); });

// The 99 has no comma after it and is dropped unread; otherwise it would fail both as a ninth code
// and for its colour.
TEST(LevelFile, NineCodesWithoutTrailingCommaAreEight) {
    level::File f;
    EXPECT_FALSE(level::parse(std::string(kJson) + "30,30,30,30,30,30,30,30,99\n", f));
}

TEST(LevelFile, ASecondFileReplacesEveryPartOfTheFirst) {
    level::File f;
    ASSERT_FALSE(level::parse(fixture("map/12.txt"), f));
    ASSERT_FALSE(level::parse("{\"remove\":\"7,\"}\n", f));
    EXPECT_EQ(f.cubes, emptyBoard()) << "cells the second file does not give are empty";
    EXPECT_EQ(level::text(f.removeBlock["remove"]), "7,");
    EXPECT_TRUE(f.mission.is_null()) << "a file without missions does not keep the last one's";
    level::Missions m;
    EXPECT_TRUE(level::readMissions(f.mission, m));
}

TEST(LevelFile, RemoveTakesOutEveryFieldButTheLast) {
    auto allowed = [](const std::string& remove) {
        std::vector<int> shapes;
        // An EXPECT and not an ASSERT, since a failing ASSERT returns without a value and so does
        // not compile in a lambda that returns a size.
        EXPECT_FALSE(level::allowedShapes({{"remove", remove}}, shapes));
        return shapes.size();
    };
    EXPECT_EQ(allowed(""), 35u);
    EXPECT_EQ(allowed("7"), 35u) << "the text after the last comma is ignored";
    EXPECT_EQ(allowed("7,"), 34u);
    EXPECT_EQ(allowed("7,7,99,"), 34u) << "a number not (or no longer) in the list changes nothing";

    std::vector<int> shapes;
    EXPECT_TRUE(level::allowedShapes({{"remove", "1,x,"}}, shapes));
    EXPECT_TRUE(level::allowedShapes({{"other", ""}}, shapes));
    EXPECT_TRUE(level::allowedShapes(nlohmann::json(), shapes));
    // Read as the text 5, it has no comma after it, so nothing is removed and no fault arises.
    EXPECT_FALSE(level::allowedShapes({{"remove", 5}}, shapes)) << "a number reads as its text";
}

TEST(LevelFile, FewerThanTwoDifferentShapesCannotBeDealt) {
    EXPECT_FALSE(level::dealable({}));
    EXPECT_FALSE(level::dealable({4}));
    EXPECT_TRUE(level::dealable({4, 9}));
}

TEST(LevelFile, MissionValuesNeedFourKeysWithNumberAndCount) {
    level::Missions m;
    // The third part of 7_10_2 is ignored, which leaves number 7 and count 10. Missions 2 and 3
    // have the number 0, so the total is 2 of 4.
    const nlohmann::json good = {
        {"mission1", "13_4"}, {"mission2", "0_5"}, {"mission3", "0_0"}, {"mission4", "7_10_2"}};
    ASSERT_FALSE(level::readMissions(good, m));
    EXPECT_EQ(level::totalMission(m), 2) << "a slot whose number is 0 is hidden";
    EXPECT_EQ(m[1].count, 5) << "but keeps its count";
    EXPECT_EQ(m[3].num, 7);
    EXPECT_EQ(m[3].count, 10);

    nlohmann::json missingKey = good;
    missingKey.erase("mission3");
    auto fault = level::readMissions(missingKey, m);
    ASSERT_TRUE(fault);
    EXPECT_NE(fault->find("mission3"), std::string::npos);
    EXPECT_EQ(m[0].num, 13) << "slots before the fault are read";

    nlohmann::json noUnderscore = good;
    noUnderscore["mission2"] = "5";
    EXPECT_TRUE(level::readMissions(noUnderscore, m));
    nlohmann::json notDecimal = good;
    notDecimal["mission2"] = "1_x";
    EXPECT_TRUE(level::readMissions(notDecimal, m));
}

TEST(LevelFile, DecimalsAreWhatAFileWrites) {
    EXPECT_EQ(level::decimal("42"), 42);
    EXPECT_EQ(level::decimal(" -3 "), -3);
    EXPECT_EQ(level::decimal("+7"), 7);
    // Blanks may stand around a number but not inside it, with at most one sign and at least one
    // digit; 99999999999 is beyond the range of a 32-bit int.
    for (const char* bad : {"", " ", "4 2", "0x10", "1.5", "++1", "99999999999", "-"})
        EXPECT_FALSE(level::decimal(bad)) << bad;
}

}  // namespace

namespace {

// The stages shipped with the game read completely, can be dealt and can be won.
TEST(LevelFile, HandMadeStagesAreSound) {
    for (int n = 1; n <= 10; ++n) {
        std::ifstream in(std::string(OCTO_SOURCE_DIR) + "/assets/map/" + std::to_string(n) + ".txt");
        ASSERT_TRUE(in) << "map/" << n;
        std::stringstream s;
        s << in.rdbuf();
        level::File f;
        EXPECT_FALSE(level::parse(s.str(), f)) << "map/" << n;
        std::vector<int> shapes;
        EXPECT_FALSE(level::allowedShapes(f.removeBlock, shapes)) << "map/" << n;
        EXPECT_TRUE(level::dealable(shapes)) << "map/" << n;
        level::Missions m;
        ASSERT_FALSE(level::readMissions(f.mission, m)) << "map/" << n;
        EXPECT_GE(level::totalMission(m), 1) << "map/" << n;
        for (const level::Mission& slot : m) {
            // Stricter than the reader: 7_10 reads without a fault, but a shipped stage may use
            // only numbers up to 5 or from 11 to 17, and an empty slot must not carry a positive
            // count.
            const bool counted = slot.num <= 5 || (slot.num >= 11 && slot.num <= 17);
            EXPECT_TRUE(slot.empty() ? slot.count <= 0 : counted) << "map/" << n << " mission " << slot.num;
        }
    }
}

}  // namespace
