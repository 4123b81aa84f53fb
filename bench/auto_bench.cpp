// The automatic player's speed: placements evaluated per second (fit, write, line clear and judgement
// of the board) on boards from real play, beside the cost of one fit test of the game's own rules
// (Rules::fitsAt on board values) measured in the same run, and whole decisions for a fresh set; and
// the verification of a long classic game's record with the rules library alone; and the time to make
// the daily stages of a month.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/auto/Play.h"
#include "game/board/Rules.h"
#include "game/levelgen/Daily.h"
#include "game/rules/BLOCKDATA.h"
#include "game/rules/Random.h"
#include "game/rules/Record.h"

namespace {

using namespace autoplay;

// One placement to time. `board` indexes both Boards::positions and Boards::values, `shape` runs
// from 1 to 35, and `anchor` is a bit number from 0 to 63: 19 stands for the coordinates 19 / 8 =
// 2 and 19 % 8 = 3.
struct Candidate {
    uint32_t board;
    uint8_t shape;
    uint8_t anchor;
};

// Boards met in classic games of the automatic player, every shape at every anchor that fits there.
struct Boards {
    std::vector<Candidate> candidates;
    std::vector<Position> positions;
    std::vector<Values> values;
    std::vector<std::pair<Position, Hand>> decisions;
    // Indexed by shape number; entry 0 is there only so that shape n sits at index n.
    std::vector<BLOCKDATA::Matrix> matrices;

    // Plays four games through a player that hands every choice on to the real one, so watching
    // does not change the moves. `boards` has to be set before the first game, since the seventh
    // choice already uses it.
    Boards() {
        for (int num = 0; num <= 35; ++num) matrices.push_back(BLOCKDATA::get(num));
        class Recorder : public Player {
        public:
            Boards* boards;
            AutoPlayer inner;
            int calls = 0;
            std::optional<Move> choose(const Position& p, const Hand& hand) override {
                // The count runs on across the games, so a game need not start with a fresh seven.
                if (++calls % 7 == 0) boards->record(p, hand);
                return inner.choose(p, hand);
            }
        } recorder;
        recorder.boards = this;
        for (uint32_t seed = 1; seed <= 4; ++seed) playClassic(seed, recorder, 600);
    }

    // Keeps one board in both forms, as a bit mask and as cell values, so that the two placement
    // benchmarks work on the same boards.
    void record(const Position& p, const Hand& hand) {
        decisions.push_back({p, hand});
        Values v{};
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y) v[size_t(x)][size_t(y)] = p.filled >> bitOf(x, y) & 1;
        // Taken before the push, so it is the index this board is about to get.
        const auto board = uint32_t(positions.size());
        positions.push_back(p);
        values.push_back(v);
        // `a &= a - 1` drops the lowest set bit: anchors 0b1100 give candidate 2, then 3, then the
        // loop ends.
        for (int num = 1; num <= 35; ++num)
            for (Mask a = fittingAnchors(shape(num), p.filled); a; a &= a - 1)
                candidates.push_back({board, uint8_t(num), uint8_t(std::countr_zero(a))});
    }
};

// Built on the first call and shared from then on; main makes that call before any benchmark runs,
// so the games are in no timing.
Boards& boards() {
    static Boards b;
    return b;
}

