#pragma once
// One stage as its level file says it: the shapes taken out of the deal, the four mission slots and
// the start board as cell codes (c >= 10: colour c / 10 held by c % 10 chains).
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/auto/Play.h"

namespace levels {

using Codes = std::array<std::array<int, 8>, 8>;  // codes[x][y]

struct LevelData {
    std::vector<int> remove;
    std::array<std::pair<int, int>, 4> missions{};  // (number, target); (0, 0) is an empty slot
    Codes cells{};
};

// The level file text: the two JSON lines, then the eight board lines from the top (y = 7) down,
// every number followed by a comma, each line ended by a line feed.
std::string writeLevel(const LevelData& level);

// Reads a level file's text back; nothing when it is not a well-formed level.
std::optional<LevelData> readLevel(const std::string& text);

// The stage as the automatic player plays it.
autoplay::Stage toStage(const LevelData& level);

}  // namespace levels
