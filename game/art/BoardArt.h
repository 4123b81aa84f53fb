#pragma once
#include "game/art/Studio.h"

namespace art {

// Blocks, board cells, the board frame, the line preview mark, chains and the chain-break frames.
void drawBoardArt(Studio& studio);

}  // namespace art
