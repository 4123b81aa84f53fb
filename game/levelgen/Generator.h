#pragma once
// Makes the 300 stages: each stage's plan is tried on its boards with its mission targets scaled until
// the automatic player wins it as often as the curve wants, measured over fixed seeds. A stage is kept
// only when it passes; the same generator seed gives the same files, byte for byte.
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/levelgen/LevelText.h"
#include "game/levelgen/Plan.h"

namespace levels {

constexpr int kValidationSeeds = 200;

// The check's quick test: every stage is won within this many seeded games.
constexpr int kQuickTries = 8;

struct Measure {
    int wins = 0;
    int games = 0;
    int medianMoves = 0;  // of the games won; 0 when none
    int firstWin = 0;     // the first seed won; 0 when none
    double share() const { return games ? double(wins) / games : 0; }
};

// The automatic player over seeds 1..seeds.
Measure measure(const LevelData& level, int seeds);

// Whether the player wins at least `share` of the games over seeds 1..seeds; stops as soon as that is
// settled either way.
bool winsAtLeast(const LevelData& level, int seeds, double share);

// The stage passes its validation: near the curve, never under 15 %, at least 98 % at stage 1.
bool passes(int stage, double share);

struct MadeStage {
    LevelData level;
    Measure result;
    bool passed = false;
};

struct StageSearch {
    int variant = 0;           // the first of the eight boards tried
    std::set<Codes> taken;     // boards other stages start from: never kept again
    std::set<uint64_t> avoid;  // figures (`figureKey`) the stage may not show
    bool fine = false;         // when no board passes, move one mission target at a time
};

MadeStage makeStage(int stage, uint32_t seed, const StageSearch& search = {});

// Every stage (1-based index into `levels`) whose start board repeats an earlier stage's, with the
// first stage that has it.
std::vector<std::pair<int, int>> repeatedBoards(const std::vector<LevelData>& levels);

// How the stages share their figures (`figureKey`): how many different ones they show, and every
// stage whose figure comes back too soon after its last use or once more than kMostUses allows, with
// what is wrong.
struct FigureUse {
    int distinct = 0;
    std::vector<std::pair<int, std::string>> faults;  // (stage, fault), 1-based
};
FigureUse figureUse(const std::vector<LevelData>& levels);

// The mission numbers some event counts (1-5, 11-17) that no stage of `levels` asks for.
std::vector<int> unusedMissions(const std::vector<LevelData>& levels);

// The rules every level file keeps: missions some event counts, two or more shapes to deal, a colour
// mission only for a colour the board or the deal can bring, no full line at the start. Empty when
// the level is sound, else what is wrong.
std::string levelFault(const LevelData& level);

}  // namespace levels
