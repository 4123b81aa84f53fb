#pragma once
// The start boards: figures drawn by hand on the 8 x 8 grid (symmetric figures, frames, stairs,
// pillars, letters, checkers), each cell marked with a colour role a..d. A design picks a figure, a
// mirror or flip, the colour of each role and which cells carry chains.
#include <array>
#include <string>
#include <vector>

#include "tools/levels/LevelText.h"

namespace levels {

struct Figure {
    std::string name;
    std::string kind;                 // "figure", "frame", "stairs", "pillars", "letter", "checkers"
    std::array<const char*, 8> rows;  // top row (y = 7) first; '.' empty, 'a'..'d' a colour role
    bool turns = true;                // may be mirrored and flipped (letters keep their reading)
    int cells() const;
    int roles() const;
};

const std::vector<Figure>& figures();

struct Design {
    int figure = 0;
    int transform = 0;                       // bit 0 mirror x, bit 1 flip y
    std::array<int, 4> colours{1, 2, 3, 4};  // colour of roles a..d
    int chainedShare = 0;                    // percent of the filled cells that carry chains
    int maxChains = 0;                       // 1..9
    uint32_t chainSeed = 0;
};

// The board of a design: cell codes, chains placed on mirror-symmetric pairs of cells.
Codes drawDesign(const Design& design);

}  // namespace levels
