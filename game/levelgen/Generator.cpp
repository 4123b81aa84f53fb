#include "game/levelgen/Generator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "game/rules/BLOCKDATA.h"

namespace levels {

namespace {

constexpr int kCalibrationSeeds = 64;
constexpr double kTolerance = 0.06;

// Colours on the board, most cells first.
std::vector<int> boardColours(const Codes& cells) {
    std::array<int, 8> n{};
    for (const auto& column : cells)
        for (int c : column)
            if (c >= 10 && c / 10 <= 7) ++n[size_t(c / 10)];
    std::vector<int> colours;
    for (int c = 1; c <= 7; ++c)
        if (n[size_t(c)]) colours.push_back(c);
    std::stable_sort(colours.begin(), colours.end(),
                     [&](int a, int b) { return n[size_t(a)] > n[size_t(b)]; });
    return colours;
}

// The largest target a mission of that number asks for.
int mostTarget(int num) {
    switch (num) {
        case 1:
            return 4000;
        case 2:
            return 80;
        case 3:
            return 12;
        case 4:
            return 8;
        case 5:
            return 5;
        default:
            return 90;
    }
}

LevelData buildLevel(const StagePlan& plan, const std::vector<int>& kinds, const Design& design,
                     double scale) {
    LevelData level;
    level.cells = drawDesign(design);
    level.remove = plan.remove;
    // Colour missions ask first for the board's most common colours, then for colours only the deal
    // brings; two colour missions never ask for the same colour.
    std::vector<int> colours = boardColours(level.cells);
    std::vector<int> pool = rules::tierShapes(4);
    for (int shape : plan.remove) std::erase(pool, shape);
    for (int shape : pool)
        if (std::find(colours.begin(), colours.end(), BLOCKDATA::color[size_t(shape)]) == colours.end())
            colours.push_back(BLOCKDATA::color[size_t(shape)]);
    size_t nextColour = 0;
    auto scaled = [&](double base, int most) { return std::clamp(int(std::lround(base * scale)), 1, most); };
    for (size_t k = 0; k < kinds.size() && k < 4; ++k) {
        const int kind = kinds[k];
        level::Mission& slot = level.missions[k];
        switch (kind) {
            case 1:
                slot = {1, 10 * scaled(15, mostTarget(1) / 10)};
                break;
            case 2:
                slot = {2, scaled(4, mostTarget(2))};
                break;
            case 3:
                slot = {3, scaled(1, mostTarget(3))};
                break;
            case 4:
                slot = {4, scaled(0.6, mostTarget(4))};
                break;
            case 5:
                slot = {5, scaled(0.4, mostTarget(5))};
                break;
            default:
                slot = {10 + colours[nextColour % colours.size()], scaled(6, mostTarget(11))};
                ++nextColour;
                break;
        }
    }
    return level;
}

// The next target of a mission one step harder (or easier): about a tenth more (less), at least one,
// ten points for the score.
int nextTarget(int num, int count, bool harder) {
    const int step = num == 1 ? 10 * std::max(1, int(std::lround(count / 100.0))) : std::max(1, count / 10);
    return harder ? std::min(mostTarget(num), count + step) : std::max(num == 1 ? 10 : 1, count - step);
}

}  // namespace

Measure measure(const LevelData& level, int seeds) {
    const autoplay::Stage stage = toStage(level);
    autoplay::AutoPlayer player;
    Measure m;
    std::vector<int> moves;
    for (int seed = 1; seed <= seeds; ++seed) {
        const autoplay::GameResult r = autoplay::playStage(stage, uint32_t(seed), player);
        ++m.games;
        if (r.won) {
            if (!m.wins) m.firstWin = seed;
            ++m.wins;
            moves.push_back(r.moves);
        }
    }
    if (!moves.empty()) {
        std::nth_element(moves.begin(), moves.begin() + std::ptrdiff_t(moves.size() / 2), moves.end());
        m.medianMoves = moves[moves.size() / 2];
    }
    return m;
}

bool winsAtLeast(const LevelData& level, int seeds, double share) {
    const autoplay::Stage stage = toStage(level);
    autoplay::AutoPlayer player;
    const int need = int(std::ceil(share * seeds - 1e-9));
    int wins = 0, losses = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
        (autoplay::playStage(stage, uint32_t(seed), player).won ? wins : losses) += 1;
        if (wins >= need) return true;
        if (losses > seeds - need) return false;
    }
    return wins >= need;
}

