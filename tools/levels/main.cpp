// The level tool: makes the 300 stage files, validates them with the automatic player, and writes the
// designer's report.
//   octo_levels make   [--out DIR] [--seed N] [--jobs N] [--from A --to B]
//   octo_levels check  [--dir DIR] [--tries N] [--jobs N] [--curve]
//   octo_levels report [--dir DIR] [--out DIR] [--jobs N]
//   octo_levels daily  --from YYYY-MM-DD --to YYYY-MM-DD [--jobs N]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/Png.h"
#include "game/levelgen/Daily.h"
#include "game/levelgen/Generator.h"
#include "tools/levels/Report.h"

namespace {

using namespace levels;

// Runs `work(i)` for i in [0, n) on `jobs` threads.
void parallelFor(int n, int jobs, const std::function<void(int)>& work) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < std::max(1, jobs); ++t)
        threads.emplace_back([&] {
            for (int i; (i = next++) < n;) work(i);
        });
    for (std::thread& t : threads) t.join();
}

struct Args {
    std::string command;
    std::string dir = "assets/map";
    std::string out;
    uint32_t seed = 20261224;
    int jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    int from = 1, to = kStages;
    std::string fromDate, toDate;  // the daily stages' range
    int tries = kQuickTries;
    bool curve = false;
    std::string fonts = OCTO_FONT_DIR;
};

bool parse(int argc, char** argv, Args& a) {
    if (argc < 2) return false;
    a.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string key = argv[i];
        if (key == "--curve") {
            a.curve = true;
            continue;
        }
        if (i + 1 == argc) return false;
        const std::string value = argv[++i];
        if (key == "--out") {
            a.out = value;
        } else if (key == "--dir") {
            a.dir = value;
        } else if (key == "--seed") {
            a.seed = uint32_t(std::stoul(value));
        } else if (key == "--jobs") {
            a.jobs = std::stoi(value);
        } else if (key == "--from" && a.command == "daily") {
            a.fromDate = value;
        } else if (key == "--to" && a.command == "daily") {
            a.toDate = value;
        } else if (key == "--from") {
            a.from = std::stoi(value);
        } else if (key == "--to") {
            a.to = std::stoi(value);
        } else if (key == "--tries") {
            a.tries = std::stoi(value);
        } else if (key == "--fonts") {
            a.fonts = value;
        } else {
            return false;
        }
    }
    return true;
}

