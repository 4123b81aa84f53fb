/*
 * Parses the text sheet into figures once, then paints a chosen figure onto an 8 x 8 board of
 * codes indexed [x][y], with y = 0 at the bottom. A code is ten times the colour plus the chain
 * count, and 0 is an empty cell. Drawing runs in two stages: the turned and coloured figure first,
 * then chains laid over its filled cells from the design's own seed. The key works the other way,
 * reducing a finished board to a number for its shape alone.
 */
#include "game/levelgen/Designs.h"

#include <algorithm>
#include <random>
#include <sstream>
#include <stdexcept>

namespace levels {

namespace {

// The sheet's blocks: a line of names, then eight lines with one 8-cell row of each named figure.
std::vector<Figure> readSheet(const char* sheet) {
    std::vector<Figure> all;
    std::istringstream in(sheet);
    std::string line, kind;
    Turns turns = Turns::all;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        std::istringstream words(line);
        if (line.starts_with("==")) {
            std::string mode;
            // The third word overwrites the "==" marker read first. A header without one leaves
            // "==" in mode, which ends up as Turns::all.
            words >> mode >> kind >> mode;
            turns = mode == "upright" ? Turns::none : mode == "mirror" ? Turns::mirror : Turns::all;
            continue;
        }
        // Figures from this index on belong to the current block, so the nth word of each row line
        // goes to the nth name. Blank lines are skipped only between blocks; inside one they
        // throw.
        const size_t first = all.size();
        for (std::string name; words >> name;) all.push_back({name, kind, {}, turns});
        for (size_t row = 0; row < 8; ++row) {
            if (!std::getline(in, line)) throw std::logic_error("the figure sheet ends inside a block");
            std::istringstream cells(line);
            for (size_t f = first; f < all.size(); ++f)
                if (!(cells >> all[f].rows[row]) || all[f].rows[row].size() != 8)
                    throw std::logic_error("figure " + all[f].name + ": row " + std::to_string(row) +
                                           " is not 8 cells");
        }
    }
    return all;
}

// The 64 cells as bits, bit 8 * y + x.
uint64_t bitsOf(const std::array<std::array<bool, 8>, 8>& filled) {
    uint64_t bits = 0;
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            if (filled[size_t(x)][size_t(y)]) bits |= uint64_t(1) << (8 * y + x);
    return bits;
}

}  // namespace

int Figure::cells() const {
    int n = 0;
    for (const std::string& row : rows)
        n += int(std::count_if(row.begin(), row.end(), [](char c) { return c != '.'; }));
    return n;
}

// The highest role used, not how many differ: a figure with only 'a' and 'c' gives 3.
int Figure::roles() const {
    int n = 0;
    for (const std::string& row : rows)
        for (char c : row)
            if (c >= 'a' && c <= 'd') n = std::max(n, c - 'a' + 1);
    return n;
}

const std::vector<Figure>& figures() {
    static const std::vector<Figure> all = readSheet(kFigureSheet);
    return all;
}

int pictureColour(char c) {
    constexpr std::string_view capitals = "ROYGCBP";
    const size_t at = capitals.find(c);
    return at == std::string_view::npos ? 0 : int(at) + 1;
}

Codes drawFigure(const Design& design) {
    const Figure& figure = figures()[size_t(design.figure)];
    Codes codes{};
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            const char c = figure.rows[size_t(row)][size_t(col)];
            if (c == '.') continue;
            int x = col, y = 7 - row;
            // The swap comes before the mirrors, and the order matters: with transform 5, (2, 7)
            // becomes (7, 2), then (0, 2).
            if (design.transform & 4) std::swap(x, y);
            if (design.transform & 1) x = 7 - x;
            if (design.transform & 2) y = 7 - y;
            const int colour = c >= 'a' && c <= 'd' ? design.colours[size_t(c - 'a')] : pictureColour(c);
            codes[size_t(x)][size_t(y)] = 10 * colour;
        }
    }
    return codes;
}

Codes drawDesign(const Design& design) {
    Codes codes = drawFigure(design);
    if (design.maxChains <= 0 || design.chainedShare <= 0) return codes;
    // Chains go on mirror pairs (x, 7 - x), so a symmetric figure stays symmetric.
    std::vector<std::pair<int, int>> pairs;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 8; ++y)
            if (codes[size_t(x)][size_t(y)] || codes[size_t(7 - x)][size_t(y)]) pairs.push_back({x, y});
    std::mt19937 random(design.chainSeed);
    std::shuffle(pairs.begin(), pairs.end(), random);
    // The share is taken of pairs and rounds down, but at least one is chained: 12 percent of 20
    // pairs gives 2, 10 percent of 5 gives 1.
    const size_t chained = std::max<size_t>(1, pairs.size() * size_t(design.chainedShare) / 100);
    for (size_t i = 0; i < chained && i < pairs.size(); ++i) {
        const int n = 1 + int(random() % unsigned(design.maxChains));
        for (int x : {pairs[i].first, 7 - pairs[i].first}) {
            int& code = codes[size_t(x)][size_t(pairs[i].second)];
            // Replaces the last digit and keeps the colour, so 30 with n = 2 becomes 32. A count
            // above 9 would spill into the colour. The empty half of a pair stays empty.
            if (code) code = code / 10 * 10 + n;
        }
    }
    return codes;
}

// Takes the smallest bit pattern over the eight turns and mirrors, each first pushed into the
// corner at (0, 0). A lone cell anywhere gives 1.
uint64_t figureKey(const Codes& cells) {
    uint64_t key = ~uint64_t(0);
    for (int t = 0; t < 8; ++t) {
        // Every filled cell under turn or mirror t.
        auto eachTurned = [&](auto&& visit) {
            for (int x = 0; x < 8; ++x)
                for (int y = 0; y < 8; ++y) {
                    if (cells[size_t(x)][size_t(y)] < 10) continue;
                    int tx = x, ty = y;
                    if (t & 4) std::swap(tx, ty);
                    if (t & 1) tx = 7 - tx;
                    if (t & 2) ty = 7 - ty;
                    visit(tx, ty);
                }
        };
        int left = 8, bottom = 8;
        eachTurned([&](int tx, int ty) {
            left = std::min(left, tx);
            bottom = std::min(bottom, ty);
        });
        // No visited cell can leave left at 8, and a filled board sets at least one bit, so 0 is
        // kept for the empty board.
        if (left == 8) return 0;  // an empty board
        std::array<std::array<bool, 8>, 8> filled{};
        eachTurned([&](int tx, int ty) { filled[size_t(tx - left)][size_t(ty - bottom)] = true; });
        key = std::min(key, bitsOf(filled));
    }
    return key;
}

}  // namespace levels
