/*
 * Sets up a board as bit masks and plays placements on it with word operations. The start comes
 * from plain values or from stage codes; from then on `place` writes a piece, finds the completed
 * lines through it, lowers chains, counts mission progress, empties cells and adds the score.
 * Chain counts are split over four masks, one per binary digit, so many cells are lowered at once.
 */
#include "game/auto/Position.h"

namespace autoplay {

namespace {

// Subtracts one chain from every cell of `m` (each of which holds at least one).
void breakChain(std::array<Mask, 4>& planes, Mask m) {
    // Binary subtraction: a digit flips where a borrow arrives, and the borrow moves on only where
    // the digit was 0. A count of 2 (binary 10) becomes 01.
    Mask borrow = m;
    for (Mask& plane : planes) {
        const Mask old = plane;
        plane = old ^ borrow;
        borrow &= ~old;
    }
}

// Cells of `line` strictly after `from` up to and including `to`, walking away from `from`.
int cellsBetween(Mask line, int from, int to) {
    // `from` and `to` must differ. From 3 to 6 covers bits 4 to 6; from 6 to 3 covers bits 3 to 5.
    const int lo = from < to ? from + 1 : to;
    const int hi = from < to ? to : from - 1;
    const Mask range = (hi >= 63 ? kAll : (Mask{2} << hi) - 1) & ~((Mask{1} << lo) - 1);
    return count(line & range);
}

// A cell where two complete lines cross, outside the piece, stands in two clear groups when its
// distance from the piece differs along the two lines; along each line the distance counts the cells
// not in the piece, from the first placed cell of that line. Those cells are hit twice.
Mask hitTwice(Mask cells, Mask cross) {
    Mask twice = 0;
    for (Mask rest = cross; rest; rest &= rest - 1) {
        const int bit = std::countr_zero(rest);
        const int x = bit / 8, y = bit % 8;
        const Mask alongA = lineA(x) & ~cells;
        const Mask alongB = lineB(y) & ~cells;
        // Both lines pass through the piece, so a first cell exists. For piece cells (0, 0), (1,
        // 0), (2, 0), (2, 1), (2, 2) and the crossing (0, 1), the distances are 1 and 2, so it is
        // hit twice.
        const int startA = bitOf(x, std::countr_zero((cells >> (8 * x)) & 0xFF));
        const int startB = std::countr_zero(cells & lineB(y));
        if (cellsBetween(alongA, startA, bit) != cellsBetween(alongB, startB, bit)) twice |= Mask{1} << bit;
    }
    return twice;
}

}  // namespace

Position Position::classic(const Values& values) {
    Position p;
    for (int x = 0; x < G::rows; ++x)
        for (int y = 0; y < G::cols; ++y)
            if (values[size_t(x)][size_t(y)] > 0) p.filled |= cellMask(x, y);
    return p;
}

Position Position::stage(const level::Codes& codes, const level::Missions& missions) {
    Position p;
    p.hasMissions = true;
    p.missions = missions;
    for (size_t k = 0; k < missions.size(); ++k) {
        p.targets[k] = missions[k].count;
        const int num = missions[k].num;
        if (num > stage::kColour && num <= stage::kColour + 7 && missions[k].count > 0) p.tracksColour = true;
    }
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            const int c = codes[size_t(x)][size_t(y)];
            if (c < 10) continue;
            const Mask bit = cellMask(x, y);
            p.filled |= bit;
            if (level::colourOf(c) <= 7) p.colour[size_t(level::colourOf(c))] |= bit;
            for (int k = 0; k < 4; ++k)
                if (level::chainsOf(c) >> k & 1) p.chainBits[size_t(k)] |= bit;
        }
    }
    return p;
}

int Position::chainsAt(int x, int y) const {
    int n = 0;
    for (int k = 0; k < 4; ++k) n |= int(chainBits[size_t(k)] >> bitOf(x, y) & 1) << k;
    return n;
}

int Position::colourAt(int x, int y) const {
    for (int c = 1; c <= 7; ++c)
        if (colour[size_t(c)] >> bitOf(x, y) & 1) return c;
    return 0;
}

bool Position::won() const {
    return hasMissions && stage::allDone(missions);
}

PlaceResult place(Position& p, const ShapeMasks& s, Mask cells) {
    PlaceResult r;
    p.filled |= cells;
    // Without a colour mission the colour masks stay as they were, so `colourAt` no longer follows
    // the board.
    if (p.tracksColour) {
        for (Mask& c : p.colour) c &= ~cells;
        p.colour[size_t(s.colour)] |= cells;
    }
    r.points = s.cells;
    // Only lines through the piece are looked at.
    const Mask bitsA = fullLinesA(p.filled) & touchedA(cells);
    const Mask bitsB = fullLinesB(p.filled) & touchedB(cells);
    r.lines = count(bitsA) + count(bitsB);
    if (r.lines > 0) {
        const Mask linesA = spreadA(bitsA), linesB = spreadB(bitsB);
        const Mask cleared = linesA | linesB;
        if (p.hasMissions) {
            stage::count(p.missions, stage::kLines, r.lines);
            if (const int multi = stage::multiLineMission(r.lines)) stage::count(p.missions, multi, 1);
        }
        // Taken before any chain breaks: a cell with one chain loses it to the first hit and must
        // not be emptied by that same hit.
        const Mask chained = p.chained();
        Mask twice = 0;
        const Mask cross = linesA & linesB & ~cells;
        if (cross && ((cross & chained) || p.tracksColour)) twice = hitTwice(cells, cross);
        const Mask first = cleared & ~chained;
        Mask second = 0;
        if (cleared & chained) {
            breakChain(p.chainBits, cleared & chained);
            if (twice) {
                const Mask stillChained = p.chained();
                // Of the cells hit twice, one with a single chain is emptied here, while one with
                // two chains loses both and stays filled.
                second = twice & ~stillChained;
                if (twice & stillChained) breakChain(p.chainBits, twice & stillChained);
            }
        } else {
            second = twice;
        }
        if (p.tracksColour) {
            for (int c = 1; c <= 7; ++c) {
                const Mask shown = p.colour[size_t(c)];
                if (!(shown & (first | second))) continue;
                // An unchained cell hit twice is in both masks and counts 2 towards its colour.
                stage::count(p.missions, stage::kColour + c, count(first & shown) + count(second & shown));
            }
        }
        // These cells hold no chain by now, so `chainBits` needs no clearing.
        const Mask emptied = first | second;
        p.filled &= ~emptied;
        if (p.tracksColour)
            for (Mask& c : p.colour) c &= ~emptied;
        r.points += rules::lineScore(r.lines);
    }
    p.score += r.points;
    // The score mission is given the running total, the others what this move added.
    if (p.hasMissions) stage::count(p.missions, stage::kScore, p.score);
    return r;
}

}  // namespace autoplay
