#pragma once

#include <initializer_list>
#include <ostream>

#include "game/board/Rules.h"
#include "game/rules/Board.h"

// Failure messages show cells as (row, col).
inline void PrintTo(const Index& cell, std::ostream* os) {
    *os << "(" << cell.row << ", " << cell.col << ")";
}

// Small board builders for the rules tests.
namespace boards {

inline Values filled(int value) {
    Values v{};
    for (auto& line : v) line.fill(value);
    return v;
}

inline void set(Values& v, std::initializer_list<Index> cells, int value) {
    for (const Index& c : cells) v[c.row][c.col] = value;
}

// Fills the first-index line a: the cells (a, 0) ... (a, 7), a vertical line on screen.
inline void fillLineA(Values& v, int a, int value = 1) {
    for (int c = 0; c < G::cols; ++c) v[a][c] = value;
}

// Fills the second-index line b: the cells (0, b) ... (7, b), a horizontal line on screen.
inline void fillLineB(Values& v, int b, int value = 1) {
    for (int r = 0; r < G::rows; ++r) v[r][b] = value;
}

}  // namespace boards
