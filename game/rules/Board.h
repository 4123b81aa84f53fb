#pragma once
// The board every rule works on: 8 x 8 cells, a cell named by its two indices, and the board as plain
// values. Cell view names hold one digit per index, so the board cannot grow past 10 x 10 without
// changing them.
#include <array>

// Board constants: 8 x 8 cells of 84 canvas units.
struct G {
    static constexpr int rows = 8;
    static constexpr int cols = 8;
    static constexpr float r = 84;
};

// One board cell: row is the first index (screen x), col the second (screen y).
struct Index {
    int row = 0;
    int col = 0;

    Index() = default;
    Index(int row, int col) : row(row), col(col) {}

    bool operator==(const Index&) const = default;
};

// Board values, read as values[x][y]: 0 is empty and the only free value; a line is full when all its
// values are above 0.
using Values = std::array<std::array<int, G::cols>, G::rows>;

namespace rules {

constexpr bool onBoard(int x, int y) {
    return x >= 0 && x < G::rows && y >= 0 && y < G::cols;
}

}  // namespace rules
