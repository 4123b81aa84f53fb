#pragma once
// One stage as the tool makes it: the shapes taken out of the deal, the four mission slots and the
// start board as cell codes (c >= 10: colour c / 10 held by c % 10 chains). Files are read back with
// the game's own level file reader.
#include <optional>
#include <string>
#include <vector>

#include "game/auto/Play.h"
#include "game/rules/Level.h"

namespace levels {

using Codes = level::Codes;  // codes[x][y]

struct LevelData {
    std::vector<int> remove;
    level::Missions missions{};  // (number, target); {0, 0} is an empty slot
    Codes cells{};
};

// The level file text: the two JSON lines, then the eight board lines from the top (y = 7) down,
// every number followed by a comma, each line ended by a line feed.
std::string writeLevel(const LevelData& level);

// Reads a level file's text back as the game does; the fault when it is not a level the game can set
// up.
std::optional<LevelData> readLevel(const std::string& text, std::string* fault = nullptr);

// The stage as the automatic player plays it.
autoplay::Stage toStage(const LevelData& level);

}  // namespace levels
