// The moments of a game, played through the running program: what a clear shows and sounds like, the
// new best's celebration, the continue offer's count and the vibration taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/Widgets.h"
#include "game/classic/Moments.h"
#include "game/services/DesktopAndroidBridge.h"
#include "game/ui/CountUp.h"
#include "tests/support/Scenario.h"

namespace {

using scenario::Json;

// The bottom `lines` rows full but for x = 7: a vertical bar of that length there clears them all.
std::string rowsShort(int lines) {
    std::string board;
    for (int y = 7; y >= 0; --y) board += std::string(y < lines ? "3333333" : "0000000") + "0 ";
    return board;
}
// The vertical bar of each length: 1, 2, 3 and 4 cells.
constexpr int kBar[5] = {0, 7, 20, 2, 14};

// Clears `lines` rows at once and returns the cues played from the drop to the end of the placement.
std::vector<std::string> clearRows(scenario::Game& game, int lines) {
    game.board(rowsShort(lines));
    game.deal(kBar[lines], 7, 7);
    game.dump();
    game.play(game.dropLines(0, 7, 0));
    game.wait(0.6);
    return game.dump()["sounds"].get<std::vector<std::string>>();
}

bool has(const std::vector<std::string>& cues, const std::string& cue) {
    return std::find(cues.begin(), cues.end(), cue) != cues.end();
}

int countObjects(eng::Runtime& rt, const std::string& name) {
    int n = 0;
    rt.forEachObject([&](eng::Object& o) { n += o.name == name && o.activeInHierarchy(); });
    return n;
}

TEST(ClearCue, RisesWithTheLinesClearedAtOnceOneCuePerCount) {
    std::set<std::vector<std::string>> heard;
    for (int lines = 1; lines <= 4; ++lines) {
        SCOPED_TRACE(std::to_string(lines) + " lines");
        scenario::Game game;
        const std::vector<std::string> cues = clearRows(game, lines);
        std::vector<std::string> clear;
        for (const std::string& c : cues)
            if (c == "snd_correct" || c.rfind("snd_lines_", 0) == 0) clear.push_back(c);
        std::vector<std::string> want = {"snd_correct"};
        if (lines > 1) want.push_back("snd_lines_" + std::to_string(lines));
        EXPECT_EQ(clear, want);
        EXPECT_EQ(game.dump()["score"], lines + 10 * lines + rules::lineBonus(lines));
        heard.insert(clear);
    }
    EXPECT_EQ(heard.size(), 4u) << "each count sounds its own way";
}

TEST(ClearMoments, PointsFloatUpTheScoreCountsToThemAndEveryEmptiedCellSparks) {
    scenario::Game game;
    game.board(rowsShort(2));
    game.deal(kBar[2], 7, 7);
    game.play(game.dropLines(0, 7, 0));
    // The groups clear 0.03 s apart from 0.2 s after the drop; the last brings the line points.
    game.wait(0.47);
    ASSERT_EQ(game.dump()["score"], 2 + 30);
    // The points of the lines (their bonus too) where they cleared.
    eng::Label* pop = game.rt().find<eng::Label>("scorePop");
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->text, "+30");
    const std::string shown = game.cm().scoreTxt->text;
    EXPECT_LT(std::stoi(shown), 32) << "the score is still counting up";
    EXPECT_EQ(countObjects(game.rt(), "spark"), 16 * 3) << "three from each of the 16 emptied cells";
    game.wait(CountUp::kTime);
    EXPECT_EQ(game.cm().scoreTxt->text, "32");
    game.wait(1.0);
    EXPECT_EQ(countObjects(game.rt(), "spark") + countObjects(game.rt(), "scorePop"), 0) << "all gone";
}

TEST(ClearMoments, ANewGameShowsItsZeroAtOnce) {
    scenario::Game game;
    clearRows(game, 1);
    game.play("at 0 tap pauseGame\nat 0.2 tap replay\n");
    game.wait(0.05);
    EXPECT_EQ(game.cm().scoreTxt->text, "0");
}

