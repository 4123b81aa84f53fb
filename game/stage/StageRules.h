#pragma once
// The stage game's own rules over plain values: counting mission progress, where the mission slots
// stand, and what one clear-group entry does to a chained cell. The mission bar, the preview, the stage
// controller and the automatic player share them.
#include <array>

#include "game/stage/LevelFile.h"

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

// The slots' x positions in their parent. The bar starts at b - 50 t (b = 50, 30 for three missions,
// 10 for four) with steps of 100; the preview centres its row at 55 - 55 t with steps of 110. A
// leading score mission with others after it moves 20 further left and is followed by a step of 140.
std::array<float, 4> barLayout(const level::Missions& slots);
std::array<float, 4> previewLayout(const level::Missions& slots);

// One entry of a clear group on a stage cell: a chained cell loses one chain and stays filled; an
// unchained one empties (and counts for its colour). A cell in two groups is handled at each entry.
enum class Clearing { BreaksChain, Empties };
constexpr Clearing clearEntry(int lockNum) {
    return lockNum >= 1 ? Clearing::BreaksChain : Clearing::Empties;
}

}  // namespace stage
