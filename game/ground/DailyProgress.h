#pragma once
// The daily challenge's progress: the days won, kept one saved value a month ("dailyWon_YYYYMM", bit
// d - 1 for day d), and the streaks, which are counted from those days alone. Only "today" comes from
// the clock: a clock set back or forward shows other days as today, but it can neither count a day
// twice (a day is won or not) nor break a streak that the days won make.
#include <map>
#include <set>
#include <string>

#include "game/levelgen/Daily.h"

namespace daily {

// The saved value of a month's days won.
std::string monthKey(int year, int month);
// Every day won (days since 1970-01-01) in a set of saved values; other keys and bits past the month's
// last day are ignored.
std::set<int> wonDays(const std::map<std::string, int>& saved);

struct Streaks {
    int current = 0;  // consecutive days won up to today, or up to yesterday while today is still open
    int best = 0;     // the longest run of consecutive days won
};
Streaks streaks(const std::set<int>& won, int today);

// A day of the calendar can be played: today and the earlier days of today's month.
bool playable(int day, int today);

// Today as days since 1970-01-01 (UTC): the fixed day of --today, else the clock's.
int today();

// The day marked won in the saved values; false when it could not be written.
bool markWon(int day);
// The days won, from the saved values.
std::set<int> savedWon();

}  // namespace daily