// A best of 5 is passed by the first line; a second line in the same game passes it again.
TEST(NewBest, IsCelebratedOnceAGameButNeverInAFirstGame) {
    struct Case {
        int best;
        bool celebrated;
    };
    for (const Case c : {Case{0, false}, Case{5, true}}) {
        SCOPED_TRACE("best " + std::to_string(c.best));
        scenario::Game game(scenario::Start().save("classicBestScore", c.best));
        const auto first = clearRows(game, 1);
        EXPECT_EQ(has(first, "snd_best"), c.celebrated);
        EXPECT_EQ(game.dump()["best"], 11);
        EXPECT_EQ(game.rt().find("newBest")->activeSelf(), c.celebrated);
        game.wait(2);
        EXPECT_FALSE(game.rt().find("newBest")->activeSelf()) << "the celebration is short";
        EXPECT_FALSE(has(clearRows(game, 1), "snd_best")) << "once a game";
        EXPECT_EQ(game.dump()["best"], 22);
    }
}

TEST(NewBest, ANewGameCelebratesItsOwnFirstNewBest) {
    scenario::Game game(scenario::Start().save("classicBestScore", 5));
    clearRows(game, 1);
    game.play("at 0 tap pauseGame\nat 0.2 tap replay\n");
    game.wait(0.5);
    clearRows(game, 1);  // 11 again: no new best
    EXPECT_TRUE(has(clearRows(game, 1), "snd_best")) << "22 beats 11";
}

// A board full but for a 2 x 2 hole in the lower-left corner: a single cell there leaves no room for
// the two squares.
constexpr const char* kAlmostFull = "66666666 55555555 44444444 33333333 22222222 11111111 00777777 00777777";

TEST(ContinueOffer, SaysHowManyContinuesAreLeft) {
    scenario::Game game;
    game.wait(1.2);  // the video is loaded
    for (const char* want : {"3 continues left", "2 continues left", "Last continue"}) {
        game.board(kAlmostFull);
        game.deal(7, 8, 8);
        game.play(game.dropLines(0, 0, 0));
        game.wait(2.6);
        ASSERT_EQ(game.dump()["panel"]["continue"], true);
        EXPECT_EQ(game.rt().find<eng::Label>("continuesLeft")->text, want);
        game.rt().find("ClassicManager")->call("continueGame");
        game.wait(0.4);
    }
    EXPECT_EQ(Moments::continuesLeft(3), "Last continue") << "never fewer than the offer being made";
}

struct TapCase {
    const char* name;
    scenario::Start start;
    int lines;
    std::vector<std::string> taps;
};

void PrintTo(const TapCase& c, std::ostream* os) {
    *os << c.name;
}

class Vibration : public ::testing::TestWithParam<TapCase> {};

TEST_P(Vibration, TapsOnADropAndBuzzesOnAMultiLineClearWhereItIsOn) {
    const TapCase& c = GetParam();
    scenario::Game game(c.start);
    clearRows(game, c.lines);
    std::vector<std::string> taps;
    for (const std::string& call : desktopAndroidBridge(game.rt()).calls)
        if (call.rfind("Vibrator.vibrate", 0) == 0) taps.push_back(call);
    EXPECT_EQ(taps, c.taps);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Vibration,
    ::testing::Values(
        TapCase{"oneLine", scenario::Start().android(), 1, {"Vibrator.vibrate(15)"}},
        TapCase{"twoLines", scenario::Start().android(), 2, {"Vibrator.vibrate(15)", "Vibrator.vibrate(45)"}},
        TapCase{"switchedOff", scenario::Start().android().save("vibrate", 1), 2, {}},
        // No vibrator on a desktop: the bridge is never asked.
        TapCase{"desktop", scenario::Start().desktop(), 2, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