// Walks the candidates round and round, one an iteration. The judgements are summed and the sum
// handed to DoNotOptimize so that the compiler cannot drop the work.
void BM_PlacementEvaluated(benchmark::State& state) {
    const auto& list = boards().candidates;
    const auto& positions = boards().positions;
    AutoPlayer player;
    size_t i = 0;
    double sum = 0;
    for (auto _ : state) {
        const Candidate& c = list[i];
        if (++i == list.size()) i = 0;
        const ShapeMasks& s = shape(c.shape);
        const Mask cells = s.base << c.anchor;
        const Position& from = positions[c.board];
        // The candidates were collected from anchors that fit on this very board; the test is here
        // for its cost.
        if (from.filled & cells) continue;  // the fit test
        // The copy keeps the stored board as it was for later rounds, and its cost is part of the
        // measured time.
        Position next = from;
        const PlaceResult r = place(next, s, cells);
        sum += player.judge(next, r.points);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// Takes the same candidates in the same order as BM_PlacementEvaluated, which makes the ratio main
// prints a fair one.
void BM_RulesFitTest(benchmark::State& state) {
    const auto& list = boards().candidates;
    const auto& matrices = boards().matrices;
    const auto& values = boards().values;
    size_t i = 0;
    int fits = 0;
    for (auto _ : state) {
        const Candidate& c = list[i];
        if (++i == list.size()) i = 0;
        fits += Rules::fitsAt(values[c.board], matrices[size_t(c.shape)], c.anchor / 8, c.anchor % 8);
    }
    benchmark::DoNotOptimize(fits);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// Each iteration is one full choice for a recorded board and hand, with one player kept
// throughout.
void BM_DecisionForASet(benchmark::State& state) {
    const auto& list = boards().decisions;
    AutoPlayer player;
    size_t i = 0;
    for (auto _ : state) {
        const auto& [p, hand] = list[i];
        if (++i == list.size()) i = 0;
        benchmark::DoNotOptimize(player.choose(p, hand));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// A classic game of the automatic player as a record: its placements with the scores they settle at.
const rules::Record& longRecord() {
    // The game is played twice in step: `g` by the rules, which deal and score, and `p` as the
    // masks the player reads. Both must get every move, or the player would choose for a board the
    // rules do not have. One Random, started from the recorded seed, serves the first deal and all
    // placements.
    static const rules::Record record = [] {
        rules::Record r;
        r.seed = 3;
        rules::Random random(r.seed);
        rules::Game g = rules::newGame();
        rules::deal(g, nullptr, random);
        AutoPlayer player;
        Position p = Position::classic();
        for (int move = 0; move < 2000; ++move) {
            Hand hand{};
            // A used piece is shown to the player as 0.
            for (size_t i = 0; i < 3; ++i) hand[i] = g.pieces[i].used ? 0 : g.pieces[i].type;
            const std::optional<Move> m = player.choose(p, hand);
            if (!m) break;
            const ShapeMasks& s = shape(hand[size_t(m->slot)]);
            place(p, s, s.base << bitOf(m->x, m->y));
            const rules::Outcome o = rules::place(g, nullptr, m->slot, m->x, m->y, random);
            // Comes after the rules' placement, so the score includes this move, and before the
            // test for a loss, so the losing move is recorded too.
            r.steps.push_back({rules::Step::place, m->slot, m->x, m->y, g.score});
            if (o.lost) break;
        }
        return r;
    }();
    return record;
}

// An iteration verifies the whole record, so its time is for a game, not a placement; the record
// is built before the loop.
void BM_VerifyRecord(benchmark::State& state) {
    const rules::Record& r = longRecord();
    for (auto _ : state) benchmark::DoNotOptimize(rules::verify(r));
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// Prints as the console reporter does and also keeps each benchmark's median for main. The key is
// the bare function name, without the repetition or aggregate suffix.
class Collect : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (auto& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                ns[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::printf("%zu placements on %zu boards from play\n", boards().candidates.size(),
                boards().decisions.size());
    using Fn = void (*)(benchmark::State&);
    const std::pair<const char*, Fn> runs[] = {{"BM_PlacementEvaluated", BM_PlacementEvaluated},
                                               {"BM_RulesFitTest", BM_RulesFitTest},
                                               {"BM_DecisionForASet", BM_DecisionForASet},
                                               {"BM_VerifyRecord", BM_VerifyRecord}};
    // Five repetitions give the median that Collect looks for.
    for (const auto& [name, fn] : runs)
        benchmark::RegisterBenchmark(name, fn)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark left out by a command line filter reads as 0 here and its line is skipped. Times
    // are in nanoseconds, so 100 ns a placement prints as 1e3 / 100 = 10 M/s.
    const double place = reporter.ns["BM_PlacementEvaluated"], fit = reporter.ns["BM_RulesFitTest"];
    if (place > 0 && fit > 0)
        std::printf(
            "automatic player: %.1f M placements evaluated/s (target >= 5 M/s); one fit test of the "
            "rules %.1f ns, a whole evaluated placement %.2f x that\n",
            1e3 / place, fit, place / fit);
    // From nanoseconds for a game to microseconds: 5,000,000 over 2000 placements prints as 5000
    // us and 2.50 us each.
    if (const double verify = reporter.ns["BM_VerifyRecord"]; verify > 0)
        std::printf(
            "record verifier: a classic game of %zu placements verified in %.0f us (%.2f us a placement)\n",
            longRecord().steps.size(), verify / 1e3, verify / 1e3 / double(longRecord().steps.size()));
    // The daily stage of each day of a month, made on this one thread as the game makes it.
    double total = 0, slowest = 0;
    std::string slowestDay;
    const int days = levels::daysInMonth(2027, 1);
    for (int d = 1; d <= days; ++d) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(levels::makeDaily({2027, 1, d}));
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += took;
        // On a tie the earlier day stays.
        if (took > slowest) {
            slowest = took;
            slowestDay = levels::dateText({2027, 1, d});
        }
    }
    // Seconds to milliseconds: a total of 3.1 s over 31 days prints as 100 ms.
    std::printf("daily stage: made in %.0f ms on average over the %d days of 2027-01, %.0f ms at most (%s); "
                "target < 1000 ms\n",
                1e3 * total / days, days, 1e3 * slowest, slowestDay.c_str());
    return 0;
}
