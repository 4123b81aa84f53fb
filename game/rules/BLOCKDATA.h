#pragma once

#include <array>
#include <vector>

// The shape catalogue. A shape's matrix is indexed [i][j] with i along screen x and j along screen y,
// so entry [i][j] lands on board cell (x + i, y + j) when the shape is anchored at (x, y).
class BLOCKDATA {
public:
    using Matrix = std::vector<std::vector<int>>;

    // A fresh matrix for shape 1..35; any other number gives two empty inner lists (no cells).
    static Matrix get(int num);

    // Colour number 1..7 of each shape, indexed by shape number; entry 0 belongs to no shape.
    static const std::array<int, 36> color;
    // The shape numbers are 1..35.
    static constexpr int count = 35;
};
