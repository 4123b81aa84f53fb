/*
 * Runs a month calendar of daily stages: start() reads today and the won days once and paints the
 * cells from them, and choosing a day stores its day number in Vars::daily before the level screen
 * is loaded. Days are kept as running day numbers; firstDay, set in start(), converts them to and
 * from days of the month, so dayState() and the play methods rely on it.
 */
#include "game/menu/DailyManager.h"

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "game/ground/AudioManager.h"
#include "game/ground/DailyProgress.h"
#include "game/ground/Names.h"
#include "game/ground/Vars.h"
#include "game/levelgen/Daily.h"

namespace {
constexpr const char* kMonthNames[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                       "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
}  // namespace

const eng::MethodTable* DailyManager::methods() const {
    static const eng::MethodTable table{
        eng::method("playDay", &DailyManager::playDay),
        eng::method("playToday", &DailyManager::playToday),
        eng::method("goHome", &DailyManager::goHome),
    };
    return &table;
}

void DailyManager::start() {
    if (bg) bg->scale = {Vars::screenWid, 1, 1};
    today = daily::today();
    won = daily::savedWon();
    const levels::Date t = levels::dateOf(today);
    // Day number of the 1st, so cell i stands for firstDay + i, and the 17th for firstDay + 16.
    firstDay = int(levels::dayNumber({t.year, t.month, 1}));
    if (monthTxt) monthTxt->text = std::string(kMonthNames[t.month - 1]) + " " + std::to_string(t.year);
    const daily::Streaks s = daily::streaks(won, today);
    if (streakTxt) streakTxt->text = std::to_string(s.current);
    if (bestTxt) bestTxt->text = std::to_string(s.best);
    if (todayTxt) todayTxt->text = won.contains(today) ? "TODAY'S STAGE IS WON" : "TODAY'S STAGE IS OPEN";
    for (size_t i = 0; i < days.size(); ++i) {
        const Day& d = days[i];
        const std::string state = dayState(int(i) + 1);
        if (d.img) d.img->spriteName = state == "locked" ? "bt_level_03" : state == "won" ? "bt_level_02" : "bt_level_01";
        if (d.num) d.num->color = state == "locked" ? eng::Color::rgb(0x8a93bd) : eng::Color::white();
        if (d.wonMark) d.wonMark->setActive(state == "won");
        // Compared directly rather than through the state, which reads "won" once today's stage is
        // won; the ring stays on then.
        if (d.todayRing) d.todayRing->setActive(firstDay + int(i) == today);
    }
}

std::string DailyManager::dayState(int dayOfMonth) const {
    const int day = firstDay + dayOfMonth - 1;
    // Tested first, so a day that cannot be played is locked even if it is in the won set.
    if (!daily::playable(day, today)) return "locked";
    if (won.contains(day)) return "won";
    return day == today ? "today" : "open";
}

void DailyManager::update() {
    if (runtime().input().keyBack) goHome();
}

void DailyManager::onResize() {
    Vars::followScreen();
    runtime().loadScreen(names::dailyScreen);
}

void DailyManager::playDay(int dayOfMonth) {
    AudioManager::cue("snd_btn", 1);
    if (dayOfMonth < 1 || dayOfMonth > int(days.size()) || dayState(dayOfMonth) == "locked") {
        eng::log("daily: day " + std::to_string(dayOfMonth) + " is not open yet");
        return;
    }
    Vars::daily = firstDay + dayOfMonth - 1;
    runtime().loadScreen(names::levelScreen);
}

void DailyManager::playToday() {
    // The inverse of the sum in playDay: on the 17th, today is firstDay + 16, which gives 17.
    playDay(today - firstDay + 1);
}

void DailyManager::goHome() {
    AudioManager::cue("snd_btn", 1);
    runtime().loadScreen(names::mainScreen);
}
