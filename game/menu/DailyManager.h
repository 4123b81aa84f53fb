#pragma once
#include <set>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Widgets.h"

// The controller of the daily screen "DAILY", on the object named "DailyManager": this month's calendar
// (today highlighted, the days won marked, today and the earlier days open, the later ones locked),
// the current and the best streak, and a day's stage played on "LEVEL".
class DailyManager : public eng::Component {
public:
    eng::Ref<eng::Object> bg;
    eng::Ref<eng::Label> monthTxt;
    eng::Ref<eng::Label> streakTxt;
    eng::Ref<eng::Label> bestTxt;
    eng::Ref<eng::Label> todayTxt;  // what today's stage waits for, under the calendar
    // The day cells of the month, index = day - 1: a sprite, its number and a mark for a day won.
    struct Day {
        eng::Ref<eng::Sprite> img;
        eng::Ref<eng::Label> num;
        eng::Ref<eng::Object> wonMark;
        eng::Ref<eng::Object> todayRing;
    };
    std::vector<Day> days;

    // Filled at start: today, this month's first day, and the days won.
    int today = 0;
    int firstDay = 0;
    std::set<int> won;

    void start() override;
    void update() override;
    void onResize() override;
    const eng::MethodTable* methods() const override;

    // Plays the stage of this month's day `dayOfMonth`, if it is open.
    void playDay(int dayOfMonth);
    void playToday();
    void goHome();

    // "won", "today", "open" or "locked", for a day of this month.
    std::string dayState(int dayOfMonth) const;
};
