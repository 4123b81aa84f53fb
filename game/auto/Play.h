#pragma once
// Whole games played by a player with the game's dealing: a stage until it is won or lost, a classic
// game until it is lost (or a move limit is reached). Deterministic for a seed.
#include <cstdint>
#include <vector>

#include "game/auto/AutoPlayer.h"

namespace autoplay {

struct Stage {
    Position start;
    std::vector<int> pool;  // the shapes the deal may use
};

struct GameResult {
    bool won = false;
    int moves = 0;  // placements made
    int score = 0;
};

// A stage played without continues; a game still going after `maxMoves` placements counts as lost.
GameResult playStage(const Stage& stage, uint32_t seed, Player& player, int maxMoves = 200);

// A classic game from the empty board, without continues, stopped after `maxMoves` placements.
GameResult playClassic(uint32_t seed, Player& player, int maxMoves = 5000);

}  // namespace autoplay