std::string missionsText(const LevelData& level) {
    std::string s;
    for (const auto& [num, target] : level.missions)
        if (num > 0) s += (s.empty() ? "" : " ") + std::to_string(num) + "_" + std::to_string(target);
    return s;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int make(const Args& a) {
    const std::string out = a.out.empty() ? a.dir : a.out;
    std::filesystem::create_directories(out);
    const auto start = std::chrono::steady_clock::now();
    const int n = a.to - a.from + 1;
    std::vector<MadeStage> made(static_cast<size_t>(n));
    std::vector<StageSearch> search(static_cast<size_t>(n));
    std::vector<int> todo(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) todo[size_t(i)] = i;
    // Stages whose figure comes back too soon or too often, over the whole set as made so far (a
    // range of stages is judged by itself).
    std::set<int> figureFaults;
    auto fault = [&](int i) {
        if (!made[size_t(i)].passed || figureFaults.contains(i)) return true;
        for (int j = 0; j < n; ++j)
            if (j != i && made[size_t(i)].level.cells == made[size_t(j)].level.cells) return j < i;
        return false;
    };
    auto findFigureFaults = [&] {
        std::vector<LevelData> levels;
        for (const MadeStage& m : made) levels.push_back(m.level);
        figureFaults.clear();
        for (const auto& [stage, why] : figureUse(levels).faults) figureFaults.insert(stage - 1);
    };
    // Stages are made independently (so threads cannot change the result). A stage that does not pass,
    // or whose board repeats an earlier stage's, is made again from further designs; after a few rounds
    // the last ones are made again avoiding the boards of the stages that stay, and also tune one
    // mission at a time.
    constexpr int kRetries = 6, kFineRetries = 3;
    for (int round = 0; round <= kRetries + kFineRetries && !todo.empty(); ++round) {
        parallelFor(int(todo.size()), a.jobs, [&](int t) {
            const int i = todo[size_t(t)];
            made[size_t(i)] = makeStage(a.from + i, a.seed, search[size_t(i)]);
            const MadeStage& m = made[size_t(i)];
            std::fprintf(stderr, "stage %3d  target %.2f  won %.3f  median %3d moves  %s  %s\n", a.from + i,
                         targetShare(a.from + i), m.result.share(), m.result.medianMoves,
                         missionsText(m.level).c_str(), m.passed ? "" : "FAILED");
        });
        findFigureFaults();
        todo.clear();
        for (int i = 0; i < n; ++i)
            if (fault(i)) todo.push_back(i);
        // The boards and figures of the stages that stay as they are.
        std::set<Codes> kept;
        std::vector<bool> stays(size_t(n), true);
        for (int i : todo) stays[size_t(i)] = false;
        std::map<uint64_t, int> keptUses;
        for (int j = 0; j < n; ++j)
            if (stays[size_t(j)]) {
                kept.insert(made[size_t(j)].level.cells);
                ++keptUses[figureKey(made[size_t(j)].level.cells)];
            }
        for (int i : todo) {
            StageSearch& s = search[size_t(i)];
            s.fine = round + 1 > kRetries;
            s.variant = round + 1 == kRetries + 1 ? 0 : s.variant + 8;
            if (s.fine) s.taken = kept;
            // A stage made again keeps clear of the figures near it and of those used up.
            s.avoid.clear();
            for (const auto& [key, uses] : keptUses)
                if (uses >= kMostUses) s.avoid.insert(key);
            for (int j = std::max(0, i - kRepeatGap + 1); j < std::min(n, i + kRepeatGap); ++j)
                if (stays[size_t(j)]) s.avoid.insert(figureKey(made[size_t(j)].level.cells));
        }
    }
    // Only stages that pass and start from a board of their own are written.
    for (int i = 0; i < n; ++i) {
        if (fault(i)) continue;
        std::ofstream file(out + "/" + std::to_string(a.from + i) + ".txt", std::ios::binary);
        file << writeLevel(made[size_t(i)].level);
    }
    for (int i : todo)
        std::fprintf(stderr, "stage %d: %s, not written\n", a.from + i,
                     !made[size_t(i)].passed    ? "off the curve"
                     : figureFaults.contains(i) ? "its figure comes back too soon or too often"
                                                : "its board repeats an earlier stage's");
    std::fprintf(stderr, "%d stages written to %s in %.0f s, %zu not passing or not new\n",
                 n - int(todo.size()), out.c_str(), seconds(start), todo.size());
    return todo.empty() ? 0 : 1;
}

std::vector<LevelData> levelsOf(const std::vector<StageReport>& stages) {
    std::vector<LevelData> levels;
    for (const StageReport& r : stages) levels.push_back(r.level);
    return levels;
}

// Every level file of the folder, read and checked; nothing when one is missing or unsound.
std::optional<std::vector<StageReport>> readAll(const std::string& dir) {
    std::vector<StageReport> stages;
    bool ok = true;
    for (int stage = 1; stage <= kStages; ++stage) {
        std::ifstream file(dir + "/" + std::to_string(stage) + ".txt", std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        const std::optional<LevelData> level = file ? readLevel(text.str()) : std::nullopt;
        if (!level) {
            std::fprintf(stderr, "stage %d: %s/%d.txt is missing or not a level file\n", stage, dir.c_str(),
                         stage);
            ok = false;
            continue;
        }
        if (const std::string fault = levelFault(*level); !fault.empty()) {
            std::fprintf(stderr, "stage %d: %s\n", stage, fault.c_str());
            ok = false;
        }
        stages.push_back({stage, *level, {}});
    }
    if (!ok) return std::nullopt;
    const std::vector<LevelData> levels = levelsOf(stages);
    for (const auto& [stage, sameAs] : repeatedBoards(levels)) {
        std::fprintf(stderr, "stage %d: the same start board as stage %d\n", stage, sameAs);
        ok = false;
    }
    for (int num : unusedMissions(levels)) {
        std::fprintf(stderr, "mission %d is asked for by no stage\n", num);
        ok = false;
    }
    const FigureUse figures = figureUse(levels);
    for (const auto& [stage, fault] : figures.faults) {
        std::fprintf(stderr, "stage %d: %s\n", stage, fault.c_str());
        ok = false;
    }
    if (figures.distinct < kDistinctFigures) {
        std::fprintf(stderr, "figures: %d different, at least %d wanted\n", figures.distinct,
                     kDistinctFigures);
        ok = false;
    }
    if (!ok) return std::nullopt;
    return stages;
}

// What CI runs: every file parses and is sound, no two stages start from the same board, every stage
// is won within a few seeded games, and a classic game reaches a sensible score. With --curve, every
// stage is also played over the validation seeds and must win as often as the curve wants.
int check(const Args& a) {
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::vector<StageReport>> stages = readAll(a.dir);
    if (!stages) return 1;
    std::vector<int> wonAt(stages->size(), 0);
    parallelFor(int(stages->size()), a.jobs, [&](int i) {
        const autoplay::Stage stage = toStage((*stages)[size_t(i)].level);
        autoplay::AutoPlayer player;
        for (int seed = 1; seed <= a.tries && !wonAt[size_t(i)]; ++seed)
            if (autoplay::playStage(stage, uint32_t(seed), player).won) wonAt[size_t(i)] = seed;
    });
    int failed = 0;
    for (size_t i = 0; i < wonAt.size(); ++i)
        if (!wonAt[i]) {
            std::fprintf(stderr, "stage %zu: not won in %d seeded games\n", i + 1, a.tries);
            ++failed;
        }
    if (a.curve) {
        std::vector<Measure> results(stages->size());
        parallelFor(int(stages->size()), a.jobs, [&](int i) {
            results[size_t(i)] = measure((*stages)[size_t(i)].level, kValidationSeeds);
        });
        for (size_t i = 0; i < results.size(); ++i)
            if (!passes(int(i) + 1, results[i].share())) {
                std::fprintf(stderr, "stage %zu: won %.1f%% of %d games, the curve wants %.1f%%\n", i + 1,
                             100 * results[i].share(), kValidationSeeds, 100 * targetShare(int(i) + 1));
                ++failed;
            }
    }
    constexpr int kClassicGames = 3, kClassicMoves = 1500, kSensible = 1000;
    std::vector<int> scores(kClassicGames);
    parallelFor(kClassicGames, a.jobs, [&](int i) {
        autoplay::AutoPlayer player;
        scores[size_t(i)] = autoplay::playClassic(uint32_t(i + 1), player, kClassicMoves).score;
    });
    int total = 0;
    for (int score : scores) total += score;
    const int average = total / kClassicGames;
    std::fprintf(
        stderr,
        "%d stages read, %d different figures, %d failing (won within %d seeded games%s); classic average %d "
        "over %d games (at least %d wanted); %.1f s\n",
        kStages, figureUse(levelsOf(*stages)).distinct, failed, a.tries, a.curve ? ", on the curve" : "",
        average, kClassicGames, kSensible, seconds(start));
    return failed || average < kSensible ? 1 : 0;
}

// Plays every stage over the validation seeds and writes levels.csv, levels-chart.png and
// levels-sheet.png into the output folder.
int report(const Args& a) {
    std::optional<std::vector<StageReport>> stages = readAll(a.dir);
    if (!stages) return 1;
    const std::string out = a.out.empty() ? "level-report" : a.out;
    std::filesystem::create_directories(out);
    const auto start = std::chrono::steady_clock::now();
    parallelFor(int(stages->size()), a.jobs, [&](int i) {
        (*stages)[size_t(i)].result = measure((*stages)[size_t(i)].level, kValidationSeeds);
    });
    const double played = seconds(start);
    std::ofstream(out + "/levels.csv", std::ios::binary) << reportCsv(*stages);
    bool ok = plat::writePng(reportChart(*stages, a.fonts), out + "/levels-chart.png");
    ok = plat::writePng(reportSheet(*stages, a.fonts), out + "/levels-sheet.png") && ok;
    const StageReport* lowest = &stages->front();
    int failing = 0;
    for (const StageReport& r : *stages) {
        if (r.result.share() < lowest->result.share()) lowest = &r;
        failing += !passes(r.stage, r.result.share());
    }
    std::printf("validated %d stages x %d seeds in %.1f s on %d threads\n", kStages, kValidationSeeds, played,
                a.jobs);
    for (int s : {1, 50, 100, 200, 300})
        std::printf("stage %3d: won %.1f%%, median %d moves\n", s,
                    100 * (*stages)[size_t(s - 1)].result.share(),
                    (*stages)[size_t(s - 1)].result.medianMoves);
    std::printf("lowest: stage %d at %.1f%%; %d stages off the curve\n", lowest->stage,
                100 * lowest->result.share(), failing);
    std::printf("wrote %s/levels.csv, levels-chart.png, levels-sheet.png\n", out.c_str());
    return ok ? 0 : 1;
}


// The daily stages of a range of dates, made one by one on one thread each and held to the stages' own
// checks: every one is sound, in the middle band and won within the quick test's seeds, no two start
// from the same board, and each month of the range asks for every mission some event counts.
int daily(const Args& a) {
    const std::optional<Date> from = parseDate(a.fromDate), to = parseDate(a.toDate);
    if (!from || !to || *to < *from) {
        std::fprintf(stderr, "daily: --from and --to must be dates YYYY-MM-DD, the first not after the last\n");
        return 2;
    }
    const int64_t first = dayNumber(*from);
    const int n = int(dayNumber(*to) - first + 1);
    std::vector<DailyStage> made(static_cast<size_t>(n));
    std::vector<double> took(static_cast<size_t>(n));
    parallelFor(n, a.jobs, [&](int i) {
        const auto start = std::chrono::steady_clock::now();
        made[size_t(i)] = makeDaily(dateOf(first + i));
        took[size_t(i)] = seconds(start);
    });
    int failed = 0;
    std::map<std::pair<int, int>, std::vector<LevelData>> months;
    std::vector<LevelData> all;
    for (int i = 0; i < n; ++i) {
        const DailyStage& d = made[size_t(i)];
        const std::string fault = levelFault(d.level);
        std::fprintf(stderr, "%s  won %.3f  first win %d  %.2f s  %s  %s\n", dateText(d.date).c_str(),
                     d.result.share(), d.result.firstWin, took[size_t(i)], missionsText(d.level).c_str(),
                     !fault.empty() ? fault.c_str() : d.inBand ? "" : "OFF THE BAND");
        failed += !fault.empty() || !d.inBand;
        months[{d.date.year, d.date.month}].push_back(d.level);
        all.push_back(d.level);
    }
    for (const auto& [stage, sameAs] : repeatedBoards(all)) {
        std::fprintf(stderr, "%s: the same start board as %s\n", dateText(dateOf(first + stage - 1)).c_str(),
                     dateText(dateOf(first + sameAs - 1)).c_str());
        ++failed;
    }
    for (const auto& [month, levels] : months)
        if (int(levels.size()) == daysInMonth(month.first, month.second))
            for (int num : unusedMissions(levels)) {
                std::fprintf(stderr, "%04d-%02d: mission %d is asked for by no day\n", month.first, month.second,
                             num);
                ++failed;
            }
    const double slowest = *std::max_element(took.begin(), took.end());
    double total = 0;
    for (double t : took) total += t;
    std::fprintf(stderr, "%d daily stages, %d failing; %.2f s each on average, %.2f s at most\n", n, failed,
                 total / n, slowest);
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    if (!parse(argc, argv, a)) {
        std::fprintf(
            stderr,
            "usage: octo_levels make|check|report [--dir DIR] [--out DIR] [--seed N] [--jobs N] [--tries N] "
            "[--from A --to B] [--fonts DIR] [--curve]\n"
            "       octo_levels daily --from YYYY-MM-DD --to YYYY-MM-DD [--jobs N]\n");
        return 2;
    }
    if (a.command == "make") return make(a);
    if (a.command == "check") return check(a);
    if (a.command == "report") return report(a);
    if (a.command == "daily") return daily(a);
    std::fprintf(stderr, "unknown command %s\n", a.command.c_str());
    return 2;
}
