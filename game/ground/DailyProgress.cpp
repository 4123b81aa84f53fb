/*
 * Keeps the days won as one bit mask a month and counts streaks from them. A win enters through
 * markWon, which sets a bit; savedWon reads the masks back through wonDays, whose set of day
 * numbers is what streaks takes. Both directions depend on the same key format, and consecutive
 * dates have consecutive numbers, so a streak runs on across a month's end.
 */
#include "game/ground/DailyProgress.h"

#include <chrono>
#include <cstdio>

#include "engine/Store.h"
#include "game/ground/Vars.h"

namespace daily {

namespace {
constexpr const char* kPrefix = "dailyWon_";
}  // namespace

std::string monthKey(int year, int month) {
    char key[32];
    std::snprintf(key, sizeof key, "%s%04d%02d", kPrefix, year, month);
    return key;
}

std::set<int> wonDays(const std::map<std::string, int>& saved) {
    std::set<int> won;
    const std::string prefix = kPrefix;
    for (const auto& [key, bits] : saved) {
        // The length test guarantees six characters after the prefix before they are cut out and
        // parsed: "dailyWon_202403" gives year 2024, month 3. Day 31 is bit 30, so a genuine mask
        // is never negative.
        if (bits <= 0 || key.size() != prefix.size() + 6 || key.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = key.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const int year = std::stoi(digits.substr(0, 4)), month = std::stoi(digits.substr(4));
        const int days = levels::daysInMonth(year, month);
        for (int d = 1; d <= days; ++d)
            if (bits & (1 << (d - 1))) won.insert(int(levels::dayNumber({year, month, d})));
    }
    return won;
}

Streaks streaks(const std::set<int>& won, int today) {
    Streaks s;
    int run = 0, last = 0;
    for (int day : won) {
        // Relies on the set's ascending order. Days 10, 11 and 13 give runs of 1, 2 and 1, so best
        // is 2.
        run = run && day == last + 1 ? run + 1 : 1;
        last = day;
        s.best = std::max(s.best, run);
    }
    // The run that reaches today, or yesterday while today may still be won. Days won past today (a
    // clock that was ahead) wait until they come.
    int end = won.contains(today) ? today : today - 1;
    // With 18 and 19 won and today 20 still open, counting starts at 19 and gives 2.
    while (won.contains(end)) {
        ++s.current;
        --end;
    }
    return s;
}

bool playable(int day, int today) {
    const levels::Date d = levels::dateOf(day), t = levels::dateOf(today);
    return d.year == t.year && d.month == t.month && day <= today;
}

int today() {
    if (Vars::todayFixed) return Vars::todayFixed;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return int(levels::dayNumber(levels::utcDate(std::chrono::duration_cast<std::chrono::seconds>(now).count())));
}

bool markWon(int day) {
    eng::Store* store = eng::Store::current();
    if (!store) return false;
    const levels::Date d = levels::dateOf(day);
    const std::string key = monthKey(d.year, d.month);
    // The month's earlier wins are kept by the OR, and marking a day twice changes nothing.
    const int bits = store->prefs().get(key) | (1 << (d.day - 1));
    return store->prefs().set(key, bits);
}

std::set<int> savedWon() {
    const eng::Store* store = eng::Store::current();
    return store ? wonDays(store->prefs().values()) : std::set<int>{};
}

}  // namespace daily
