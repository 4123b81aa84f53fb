/*
 * Turns the catalogue's shapes into bit masks once, on first use, and finds where one fits by
 * shifting the free cells instead of trying each anchor.
 */
#include "game/auto/Masks.h"

#include "game/rules/BLOCKDATA.h"

namespace autoplay {

namespace {

ShapeMasks build(int num) {
    ShapeMasks s;
    const BLOCKDATA::Matrix m = BLOCKDATA::get(num);
    s.num = num;
    s.colour = num >= 1 && num < int(BLOCKDATA::color.size()) ? BLOCKDATA::color[size_t(num)] : 0;
    s.extentA = int(m.size());
    s.extentB = m.empty() ? 0 : int(m[0].size());
    for (int i = 0; i < s.extentA; ++i) {
        for (int j = 0; j < int(m[size_t(i)].size()); ++j) {
            if (m[size_t(i)][size_t(j)] != 0) s.base |= cellMask(i, j);
        }
    }
    s.cells = count(s.base);
    // An empty matrix has extent 0, and the loops below would then reach a = 8 and shift by 64
    // bits.
    if (s.cells == 0) return s;
    for (int a = 0; a + s.extentA <= G::rows; ++a) {
        for (int b = 0; b + s.extentB <= G::cols; ++b) {
            s.anchors |= cellMask(a, b);
            s.placements.push_back(s.base << bitOf(a, b));
            s.placementAnchor.push_back(uint8_t(bitOf(a, b)));
        }
    }
    return s;
}

}  // namespace

const ShapeMasks& shape(int num) {
    static const std::array<ShapeMasks, 37> table = [] {
        std::array<ShapeMasks, 37> t;
        for (int n = 0; n <= 35; ++n) t[size_t(n)] = build(n);
        return t;
    }();
    if (num < 1 || num > 35) return table[36];
    return table[size_t(num)];
}

Mask fittingAnchors(const ShapeMasks& s, Mask filled) {
    const Mask free = ~filled;
    Mask result = s.anchors;
    // The shift brings the cell k bits past each anchor onto the anchor's own bit. Cell (1, 2) is
    // bit 10, so anchor (2, 3), bit 19, stays only if bit 29, cell (3, 5), is free.
    for (Mask cells = s.base; cells && result; cells &= cells - 1) result &= free >> std::countr_zero(cells);
    return result;
}

}  // namespace autoplay
