// The daily challenge: dates, the streaks counted from the days won, the calendar's open and locked
// days, the day's stage made alike in any data folder, and a day won from the menu through the game.
#include <gtest/gtest.h>

#include "engine/Controls.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "game/ground/DailyProgress.h"
#include "game/levelgen/Daily.h"
#include "game/stage/Levels.h"
#include "game/ui/Kit.h"
#include "tests/support/Harness.h"

namespace {

using levels::Date;
using scenario::Json;

int day(const char* text) {
    return int(levels::dayNumber(*levels::parseDate(text)));
}

TEST(DailyDates, OnlyRealDatesInRangeAreReadAndDaysRoundTrip) {
    struct Case {
        const char* text;
        bool valid;
    };
    for (const Case& c : std::initializer_list<Case>{{"2027-01-02", true},
                                                   {"2028-02-29", true},
                                                   {"2000-03-01", true},
                                                   {"2027-02-29", false},
                                                   {"2100-02-29", false},
                                                   {"1999-12-31", false},
                                                   {"2027-13-01", false},
                                                   {"2027-04-31", false},
                                                   {"2027-1-02", false},
                                                   {"2027-01-0x", false},
                                                   {"", false}})
        EXPECT_EQ(levels::parseDate(c.text).has_value(), c.valid) << c.text;
    EXPECT_EQ(levels::dayNumber({1970, 1, 1}), 0);
    EXPECT_EQ(levels::dateText(levels::dateOf(day("2028-02-29") + 1)), "2028-03-01");
    for (int d = day("2000-01-01"); d < day("2001-01-01"); d += 7)
        EXPECT_EQ(levels::dayNumber(levels::dateOf(d)), d);
    // A day starts at 00:00 UTC.
    EXPECT_EQ(levels::dateText(levels::utcDate(1798761599)), "2026-12-31");
    EXPECT_EQ(levels::dateText(levels::utcDate(1798761600)), "2027-01-01");
}

TEST(DailyStreaks, AreCountedFromTheDaysWonWhateverTheClockSays) {
    struct Case {
        const char* what;
        std::vector<const char*> won;
        const char* today;
        int current, best;
    };
    const std::vector<Case> cases = {
        {"nothing won", {}, "2027-01-10", 0, 0},
        {"today won", {"2027-01-10"}, "2027-01-10", 1, 1},
        {"yesterday won, today still open", {"2027-01-08", "2027-01-09"}, "2027-01-10", 2, 2},
        {"a day missed breaks the run", {"2027-01-07", "2027-01-08"}, "2027-01-10", 0, 2},
        {"a gap inside the days won", {"2027-01-01", "2027-01-02", "2027-01-03", "2027-01-06", "2027-01-07"},
         "2027-01-07", 2, 3},
        {"across a month and a year", {"2026-12-30", "2026-12-31", "2027-01-01"}, "2027-01-01", 3, 3},
        // A clock set forward to win tomorrow, then set back: tomorrow waits, today's run stands.
        {"a day won ahead of the clock", {"2027-01-09", "2027-01-10", "2027-01-11"}, "2027-01-10", 2, 3},
        // A clock set back shows an earlier today; the days won stay as they are.
        {"the clock set back", {"2027-01-05", "2027-01-06", "2027-01-07"}, "2027-01-03", 0, 3},
    };
    for (const Case& c : cases) {
        std::set<int> won;
        for (const char* d : c.won) won.insert(day(d));
        const daily::Streaks s = daily::streaks(won, day(c.today));
        EXPECT_EQ(s.current, c.current) << c.what;
        EXPECT_EQ(s.best, c.best) << c.what;
    }
}

TEST(DailyCalendar, TodayAndTheEarlierDaysOfItsMonthAreOpenTheRestLocked) {
    const int today = day("2027-03-15");
    EXPECT_TRUE(daily::playable(day("2027-03-01"), today));
    EXPECT_TRUE(daily::playable(day("2027-03-15"), today));
    EXPECT_FALSE(daily::playable(day("2027-03-16"), today));
    EXPECT_FALSE(daily::playable(day("2027-03-31"), today));
    EXPECT_FALSE(daily::playable(day("2027-02-28"), today));  // last month's are not on this calendar
    EXPECT_FALSE(daily::playable(day("2026-03-10"), today));
}

TEST(DailyProgress, DaysWonAreReadFromTheirMonthsAndNothingElse) {
    const std::map<std::string, int> saved = {
        {daily::monthKey(2027, 1), (1 << 0) | (1 << 30)},  // the 1st and the 31st
        {daily::monthKey(2027, 2), 1 << 29},                // a 30th of February: ignored
        {daily::monthKey(2027, 3), -1},                     // not a set of days
        {"dailyWon_2027xx", 1},
        {"clearLevel", 12}};
    EXPECT_EQ(daily::wonDays(saved), (std::set<int>{day("2027-01-01"), day("2027-01-31")}));
}

TEST(DailyStage, TheSameDateGivesTheSameStageInAnyDataFolderAndOtherDatesOthers) {
    auto textOf = [](const char* date) {
        scenario::DataDir folder;
        scenario::Start start;
        start.daily = day(date);
        scenario::Game game(start.in(folder.path()));
        game.wait(0.1);
        const Levels* levels = Levels::Instance();
        EXPECT_TRUE(levels && levels->complete && !levels->unplayable) << date;
        return levels && levels->data ? *levels->data : std::string();
    };
    const std::string first = textOf("2027-01-09");
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(textOf("2027-01-09"), first);
    EXPECT_EQ(first, levels::dailyLevelText({2027, 1, 9}));
    EXPECT_NE(textOf("2027-01-10"), first);
    EXPECT_NE(levels::dailyLevelText({2028, 1, 9}), first);
}

// Two rows one cell short at x = 7 in colour 2: a vertical domino there clears fourteen cells of it.
constexpr const char* kTwoRowsOfColourTwo =
    "board 00000000 00000000 00000000 00000000 00000000 00000000 22222220 22222220\n";

TEST(DailyJourney, TodaysStageWonFromTheMenuMarksTheDayAndComesBackToTheCalendar) {
    scenario::DataDir folder;
    scenario::Start start;
    start.today = day("2027-01-09");
    start.on(names::mainScreen).in(folder.path());
    {
        scenario::Game game(start);
        game.play("at 0.2 tap daily\n");
        game.wait(0.2);
        Json calendar = game.dump();
        ASSERT_EQ(calendar["screen"], "DAILY");
        EXPECT_EQ(calendar["today"], "2027-01-09");
        EXPECT_EQ(calendar["streak"], 0);
        EXPECT_EQ(calendar["openDays"].size(), 9u);
        EXPECT_EQ(calendar["days"][8], "today");
        EXPECT_EQ(calendar["days"][9], "locked");
        EXPECT_FALSE(calendar.contains("board")) << "no games server, no board";

        game.play("at 0 tap DAY 10\n");  // tomorrow is locked
        game.wait(0.2);
        EXPECT_EQ(game.dump()["screen"], "DAILY");

        game.play("at 0 tap playToday\n");
        game.wait(0.2);
        Json stage = game.dump();
        ASSERT_EQ(stage["screen"], "LEVEL");
        // This day asks for nine cells of colour 2.
        ASSERT_EQ(stage["missions"][0]["num"], 12);
        ASSERT_EQ(stage["missions"][0]["count"], 9);
        EXPECT_TRUE(stage["preview"].get<bool>());
        game.play("at 0 key back\n");
        game.wait(0.4);
        game.play(std::string("at 0 ") + kTwoRowsOfColourTwo + "at 0 deal 20 20 20\n");
        game.wait(0.4);
        game.play(game.dropLines(0, 7, 0));
        game.wait(1.5);
        Json won = game.dump();
        EXPECT_EQ(won["state"], 1);
        EXPECT_TRUE(won["panel"]["clear"].get<bool>());
        EXPECT_EQ(won["prefs"]["clearLevel"], 0);  // the 300 stages are not touched

        game.play("at 0 tap nextBtn\n");
        game.wait(0.2);
        calendar = game.dump();
        ASSERT_EQ(calendar["screen"], "DAILY");
        EXPECT_EQ(calendar["daysWon"], Json::array({"2027-01-09"}));
        EXPECT_EQ(calendar["days"][8], "won");
        EXPECT_EQ(calendar["streak"], 1);
        EXPECT_EQ(calendar["bestStreak"], 1);
    }
    // The day stays won in the next run, and tomorrow the streak goes on from it.
    start.today = day("2027-01-10");
    start.on(names::dailyScreen);
    scenario::Game next(start);
    next.wait(0.1);
    const Json calendar = next.dump();
    EXPECT_EQ(calendar["daysWon"], Json::array({"2027-01-09"}));
    EXPECT_EQ(calendar["streak"], 1);
    EXPECT_EQ(calendar["days"][9], "today");
}

// Home from a day's stage, from its pause panel, goes back to the calendar, as its "next" does.
TEST(DailyJourney, HomeOnADaysStageGoesBackToTheCalendar) {
    scenario::DataDir folder;
    scenario::Start start;
    start.today = day("2027-01-09");
    scenario::Game game(start.on(names::dailyScreen).in(folder.path()));
    game.play("at 0.2 tap DAY 3\nat 0.5 key back\nat 0.9 tap pauseGame\nat 1.3 tap goHome\n");
    game.wait(0.2);
    const Json calendar = game.dump();
    EXPECT_EQ(calendar["screen"], "DAILY");
    EXPECT_EQ(calendar["today"], "2027-01-09");
}

// Upright, sideways and on a tablet, in a month of five rows and one of six, with and without today's
// board: every day, every button and the board's rows lie whole on the screen, and none covers another.
TEST(DailyCalendar, EveryControlAndTheBoardLieWholeOnTheScreenAtEveryShape) {
    struct Box {
        std::string name;
        float left, right, bottom, top;
    };
    for (auto [w, h] : {std::pair{540, 960}, {1080, 2340}, {844, 390}, {1180, 820}})
        for (const char* date : {"2027-01-13", "2027-05-13"})
            for (bool board : {false, true}) {
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + date +
                             (board ? " board" : ""));
                scenario::Start start;
                start.today = day(date);
                // A server that is never reached: the board's place is laid out all the same.
                if (board) start.signingInTo("http://127.0.0.1:9");
                scenario::Game game(start.on(names::dailyScreen).size(w, h).desktop());
                game.wait(0.1);
                std::vector<Box> boxes;
                auto add = [&](const std::string& name) {
                    const eng::Object* o = game.scene().find(name);
                    ASSERT_TRUE(o) << name;
                    const eng::Vec3 at = o->worldPosition(), scale = o->worldScale();
                    eng::Vec2 size;
                    if (const auto* box = o->get<eng::BoxCollider>())
                        size = box->size;
                    else if (const auto* sprite = o->get<eng::Sprite>())
                        size = {sprite->width, sprite->height};
                    const float hw = size.x * scale.x / 2, hh = size.y * scale.y / 2;
                    boxes.push_back({name, at.x - hw, at.x + hw, at.y - hh, at.y + hh});
                };
                const int days = levels::daysInMonth(2027, date[6] - '0');
                for (int d = 1; d <= days; ++d) add("DAY " + std::to_string(d));
                for (const char* name : {"goHome", "playToday"}) add(name);
                if (board)
                    for (const char* name : {"entry_1", "entry_2", "entry_3"}) add(name);
                const eng::Vec2 screen = ui::visibleCanvas(game.controls());
                for (const Box& b : boxes)
                    EXPECT_TRUE(b.left >= -screen.x / 2 && b.right <= screen.x / 2 &&
                                b.bottom >= -screen.y / 2 && b.top <= screen.y / 2)
                        << b.name << " is not whole on the screen";
                for (size_t i = 0; i < boxes.size(); ++i)
                    for (size_t j = i + 1; j < boxes.size(); ++j) {
                        const Box &a = boxes[i], &b = boxes[j];
                        EXPECT_FALSE(a.left < b.right && b.left < a.right && a.bottom < b.top &&
                                     b.bottom < a.top)
                            << a.name << " covers " << b.name;
                    }
            }
}

}  // namespace
