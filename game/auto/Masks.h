#pragma once
// The board as one 64-bit word: cell (x, y) is bit 8x + y, so a first-index line (fixed x) is one byte
// and a second-index line (fixed y) is every eighth bit. Fit, write and line tests become a few word
// operations, which is what lets the automatic player look at millions of placements a second.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/rules/Board.h"

namespace autoplay {

using std::size_t;

using Mask = uint64_t;

static_assert(G::rows == 8 && G::cols == 8, "one bit per cell of an 8 x 8 board");

constexpr int bitOf(int x, int y) {
    return x * 8 + y;
}
constexpr Mask cellMask(int x, int y) {
    return Mask{1} << bitOf(x, y);
}
// The first-index line a: cells (a, 0) ... (a, 7).
constexpr Mask lineA(int a) {
    return Mask{0xFF} << (8 * a);
}
// The second-index line b: cells (0, b) ... (7, b).
constexpr Mask lineB(int b) {
    return Mask{0x0101010101010101} << b;
}
constexpr Mask kAll = ~Mask{0};

inline int count(Mask m) {
    return std::popcount(m);
}

// Neighbours along the second index, without wrapping from y = 7 of one line to y = 0 of the next.
constexpr Mask upB(Mask m) {
    return (m << 1) & ~lineB(0);
}
constexpr Mask downB(Mask m) {
    return (m >> 1) & ~lineB(7);
}

// Bytes of `m` that are full (first-index lines), as one bit per line in bit 8a.
constexpr Mask fullLinesA(Mask m) {
    m &= m >> 4;
    m &= m >> 2;
    m &= m >> 1;
    return m & lineB(0);
}
// Second-index lines of `m` that are full, as one bit per line in bit b.
constexpr Mask fullLinesB(Mask m) {
    m &= m >> 32;
    m &= m >> 16;
    m &= m >> 8;
    return m & 0xFF;
}
// Spread line bits back into whole lines.
constexpr Mask spreadA(Mask bits) {
    return bits * 0xFF;
}
constexpr Mask spreadB(Mask bits) {
    return bits * 0x0101010101010101;
}
// The lines through the cells of `m`: bit 8a for each first-index line a it touches, bit b for each
// second-index line b.
constexpr Mask touchedA(Mask m) {
    m |= m >> 4;
    m |= m >> 2;
    m |= m >> 1;
    return m & lineB(0);
}
constexpr Mask touchedB(Mask m) {
    m |= m >> 32;
    m |= m >> 16;
    m |= m >> 8;
    return m & 0xFF;
}

// One shape of the catalogue in mask form.
struct ShapeMasks {
    int num = 0;
    int colour = 0;
    int cells = 0;
    int extentA = 0;   // cells along the first index (the matrix's row count)
    int extentB = 0;   // cells along the second index
    Mask base = 0;     // the cells with the anchor at (0, 0)
    Mask anchors = 0;  // anchors that keep the whole shape on the board
    // Every placement on the board, in the game's anchor order (x outer, y inner).
    std::vector<Mask> placements;
    std::vector<uint8_t> placementAnchor;
};

// Shapes 1..35 in mask form, built once from the catalogue; `shape(n)` for n outside gives an empty
// shape with no placement.
const ShapeMasks& shape(int num);

// Anchors where the shape fits on the board `filled`, as a mask of anchor bits.
Mask fittingAnchors(const ShapeMasks& s, Mask filled);

}  // namespace autoplay
