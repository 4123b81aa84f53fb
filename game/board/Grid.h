#pragma once
#include <array>

#include "engine/Handle.h"
#include "game/board/Rules.h"
#include "game/rules/Board.h"

class CUBE;

// The board as a game controller shows it: the values on screen, which catch up with the game's own a
// moment after a drop, and the views of the cells (every controller reaches a cell's view through it).
class Grid {
public:
    std::array<std::array<eng::Ref<CUBE>, G::cols>, G::rows> cubes;
    Values nums{};

    void init() { reset(); }
    void reset() {
        for (auto& col : cubes) col.fill(eng::Ref<CUBE>());
        for (auto& col : nums) col.fill(0);
    }
    void Set(int row, int col, eng::Ref<CUBE> block, int type) {
        cubes[row][col] = block;
        nums[row][col] = type;
    }
    void resetNum(int x, int y) { nums[x][y] = 0; }
    void resetGrid(int x, int y) { nums[x][y] = 0; }
};