bool passes(int stage, double share) {
    if (share < 0.15) return false;
    if (stage == 1 && share < 0.98) return false;
    if (stage == kStages && (share < 0.25 || share > 0.5)) return false;
    return std::abs(share - targetShare(stage)) <= kTolerance ||
           (share >= 0.99 && targetShare(stage) >= 0.95);
}

std::string levelFault(const LevelData& level) {
    std::vector<int> pool = rules::tierShapes(4);
    for (int shape : level.remove) std::erase(pool, shape);
    if (pool.size() < 2) return "fewer than two shapes to deal";
    bool any = false;
    for (const auto& [num, target] : level.missions) {
        if (num == 0 && target == 0) continue;
        const bool counted = (num >= 1 && num <= 5) || (num >= 11 && num <= 17);
        if (!counted || target <= 0) return "mission " + std::to_string(num) + "_" + std::to_string(target);
        any = true;
        if (num >= 11) {
            const int colour = num - 10;
            bool brought = false;
            for (const auto& column : level.cells)
                for (int c : column) brought |= c >= 10 && c / 10 == colour;
            for (int shape : pool) brought |= BLOCKDATA::color[size_t(shape)] == colour;
            if (!brought) return "colour " + std::to_string(colour) + " never shows";
        }
    }
    if (!any) return "no mission";
    for (int i = 0; i < 8; ++i) {
        bool fullA = true, fullB = true;
        for (int j = 0; j < 8; ++j) {
            fullA &= level.cells[size_t(i)][size_t(j)] >= 10;
            fullB &= level.cells[size_t(j)][size_t(i)] >= 10;
        }
        if (fullA || fullB) return "a full line at the start";
    }
    return {};
}

