#pragma once
// The daily stage: one stage for every date (UTC), made from the date alone, so every player meets the
// same stage that day, offline, and the games service can make it again to check a record of that day.
// It is kept to the curve's middle band (the automatic player wins about half to three quarters of its
// seeded games), proven winnable by a seeded game the player won, and every mission some event counts
// leads one of the first twelve days of each month.
//
// Only the standard's exactly specified parts feed the choice (mt19937, seed_seq, integer arithmetic and
// plain double operations); no library shuffle or distribution, whose draws differ between libraries.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/levelgen/Generator.h"

namespace levels {

// A calendar date, proleptic Gregorian.
struct Date {
    int year = 1970, month = 1, day = 1;
    auto operator<=>(const Date&) const = default;
};

// The dates a daily stage exists for.
constexpr int kFirstYear = 2000, kLastYear = 9999;

int daysInMonth(int year, int month);
// Days since 1970-01-01, and the date of such a day.
int64_t dayNumber(const Date& date);
Date dateOf(int64_t days);
// The UTC date at a moment, in seconds since 1970-01-01 00:00 UTC.
Date utcDate(int64_t unixSeconds);
// "YYYY-MM-DD" of a real date from kFirstYear to kLastYear; nothing for anything else.
std::optional<Date> parseDate(std::string_view text);
std::string dateText(const Date& date);

// The band, over seeds 1..kDailySeeds; the first win within kQuickTries seeds, as for the 300 stages.
constexpr int kDailySeeds = 40;
constexpr double kDailyLow = 0.5, kDailyHigh = 0.75;

// The mission number a day leads with: the month's own order of the twelve (1-5, 11-17) on days 1-12,
// again on 13-24, and its first seven on 25-31.
int dailyLead(const Date& date);

struct DailyStage {
    Date date;
    LevelData level;
    Measure result;  // over seeds 1..kDailySeeds
    bool inBand = false;
};

// The stage of a date. Always won by the automatic player at least once (`result.firstWin`); off the
// band only if no board of the day's tries came into it.
DailyStage makeDaily(const Date& date);

// The level file text of a date's stage: what the game plays, and what the games service makes again
// (and compares by its digest) to replay a record of that day.
std::string dailyLevelText(const Date& date);

}  // namespace levels
