/*
 * Answers questions about a board and its pieces from plain values and shape numbers, without
 * changing the board. For a move, fitsAt tests one anchor and placedCells lists the cells the
 * piece covers; once the caller has written those into the values, getArr finds the completed
 * lines and sorts their cells into clear groups. The lose test runs the other way, from noneFits
 * through enableBlock to fitsAt at each candidate anchor. Apart from the matrices that matrixOf
 * builds once, nothing is kept between calls.
 */
#include "game/rules/Rules.h"

#include <cstddef>

namespace rules {

namespace {

bool contains(const std::vector<Index>& cells, const Index& cell) {
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

void addUnique(std::vector<Index>& group, const Index& cell) {
    if (!contains(group, cell)) group.push_back(cell);
}

// One step of a walk along a complete line: placed cells join group 0 and do not count as distance, so
// the ripple starts right beside the piece.
void placeCell(Groups& groups, const std::vector<Index>& P, const Index& q, int& k) {
    // Needs group 0 to exist already, which is why getArr calls addToGroupZero before it starts a
    // walk.
    if (contains(P, q)) {
        addUnique(groups[0], q);
        return;
    }
    ++k;
    if (k < static_cast<int>(groups.size())) {
        addUnique(groups[k], q);
    } else {
        // k grows by one per step and earlier steps filled the groups below it, so here k equals
        // groups.size() and the new group lands at index k.
        groups.push_back({q});
    }
}

void addToGroupZero(Groups& groups, const Index& cell) {
    if (groups.empty()) {
        groups.push_back({cell});
    } else {
        addUnique(groups[0], cell);
    }
}

}  // namespace

std::vector<bool> checkArr(int n) {
    // A negative n is raised to 0 first, since the cast to size_t would turn it into a huge
    // length.
    return std::vector<bool>(static_cast<std::size_t>(std::max(n, 0)), false);
}

bool rowCheck(const Values& values, int a) {
    if (a < 0 || a >= G::rows) return false;
    int count = 0;
    for (int c = 0; c < G::cols; ++c) {
        // Only values above 0 count here, while fitsAt takes every nonzero value as occupied; a
        // negative value would block a piece without helping to complete a line.
        if (values[a][c] > 0) ++count;
    }
    return count == G::cols;
}

bool colCheck(const Values& values, int b) {
    if (b < 0 || b >= G::cols) return false;
    int count = 0;
    for (int r = 0; r < G::rows; ++r) {
        if (values[r][b] > 0) ++count;
    }
    return count == G::rows;
}

// The values must already hold the placed piece, or the lines through it do not read as complete.
// lineCount is added to, not reset, so the caller sets its start value.
Groups getArr(const Values& values, const std::vector<Index>& P, int& lineCount) {
    std::vector<bool> doneA = checkArr(G::rows);
    std::vector<bool> doneB = checkArr(G::cols);
    Groups groups;
    for (const Index& cell : P) {
        const int a = cell.row;
        const int b = cell.col;
        // A cell off the board lies on no line.
        if (!onBoard(a, b)) continue;
        // doneA stops a piece with several cells in one line from counting and walking that line
        // again for each of them.
        if (rowCheck(values, a) && !doneA[a]) {
            ++lineCount;
            doneA[a] = true;
            addToGroupZero(groups, cell);
            int k = 0;
            // Both walks start on the placed cell itself, which falls in group 0 and leaves k at
            // 0. With only column 3 placed, columns 2, 1, 0 go to groups 1, 2, 3; k then restarts,
            // so column 4 joins column 2 in group 1.
            for (int c = b; c >= 0; --c) placeCell(groups, P, Index(a, c), k);
            k = 0;
            for (int c = b; c < G::cols; ++c) placeCell(groups, P, Index(a, c), k);
        }
        if (colCheck(values, b) && !doneB[b]) {
            ++lineCount;
            doneB[b] = true;
            addToGroupZero(groups, cell);
            int k = 0;
            for (int r = a; r >= 0; --r) placeCell(groups, P, Index(r, b), k);
            k = 0;
            for (int r = a; r < G::rows; ++r) placeCell(groups, P, Index(r, b), k);
        }
    }
    return groups;
}

bool fitsAt(const Values& values, const BLOCKDATA::Matrix& matrix, int x, int y) {
    bool anyCell = false;
    for (std::size_t i = 0; i < matrix.size(); ++i) {
        for (std::size_t j = 0; j < matrix[i].size(); ++j) {
            if (matrix[i][j] == 0) continue;
            const int a = x + static_cast<int>(i);
            const int b = y + static_cast<int>(j);
            if (!onBoard(a, b) || values[a][b] != 0) return false;
            anyCell = true;
        }
    }
    return anyCell;
}

bool enableBlock(const Values& values, const BLOCKDATA::Matrix& matrix) {
    if (matrix.empty()) return false;
    const int h = static_cast<int>(matrix.size());
    const int w = static_cast<int>(matrix[0].size());
    const bool anchorFilled = w > 0 && matrix[0][0] != 0;
    for (int a = 0; a < G::rows; ++a) {
        for (int b = 0; b < G::cols; ++b) {
            // A quick rejection that does not alter the result: with the matrix's first cell
            // filled, fitsAt would refuse this anchor too.
            if (anchorFilled && values[a][b] != 0) continue;
            // Keeps the whole h by w matrix on the board. fitsAt checks filled cells only, so
            // alone it would let an empty edge row or column hang over.
            if (a > G::rows - h || b > G::cols - w) continue;
            if (fitsAt(values, matrix, a, b)) return true;
        }
    }
    return false;
}

const BLOCKDATA::Matrix& matrixOf(int shape) {
    // One slot for each number 0 to count, plus a last one for all other numbers. The array is
    // static, so the returned reference stays valid after the call.
    static const std::array<BLOCKDATA::Matrix, BLOCKDATA::count + 2> matrices = [] {
        std::array<BLOCKDATA::Matrix, BLOCKDATA::count + 2> all;
        for (int n = 0; n <= BLOCKDATA::count; ++n) all[std::size_t(n)] = BLOCKDATA::get(n);
        all.back() = BLOCKDATA::get(-1);  // any other number: no cells
        return all;
    }();
    return shape >= 0 && shape <= BLOCKDATA::count ? matrices[std::size_t(shape)] : matrices.back();
}

bool noneFits(const Values& values, const std::array<int, 3>& shapes) {
    // Three zeros skip the fit test and return true, so a hand that is used up reads as lost until
    // new shapes are dealt.
    for (int shape : shapes)
        if (shape != 0 && enableBlock(values, matrixOf(shape))) return false;
    return true;
}

std::vector<Index> placedCells(const BLOCKDATA::Matrix& matrix, int x, int y) {
    std::vector<Index> cells;
    for (std::size_t i = 0; i < matrix.size(); ++i) {
        for (std::size_t j = 0; j < matrix[i].size(); ++j) {
            if (matrix[i][j] != 0) cells.emplace_back(x + static_cast<int>(i), y + static_cast<int>(j));
        }
    }
    return cells;
}

int piecePoints(int shape) {
    int cells = 0;
    for (const auto& line : matrixOf(shape))
        for (int v : line) cells += v != 0 ? 1 : 0;
    return cells;
}

std::vector<int> tierShapes(int num) {
    std::vector<int> shapes;
    if (num == 4) {
        // Order matters in these lists: drawShape picks by position, so reordering one changes
        // which shapes a given seed deals.
        for (int shape = 1; shape <= 35; ++shape) shapes.push_back(shape);
        return shapes;
    }
    if (num < 1 || num > 3) return shapes;
    shapes = {14, 25, 1, 30, 8, 32, 21, 11, 7};
    if (num >= 2) shapes.insert(shapes.end(), {20, 27});
    if (num >= 3) shapes.insert(shapes.end(), {19, 2});
    return shapes;
}

std::optional<int> widenedTier(int deals) {
    // Matches the exact counts only; a counter that jumps from 4 to 6 gets no tier here.
    switch (deals) {
        case 5:
            return 2;
        case 10:
            return 3;
        case 30:
            return 4;
        default:
            return std::nullopt;
    }
}

int scoreAchievement(int best, int score) {
    if (score <= best) return -1;
    constexpr std::array<int, 5> thresholds = {500, 1000, 2000, 3000, 5000};
    for (std::size_t n = 0; n < thresholds.size(); ++n) {
        // Returns the lowest threshold crossed, and a best equal to a threshold has already passed
        // it: best 1000 with score 2000 skips 500 and 1000 and gives 2.
        if (best < thresholds[n] && score >= thresholds[n]) return static_cast<int>(n);
    }
    return -1;
}

}  // namespace rules
