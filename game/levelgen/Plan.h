#pragma once
// The designed curve of the 300 stages: which missions a stage teaches or mixes, how many chains it may
// carry, which shapes it takes out of the deal, how crowded its board is, and the share of games the
// automatic player should win there.
#include <cstdint>
#include <vector>

#include "game/levelgen/Designs.h"

namespace levels {

constexpr int kStages = 300;

// How the stages share their figures: at least kDistinctFigures different ones, none used more than
// kMostUses times, and a figure used again only kRepeatGap stages or more after its last use.
constexpr int kDistinctFigures = 200, kMostUses = 3, kRepeatGap = 40;

struct StagePlan {
    int stage = 0;
    double target = 0;       // wanted win share
    bool relief = false;     // an easier stage after a run of harder ones
    std::vector<int> kinds;  // mission numbers, 11 standing for "a colour"
    int maxChains = 0;
    int chainedShare = 0;  // percent of filled cells with chains
    std::vector<int> remove;
    int cellsLow = 0, cellsHigh = 0;  // how many filled cells the figure may have
    double scale = 1;                 // planned size of the mission targets
};

// The wanted win share of a stage: from 0.99 at stage 1 falling smoothly to about 0.38 at stage 300,
// with every fifth stage a little easier.
double targetShare(int stage);

StagePlan planFor(int stage, uint32_t seed);

// The stages that ask for four lines at once: every third from stage 256 on, leaving out the relief
// stages. The automatic player finishes four lines at once in under half its games at best, so these
// come where the curve wants less than that.
bool asksFourLines(int stage);

// The `k`-th board tried for a plan: 0 is the planned one, then mostly lighter ones, a few heavier.
Design designFor(const StagePlan& plan, int k, uint32_t seed);
// The missions of the `k`-th try: the plan's, with the very light tries asking less at once.
std::vector<int> kindsFor(const StagePlan& plan, int k);

}  // namespace levels
