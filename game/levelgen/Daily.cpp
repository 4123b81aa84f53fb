#include "game/levelgen/Daily.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>

#include "game/rules/BLOCKDATA.h"
#include "game/rules/Rules.h"

namespace levels {

namespace {

constexpr uint32_t kSalt = 0x0c7a9d1e;
// Boards tried for a day before the nearest one is taken.
constexpr int kTries = 12;
// The search's quick measure, and the share it aims at inside the band.
constexpr int kCalibrationSeeds = 16;
constexpr double kAim = 0.62;
// Mission targets as a percentage of their base sizes, and the steps that size them.
constexpr int kLeastScale = 40, kMostScale = 400, kBisections = 4;

constexpr std::array<int, 12> kMissionNumbers = {1, 2, 3, 4, 5, 11, 12, 13, 14, 15, 16, 17};

// A draw in [0, n) straight from the generator's output: the same on every standard library.
int below(std::mt19937& random, int n) {
    return int(random() % uint32_t(n));
}

template <class T>
void shuffle(std::vector<T>& items, std::mt19937& random) {
    for (size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[size_t(below(random, int(i)))]);
}

std::mt19937 randomFor(std::initializer_list<uint32_t> parts) {
    std::seed_seq seq(parts);
    return std::mt19937(seq);
}

bool colourMission(int num) {
    return num >= 11 && num <= 17;
}

// The day's missions, the lead first; the score mission always stands first, where the bar expects it.
std::vector<int> dayKinds(int lead, std::mt19937& random) {
    std::vector<int> kinds{lead};
    // Four lines at once stands alone: it is hard enough by itself.
    if (lead == 5) return kinds;
    if (lead == 4) {
        if (below(random, 3) == 0) kinds.push_back(1 + below(random, 2));
    } else if (below(random, 2) == 0) {
        std::vector<int> pool = {1, 2, 3, 11 + below(random, 7)};
        std::erase_if(pool, [&](int n) { return n == lead || (colourMission(n) && colourMission(lead)); });
        kinds.push_back(pool[size_t(below(random, int(pool.size())))]);
    }
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

int baseTarget(int num, int scale) {
    auto sized = [&](double base, int most) { return std::clamp(int(std::lround(base * scale / 100)), 1, most); };
    switch (num) {
        case 1:
            return 10 * sized(15, 400);
        case 2:
            return sized(4, 80);
        case 3:
            return sized(1, 12);
        case 4:
            return sized(0.6, 8);
        case 5:
            return sized(0.4, 5);
        default:
            return sized(6, 90);
    }
}

// One board of the day, its missions still to be sized.
struct Try {
    LevelData level;
    std::vector<int> kinds;
};

Try drawTry(int lead, std::mt19937& random) {
    Try t;
    t.kinds = dayKinds(lead, random);
    const bool four = lead == 5;
    std::vector<int> pool;
    const std::vector<Figure>& all = figures();
    for (size_t f = 0; f < all.size(); ++f)
        if ((all[f].kind == "four") == four && (four || (all[f].cells() >= 8 && all[f].cells() <= 30)))
            pool.push_back(int(f));
    Design design;
    design.figure = pool[size_t(below(random, int(pool.size())))];
    const Turns turns = all[size_t(design.figure)].turns;
    design.transform = turns == Turns::all ? below(random, 8) : turns == Turns::mirror ? below(random, 2) : 0;
    std::vector<int> colours = {1, 2, 3, 4, 5, 6, 7};
    shuffle(colours, random);
    // A colour mission's colour is the board's first role, so the board shows it.
    for (int num : t.kinds)
        if (colourMission(num)) std::swap(colours[0], *std::find(colours.begin(), colours.end(), num - 10));
    std::copy_n(colours.begin(), 4, design.colours.begin());
    Codes cells = drawFigure(design);
    // Chains on mirror pairs of cells, as the stages carry them; four lines at once gets fewer.
    const int maxChains = four ? 1 : 2 + below(random, 3);
    const int share = four ? 0 : 15 + below(random, 16);
    std::vector<std::pair<int, int>> pairs;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 8; ++y)
            if (cells[size_t(x)][size_t(y)] || cells[size_t(7 - x)][size_t(y)]) pairs.push_back({x, y});
    shuffle(pairs, random);
    const size_t chained = share ? std::max<size_t>(1, pairs.size() * size_t(share) / 100) : 0;
    for (size_t i = 0; i < chained && i < pairs.size(); ++i) {
        const int n = 1 + below(random, maxChains);
        for (int x : {pairs[i].first, 7 - pairs[i].first}) {
            int& code = cells[size_t(x)][size_t(pairs[i].second)];
            if (code) code = code / 10 * 10 + n;
        }
    }
    t.level.cells = cells;
    // Now and then a set of shapes is left out of the deal, as the middle stages do.
    static const std::vector<std::vector<int>> kRemoved = {
        {7}, {5, 6, 9, 10}, {26, 27, 28, 29}, {15, 16, 17, 18}, {21, 22, 23, 24}};
    const int removal = below(random, 9);
    if (!four && removal < int(kRemoved.size())) t.level.remove = kRemoved[size_t(removal)];
    // Without these eight, the automatic player finishes four lines at once on a fence about as often
    // as the band asks; with them it mostly falls short, and each board tried costs long games.
    if (four) t.level.remove = {26, 27, 28, 29, 32, 33, 34, 35};
    return t;
}

LevelData sized(const Try& t, int scale) {
    LevelData level = t.level;
    for (size_t k = 0; k < t.kinds.size() && k < 4; ++k) level.missions[k] = {t.kinds[k], baseTarget(t.kinds[k], scale)};
    return level;
}

bool inBand(const Measure& m) {
    return m.games == kDailySeeds && m.share() >= kDailyLow && m.share() <= kDailyHigh && m.firstWin >= 1 &&
           m.firstWin <= kQuickTries;
}

// The games over seeds 1..kDailySeeds, stopped as soon as the level is settled outside the band.
Measure measureBand(const LevelData& level) {
    const autoplay::Stage stage = toStage(level);
    autoplay::AutoPlayer player;
    const int most = int(kDailyHigh * kDailySeeds), least = int(std::ceil(kDailyLow * kDailySeeds));
    Measure m;
    for (int seed = 1; seed <= kDailySeeds; ++seed) {
        ++m.games;
        if (autoplay::playStage(stage, uint32_t(seed), player).won) {
            if (!m.wins) m.firstWin = seed;
            ++m.wins;
        }
        if (m.wins > most || m.games - m.wins > kDailySeeds - least || (!m.wins && seed == kQuickTries)) break;
    }
    return m;
}

}  // namespace

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Howard Hinnant's days-from-civil and civil-from-days.
int64_t dayNumber(const Date& date) {
    const int64_t y = date.year - (date.month <= 2);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Date dateOf(int64_t days) {
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return {int(yoe + era * 400 + (month <= 2)), month, day};
}

Date utcDate(int64_t unixSeconds) {
    const int64_t days = unixSeconds >= 0 ? unixSeconds / 86400 : -((-unixSeconds + 86399) / 86400);
    return dateOf(days);
}

std::optional<Date> parseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto digits = [&](size_t from, size_t n) -> std::optional<int> {
        int v = 0;
        for (size_t i = from; i < from + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    const auto y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (!y || !m || !d || *y < kFirstYear || *y > kLastYear || *d < 1 || *d > daysInMonth(*y, *m))
        return std::nullopt;
    return Date{*y, *m, *d};
}

std::string dateText(const Date& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

int dailyLead(const Date& date) {
    std::mt19937 random = randomFor({kSalt, uint32_t(date.year), uint32_t(date.month)});
    std::vector<int> order(kMissionNumbers.begin(), kMissionNumbers.end());
    shuffle(order, random);
    return order[size_t(date.day - 1) % order.size()];
}

DailyStage makeDaily(const Date& date) {
    std::mt19937 random = randomFor({kSalt, uint32_t(date.year), uint32_t(date.month), uint32_t(date.day)});
    const int lead = dailyLead(date);
    DailyStage best{date, {}, {}, false};
    auto keepNearest = [&](const LevelData& level, const Measure& m) {
        if (m.firstWin == 0) return;
        const double miss = std::abs(m.share() - kAim);
        if (best.result.firstWin == 0 || miss < std::abs(best.result.share() - kAim)) best = {date, level, m, false};
    };
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const Try t = drawTry(lead, random);
        if (!levelFault(sized(t, 100)).empty()) continue;
        // Higher targets are never easier: the scale is bisected on a log axis, a few steps being
        // enough for a band this wide.
        int lo = kLeastScale, hi = kMostScale;
        // Small targets (four lines at once, once) may not move at all over the range.
        const level::Missions least = sized(t, lo).missions, most = sized(t, hi).missions;
        const bool fixed = std::equal(least.begin(), least.end(), most.begin(), [](const auto& a, const auto& b) {
            return a.num == b.num && a.count == b.count;
        });
        for (int step = 0; step < kBisections && !fixed; ++step) {
            const int mid = int(std::lround(std::sqrt(double(lo) * double(hi))));
            (winsAtLeast(sized(t, mid), kCalibrationSeeds, kAim) ? lo : hi) = mid;
        }
        const LevelData level = sized(t, lo == kLeastScale ? lo : int(std::lround(std::sqrt(double(lo) * hi))));
        // A board too hard even so is left after a few games.
        if (!winsAtLeast(level, kCalibrationSeeds, kDailyLow - 0.05)) continue;
        const Measure m = measureBand(level);
        if (inBand(m)) return {date, level, m, true};
        keepNearest(level, m);
    }
    if (best.result.firstWin) return best;
    // No try was ever won: a plain score stage on an open board, which always is.
    LevelData open;
    open.missions[0] = {1, 100};
    return {date, open, measureBand(open), false};
}

std::string dailyLevelText(const Date& date) {
    return writeLevel(makeDaily(date).level);
}

}  // namespace levels