MadeStage makeStage(int stage, uint32_t seed, const StageSearch& search) {
    const StagePlan plan = planFor(stage, seed);
    const double target = plan.target;
    // The level nearest the curve, and the nearest on either side of the band.
    MadeStage best, easy, hard;
    double bestMiss = 1e9, lastShare = 0;
    Measure last;
    auto consider = [&](const LevelData& level) {
        if (!levelFault(level).empty()) return false;
        const Measure m = last = measure(level, kValidationSeeds);
        lastShare = m.share();
        // A stage near the curve may still lose its first few seeded games, which the quick check
        // plays: such a stage is not kept either.
        if (passes(stage, m.share()) && m.firstWin <= kQuickTries) {
            best = {level, m, true};
            return true;
        }
        const double miss = std::abs(m.share() - target);
        if (!best.passed && miss < bestMiss) {
            bestMiss = miss;
            best = {level, m, false};
        }
        if (m.share() > target + kTolerance && (easy.result.games == 0 || m.share() < easy.result.share()))
            easy = {level, m, false};
        if (m.share() < target - kTolerance && (hard.result.games == 0 || m.share() > hard.result.share()))
            hard = {level, m, false};
        return false;
    };
    for (int k = search.variant; k < search.variant + 8; ++k) {
        const Design design = designFor(plan, k, seed);
        const Codes board = drawDesign(design);
        if (search.taken.contains(board) || search.avoid.contains(figureKey(board))) continue;
        const std::vector<int> kinds = kindsFor(plan, k);
        // The targets may range around the planned scale; higher targets are never easier, so the
        // scale is bisected on a log axis.
        double lo = std::log(plan.scale / 2.5), hi = std::log(plan.scale * 2.5);
        auto level = [&](double logScale) { return buildLevel(plan, kinds, design, std::exp(logScale)); };
        auto winsAt = [&](double logScale, double share) {
            return winsAtLeast(level(logScale), kCalibrationSeeds, share);
        };
        // Too hard even with the smallest targets: a lighter board (this one is kept only if no try
        // passes and it comes nearest).
        if (!winsAt(lo, target - kTolerance)) {
            if (best.level.missions[0].num == 0 || search.fine) consider(level(lo));
            continue;
        }
        if (!winsAt(lo, target + kTolerance)) {
            // The easy end of the curve: the planned targets when they pass, else the smallest.
            if (consider(level(std::log(plan.scale))) || consider(level(lo))) return best;
            continue;
        }
        if (winsAt(hi, target + kTolerance)) {
            if (consider(level(hi))) return best;  // the easy end of the curve may stay above it
            continue;                              // too easy: a heavier board
        }
        for (int step = 0; step < 5; ++step) {
            const double mid = (lo + hi) / 2;
            (winsAt(mid, target) ? lo : hi) = mid;
        }
        // The scale found, checked on the full seed set, then moved towards the curve while it misses.
        double at = (lo + hi) / 2;
        for (int tries = 0; tries < 6; ++tries) {
            if (consider(level(at))) return best;
            at += lastShare > target ? 0.08 : -0.08;
        }
    }
    if (!search.fine) return best;
    // One scale rounds every target at once, and with small targets (two lines at once twice, four
    // lines once) one rounding step can jump over the whole band. From the nearest level on each side
    // of the band, move one mission target at a time towards it, each step taking the move that stays
    // nearest on the same side.
    const MadeStage starts[] = {easy, hard};
    for (const MadeStage& start : starts) {
        if (start.result.games == 0) continue;
        const bool harder = start.result.share() > target;
        auto sameSide = [&](double share) {
            return harder ? share > target + kTolerance : share < target - kTolerance;
        };
        LevelData at = start.level;
        for (int step = 0; step < 16; ++step) {
            std::optional<MadeStage> next;
            for (size_t k = 0; k < at.missions.size(); ++k) {
                if (at.missions[k].num == 0) continue;
                LevelData moved = at;
                moved.missions[k].count = nextTarget(at.missions[k].num, at.missions[k].count, harder);
                if (moved.missions[k].count == at.missions[k].count) continue;
                if (consider(moved)) return best;
                if (sameSide(lastShare) &&
                    (!next || std::abs(lastShare - target) < std::abs(next->result.share() - target)))
                    next = MadeStage{moved, last, false};
            }
            if (!next) break;
            at = next->level;
        }
    }
    return best;
}

std::vector<std::pair<int, int>> repeatedBoards(const std::vector<LevelData>& levels) {
    std::map<Codes, int> first;
    std::vector<std::pair<int, int>> repeats;
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto [it, fresh] = first.try_emplace(levels[i].cells, int(i) + 1);
        if (!fresh) repeats.push_back({int(i) + 1, it->second});
    }
    return repeats;
}

FigureUse figureUse(const std::vector<LevelData>& levels) {
    FigureUse use;
    std::map<uint64_t, std::vector<int>> stages;  // figure -> the stages showing it so far
    for (size_t i = 0; i < levels.size(); ++i) {
        const int stage = int(i) + 1;
        std::vector<int>& before = stages[figureKey(levels[i].cells)];
        if (!before.empty() && stage - before.back() < kRepeatGap)
            use.faults.push_back({stage, "the figure of stage " + std::to_string(before.back()) + " again, " +
                                             std::to_string(stage - before.back()) + " stages on (at least " +
                                             std::to_string(kRepeatGap) + " wanted)"});
        else if (int(before.size()) == kMostUses)
            use.faults.push_back({stage, "a figure shown " + std::to_string(kMostUses) +
                                             " times already, first at stage " +
                                             std::to_string(before.front())});
        before.push_back(stage);
    }
    use.distinct = int(stages.size());
    return use;
}

std::vector<int> unusedMissions(const std::vector<LevelData>& levels) {
    std::set<int> asked;
    for (const LevelData& level : levels)
        for (const auto& [num, target] : level.missions)
            if (target > 0) asked.insert(num);
    std::vector<int> unused;
    for (int num : {1, 2, 3, 4, 5, 11, 12, 13, 14, 15, 16, 17})
        if (!asked.contains(num)) unused.push_back(num);
    return unused;
}

}  // namespace levels
