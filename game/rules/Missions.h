#pragma once
// Counting a stage's missions: what each event counts and when the stage is won. The stage controller,
// the mission bar, the saved game, the automatic player and the record verifier count the same way.
#include <array>

#include "game/rules/Level.h"

namespace stage {

// Mission numbers that events count.
constexpr int kScore = 1;
constexpr int kLines = 2;
constexpr int kDouble = 3;   // placements completing exactly 2, 3, 4 lines: kDouble + lines - 2
constexpr int kColour = 10;  // + colour number 1..7

// The mission counted for a placement completing `lines` lines at once, or 0 for none.
constexpr int multiLineMission(int lines) {
    return lines >= 2 && lines <= 4 ? kDouble + lines - 2 : 0;
}

// What one counted event did to the slots.
struct Tally {
    std::array<bool, 4> matched{};   // the slot counts this number (its number is redrawn)
    std::array<bool, 4> advanced{};  // the slot was still open: it bounces, a colour cell flies to it
    std::array<bool, 4> finished{};  // the slot became done (it turns grey)
    bool won = false;                // the event finished the last open mission
};

// Every slot's count is 0 or less: nothing is left to do.
bool allDone(const level::Missions& slots);

// Counts `count` events of mission `num` in `slots`, whose counts hold what is still missing (for the
// score mission, the score to reach). Once every slot is done nothing counts any more, so `won` is
// reported at most once.
Tally count(level::Missions& slots, int num, int count);

}  // namespace stage
