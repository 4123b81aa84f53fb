#include "game/levelgen/Plan.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <random>

namespace levels {

namespace {

std::mt19937 stageRandom(uint32_t seed, int stage, int salt) {
    std::seed_seq seq{seed, uint32_t(stage), uint32_t(salt)};
    return std::mt19937(seq);
}

template <class T>
const T& pick(const std::vector<T>& from, std::mt19937& random) {
    return from[size_t(random() % from.size())];
}

// Mission mixes, in the order a player meets them.
std::vector<int> missionKinds(int s, std::mt19937& random) {
    if (s <= 6) return {1};
    if (s <= 14) return {2};
    if (s <= 22) return {11};
    if (s <= 30) return {3};
    if (s <= 40) return {pick(std::vector<int>{2, 11, 1, 3}, random)};
    if (s <= 55)
        return pick(std::vector<std::vector<int>>{{1, 2}, {1, 11}, {2, 11}, {2, 3}, {1, 3}, {11, 3}}, random);
    if (s <= 70)
        return pick(std::vector<std::vector<int>>{{2}, {11}, {1, 2}, {2, 11}, {11, 3}, {1, 11}}, random);
    if (s <= 75) return {4};
    if (s <= 90)
        return pick(std::vector<std::vector<int>>{{2, 4}, {11, 4}, {1, 4}, {1, 2, 11}, {2, 3}, {11, 11}},
                    random);
    const std::vector<int> pool = {1, 2, 3, 11, 11, 4};
    const int most = s <= 150 ? 3 : s <= 200 ? 3 : 4;
    const int least = s <= 150 ? 1 : 2;
    const int n = least + int(random() % unsigned(most - least + 1));
    std::vector<int> kinds;
    // Four lines at once comes late and on a fixed beat, so that it is sure to be met; with three
    // lines at once beside it a stage would ask too much of one board.
    if (asksFourLines(s)) kinds.push_back(5);
    while (int(kinds.size()) < n) {
        const int k = pick(pool, random);
        // Two colours may share a stage; other kinds appear once.
        if (k != 11 && std::find(kinds.begin(), kinds.end(), k) != kinds.end()) continue;
        if (k == 4 && asksFourLines(s)) continue;
        if (k == 11 && std::count(kinds.begin(), kinds.end(), 11) == 2) continue;
        kinds.push_back(k);
    }
    std::sort(kinds.begin(), kinds.end());  // the score mission leads, as the mission bar expects
    return kinds;
}

// Shapes taken out of the deal. The small ones are what rescues a crowded board, so leaving them out
// makes a stage harder; leaving out the large awkward ones makes it kinder.
std::vector<int> removedShapes(int s, bool relief, std::mt19937& random) {
    if (s < 56) return {};
    if (relief)
        return pick(std::vector<std::vector<int>>{{8}, {11, 12}, {32, 33, 34, 35}, {8, 11, 12}}, random);
    std::vector<std::vector<int>> sets = {
        {7}, {5, 6, 9, 10}, {26, 27, 28, 29}, {15, 16, 17, 18}, {21, 22, 23, 24}};
    if (s > 100) sets.insert(sets.end(), {{7, 19, 20}, {3, 4, 30, 31}});
    if (s > 180) sets.insert(sets.end(), {{7, 19, 20, 3, 4, 30, 31}, {1, 2, 7, 19, 20}});
    if (random() % 3 == 0 && s < 120) return {};
    return pick(sets, random);
}

}  // namespace

bool asksFourLines(int stage) {
    return stage >= 256 && stage % 3 == 1 && stage % 5 != 0;
}

double targetShare(int stage) {
    const double t = double(stage - 1) / double(kStages - 1);
    double share = 0.99 - 0.61 * std::pow(t, 0.85);
    if (stage % 5 == 0 && stage > 1) share += 0.06;
    return std::min(share, 0.99);
}

StagePlan planFor(int stage, uint32_t seed) {
    std::mt19937 random = stageRandom(seed, stage, 1);
    StagePlan plan;
    plan.stage = stage;
    plan.relief = stage % 5 == 0;
    plan.target = targetShare(stage);
    plan.kinds = missionKinds(stage, random);
    const double d = double(stage - 1) / double(kStages - 1);
    if (stage > 30) {
        plan.maxChains = stage <= 50    ? 1
                         : stage <= 80  ? 2
                         : stage <= 120 ? 3
                                        : std::min(9, 3 + (stage - 120) / 23);
        plan.chainedShare = int(15 + 30 * d);
        if (plan.relief) plan.chainedShare /= 2;
        // Four lines at once leaves what the chains hold on the board: fewer and lighter chains.
        if (asksFourLines(stage)) {
            plan.chainedShare /= 2;
            plan.maxChains = std::min(plan.maxChains, 2);
        }
    }
    plan.remove = removedShapes(stage, plan.relief, random);
    // Four lines at once is hard enough with every shape dealt.
    if (asksFourLines(stage)) plan.remove.clear();
    plan.scale = (1 + 2.5 * d) * (plan.relief ? 0.8 : 1.0);
    plan.cellsLow = int(4 + 16 * d);
    plan.cellsHigh = int(12 + 24 * d);
    if (plan.relief) {
        plan.cellsLow = std::max(2, plan.cellsLow - 6);
        plan.cellsHigh = std::max(10, plan.cellsHigh - 6);
    }
    return plan;
}

namespace {

// The planned board, then mostly lighter ones: a wall is worse than a stage a little easy.
constexpr int kDesignSteps[] = {0, -1, -2, 1, -3, -4, 2, -5};

int designStep(int k) {
    return kDesignSteps[size_t(k) % std::size(kDesignSteps)];
}

// The figure sizes a step of a plan draws from.
std::pair<int, int> cellBand(const StagePlan& plan, int step) {
    const int low = std::clamp(plan.cellsLow + 5 * step, 2, 40);
    return {low, std::clamp(plan.cellsHigh + 5 * step, low + 6, 48)};
}

// One step either way keeps the planned figure and moves only its chains.
int figureStep(int step) {
    return step == -1 || step == 1 ? 0 : step;
}

// For each figure step, each stage's figures, the first one first and then the ones its later tries
// fall back on.
using FigureSchedule = std::map<int, std::vector<std::vector<int>>>;

// The figures are chosen once for all 300 stages, in stage order, so that a player going through the
// stages rarely meets one again: each stage takes, among the figures of its size band, one of those
// used least, never one of the last kRepeatGap stages or one used kMostUses times. The other steps'
// figures also stay clear of the planned figures of the stages around, which most stages keep.
// A stage that asks for four lines at once takes a "four" figure; no other stage does.
FigureSchedule makeSchedule(uint32_t seed) {
    const std::vector<Figure>& all = figures();
    std::vector<StagePlan> plans(kStages + 1);
    for (int s = 1; s <= kStages; ++s) plans[size_t(s)] = planFor(s, seed);
    FigureSchedule schedule;
    std::vector<std::vector<int>> plannedAt(all.size());  // the stages whose planned figure it is
    std::vector<int> plannedUses(all.size(), 0);
    for (int step : {0, -2, -3, -4, 2, -5}) {
        std::vector<std::vector<int>>& picks = schedule[step];
        picks.assign(kStages + 1, {});
        std::vector<int> uses = plannedUses, last(all.size(), -kRepeatGap);
        for (int s = 1; s <= kStages; ++s) {
            const auto [low, high] = cellBand(plans[size_t(s)], step);
            const bool four = asksFourLines(s);
            auto open = [&](size_t f) {
                if (uses[f] >= kMostUses || s - last[f] < kRepeatGap) return false;
                for (int at : plannedAt[f])
                    if (std::abs(at - s) < kRepeatGap) return false;
                return true;
            };
            std::vector<int> ranked;
            for (int widen = 0; ranked.empty() && widen <= 48; widen += 3)
                for (size_t f = 0; f < all.size(); ++f)
                    if ((all[f].kind == "four") == four && all[f].cells() >= low - widen &&
                        all[f].cells() <= high + widen && open(f))
                        ranked.push_back(int(f));
            if (ranked.empty())  // every figure of its kind is taken nearby: the least used ones
                for (size_t f = 0; f < all.size(); ++f)
                    if ((all[f].kind == "four") == four) ranked.push_back(int(f));
            std::mt19937 random = stageRandom(seed, s, 200 + step);
            std::shuffle(ranked.begin(), ranked.end(), random);
            std::stable_sort(ranked.begin(), ranked.end(),
                             [&](int a, int b) { return uses[size_t(a)] < uses[size_t(b)]; });
            ranked.resize(std::min<size_t>(ranked.size(), 3));
            const size_t chosen = size_t(ranked.front());
            ++uses[chosen];
            last[chosen] = s;
            picks[size_t(s)] = ranked;
        }
        if (step == 0)
            for (int s = 1; s <= kStages; ++s) {
                const size_t f = size_t(picks[size_t(s)].front());
                plannedAt[f].push_back(s);
                ++plannedUses[f];
            }
    }
    return schedule;
}

const FigureSchedule& scheduleFor(uint32_t seed) {
    static std::mutex lock;
    static std::map<uint32_t, FigureSchedule> made;
    const std::lock_guard hold(lock);
    auto it = made.find(seed);
    if (it == made.end()) it = made.emplace(seed, makeSchedule(seed)).first;
    return it->second;
}

}  // namespace

Design designFor(const StagePlan& plan, int k, uint32_t seed) {
    std::mt19937 random = stageRandom(seed, plan.stage, 100 + k);
    const int step = designStep(k);
    const std::vector<int>& choices = scheduleFor(seed).at(figureStep(step))[size_t(plan.stage)];
    Design design;
    // Later rounds of tries fall back on the stage's other figures.
    design.figure = choices[size_t(k) / std::size(kDesignSteps) % choices.size()];
    const Turns turns = figures()[size_t(design.figure)].turns;
    design.transform = turns == Turns::all      ? int(random() % 8)
                       : turns == Turns::mirror ? int(random() % 2)
                                                : 0;
    std::array<int, 7> colours = {1, 2, 3, 4, 5, 6, 7};
    std::shuffle(colours.begin(), colours.end(), random);
    std::copy_n(colours.begin(), 4, design.colours.begin());
    design.maxChains = plan.maxChains ? std::clamp(plan.maxChains + 2 * step, 1, 9) : 0;
    design.chainedShare = plan.chainedShare ? std::clamp(plan.chainedShare + 10 * step, 5, 70) : 0;
    design.chainSeed = random();
    return design;
}

std::vector<int> kindsFor(const StagePlan& plan, int k) {
    std::vector<int> kinds = plan.kinds;
    // Much lighter tries also ask for one line fewer at once; four lines at once stays, since those
    // stages are there to teach it.
    if (designStep(k) <= -3)
        for (int& kind : kinds)
            if (kind == 4) --kind;
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end(), [](int a, int b) { return a == b && a != 11; }),
                kinds.end());
    return kinds;
}

}  // namespace levels
