/*
 * Holds the table of hand-drawn figures and turns a chosen one into the cell codes of a start
 * board. drawDesign takes a figure by its index in the table, reads its rows character by
 * character, moves each marked cell through the requested mirror and flip, and stores ten times
 * the colour of its role. When the design asks for chains, a second pass shuffles the mirror pairs
 * with the design's own seed and puts a chain count in the last digit of the chosen ones. Nothing
 * but the constant table is kept between calls, so equal designs give equal boards within one
 * program.
 */
#include "tools/levels/Designs.h"

#include <algorithm>
#include <random>

namespace levels {

// Counts the marked cells whatever their role: "small ring" gives 2 + 2 + 2 = 6. Each row is read
// at exactly eight positions without looking for its end, so every row string must hold at least
// eight characters.
int Figure::cells() const {
    int n = 0;
    for (const char* row : rows)
        for (int x = 0; x < 8; ++x) n += row[x] != '.';
    return n;
}

// Returns the highest role used, not the number of different letters: "pyramid" reaches 'c' and
// gives 3, and a figure with only 'a' and 'c' would give 3 as well. That makes it the number of
// leading entries of Design::colours the figure can read. A figure without marked cells gives 0.
int Figure::roles() const {
    int n = 0;
    for (const char* row : rows)
        for (int x = 0; x < 8; ++x)
            if (row[x] != '.') n = std::max(n, row[x] - 'a' + 1);
    return n;
}

// The table is built on the first call, which C++ keeps to a single thread even when several
// arrive together, and is shared by all later calls. Design::figure is a position in it, so
// inserting or reordering entries changes which figure an existing index means; appending does
// not. An entry that leaves out the last field takes the default turns = true.
const std::vector<Figure>& figures() {
    // Every figure leaves at least one free cell in each line: a full line at the start could never
    // be cleared, since only lines through a placed piece are.
    static const std::vector<Figure> all = {
        {"corner dots",
         "figure",
         {"a......a", "........", "........", "........", "........", "........", "........", "a......a"}},
        {"small ring",
         "frame",
         {"........", "........", "........", "...aa...", "..a..a..", "...aa...", "........", "........"}},
        {"gem",
         "figure",
         {"........", "........", "...aa...", "..abba..", "..abba..", "...aa...", "........", "........"}},
        {"bumps",
         "pillars",
         {"........", "........", "........", "........", "........", "........", "a..bb..a", "aa.bb.aa"}},
        {"smile",
         "figure",
         {"........", "........", "..a..a..", "..a..a..", "........", ".b....b.", "..bbbb..", "........"}},
        {"corners",
         "frame",
         {"aa....aa", "a......a", "........", "........", "........", "........", "a......a", "aa....aa"}},
        {"steps",
         "stairs",
         {"........", "........", "........", "........", "a.......", "aa......", "aaa.....", "aaaa...."},
         true},
        {"square ring",
         "frame",
         {"........", "........", "..aaaa..", "..a..a..", "..a..a..", "..aaaa..", "........", "........"}},
        {"checker floor",
         "checkers",
         {"........", "........", "........", "........", "........", "a.a.a.a.", ".b.b.b.b", "a.a.a.a."}},
        {"letter T",
         "letter",
         {"........", ".aaaaaa.", "...aa...", "...aa...", "...aa...", "...aa...", "...aa...", "........"},
         false},
        {"letter L",
         "letter",
         {"........", ".aa.....", ".aa.....", ".aa.....", ".aa.....", ".aa.....", ".aaaaaa.", "........"},
         false},
        {"letter X",
         "letter",
         {"........", ".a....a.", "..a..a..", "...aa...", "...aa...", "..a..a..", ".a....a.", "........"},
         false},
        {"diamond",
         "figure",
         {"...aa...", "..a..a..", ".a....a.", "a......a", "a......a", ".a....a.", "..a..a..", "...aa..."}},
        {"heart",
         "figure",
         {"........", ".aa..aa.", "a..aa..a", "a......a", ".a....a.", "..a..a..", "...aa...", "........"},
         false},
        {"letter H",
         "letter",
         {"........", ".a....a.", ".a....a.", ".aaaaaa.", ".a....a.", ".a....a.", ".a....a.", "........"},
         false},
        {"letter U",
         "letter",
         {"........", ".a....a.", ".a....a.", ".a....a.", ".a....a.", ".a....a.", "..aaaa..", "........"},
         false},
        {"letter C",
         "letter",
         {"........", "..aaaa..", ".a....a.", ".a......", ".a......", ".a....a.", "..aaaa..", "........"},
         false},
        {"letter Z",
         "letter",
         {"........", ".aaaaaa.", ".....a..", "....a...", "...a....", "..a.....", ".aaaaaa.", "........"},
         false},
        {"letter A",
         "letter",
         {"........", "...aa...", "..a..a..", ".a....a.", ".aaaaaa.", ".a....a.", ".a....a.", "........"},
         false},
        {"letter E",
         "letter",
         {"........", ".aaaaa..", ".a......", ".aaaa...", ".a......", ".a......", ".aaaaa..", "........"},
         false},
        {"letter S",
         "letter",
         {"........", "..aaaa..", ".a......", "..aaa...", ".....a..", ".....a..", ".aaaa...", "........"},
         false},
        {"ring",
         "frame",
         {"........", ".aaaaaa.", ".a....a.", ".a....a.", ".a....a.", ".a....a.", ".aaaaaa.", "........"}},
        {"open frame",
         "frame",
         {"aaa..aaa", "a......a", "a......a", "........", "........", "a......a", "a......a", "aaa..aaa"}},
        {"valley",
         "stairs",
         {"........", "........", "........", "a......a", "aa....aa", "abb..bba", "abb..bba", "abb..bba"}},
        {"pyramid",
         "stairs",
         {"........", "........", "........", "...aa...", "..abba..", ".abccba.", "abc..cba", "abc..cba"}},
        {"arrow",
         "figure",
         {"........", "...a....", "..aa....", ".aaabbb.", ".aaabbb.", "..aa....", "...a....", "........"}},
        {"hourglass",
         "figure",
         {".aaaaaa.", "..aaaa..", "...aa...", "........", "........", "...bb...", "..bbbb..", ".bbbbbb."}},
        {"cross",
         "figure",
         {"...aa...", "...aa...", "...aa...", "bbb..bbb", "bbb..bbb", "...aa...", "...aa...", "...aa..."}},
        {"gate",
         "four",
         {"aaaaaa.b", "aaaaaa.b", "aaaaaa.b", "aaaaaa.b", "........", "........", "........", "........"}},
        {"shelf",
         "four",
         {"........", "........", "........", "........", "aaaaa.bb", "aaaaa.cc", "aaaaa.bb", "aaaaa.cc"}},
        {"tee",
         "four",
         {"...aa...", "...aa...", "...aa...", "...aa...", "...aa...", "...aa...", "bbb..bbb", "bbb..bbb"}},
        {"bracket",
         "four",
         {"..aaaaaa", "..aaaaaa", "bb......", "bb......", "bb......", "bb......", "bb......", "bb......"}},
        {"fence",
         "four",
         {"aaaa.bbb", "aaaa.bbb", "aaaa.bbb", "aaaa.bbb", "........", "........", "........", "........"}},
        {"pillars",
         "pillars",
         {"........", "........", "a..bb..a", "a..bb..a", "a..bb..a", "a..bb..a", "a..bb..a", "a..bb..a"}},
        {"twin towers",
         "pillars",
         {"........", ".aa..aa.", ".aa..aa.", ".ab..ba.", ".ab..ba.", ".ab..ba.", ".ab..ba.", ".ab..ba."}},
        {"stripes",
         "checkers",
         {"........", "aaa..aaa", "........", "bbb..bbb", "........", "ccc..ccc", "........", "ddd..ddd"}},
        {"cat",
         "figure",
         {"........", ".a....a.", ".aa..aa.", ".aaaaaa.", ".a.bb.a.", ".aaaaaa.", "..aaaa..", "........"},
         false},
        {"tree",
         "figure",
         {"........", "...aa...", "..aaaa..", ".aaaaaa.", "...bb...", ".aaaaaa.", "...bb...", "...bb..."},
         false},
        {"house",
         "figure",
         {"...aa...", "..aaaa..", ".aaaaaa.", ".b....b.", ".b.cc.b.", ".b.cc.b.", ".b....b.", ".bbbbbb."},
         false},
        {"blocks",
         "checkers",
         {"aa..aa..", "aa..aa..", "..bb..bb", "..bb..bb", "aa..aa..", "aa..aa..", "..bb..bb", "..bb..bb"}},
        {"double frame",
         "frame",
         {"aaa..aaa", "a......a", "a.bbbb.a", "..b..b..", "..b..b..", "a.bbbb.a", "a......a", "aaa..aaa"}},
        {"big steps",
         "stairs",
         {"........", "a.......", "aa......", "aab.....", "aabb....", "aabbc...", "aabbcc..", "aabbccd."},
         true},
        {"checker heart",
         "checkers",
         {"........", "........", "..a.a...", ".a.a.a..", "..a.a.a.", "...a.a..", "....a...", "........"}},
        {"castle",
         "pillars",
         {"a.a..a.a", "aaa..aaa", "aba..aba", "aba..aba", "aba..aba", "aba..aba", "aaa..aaa", "........"}},
        {"spiral",
         "figure",
         {"aaaaaaa.", ".......a", ".aaaaa.a", ".a...a.a", ".a.a.a.a", ".a.aaa.a", ".a.....a", ".aaaaaaa"}},
        {"letter O",
         "letter",
         {"........", "..aaaa..", ".a....a.", ".a....a.", ".a....a.", ".a....a.", "..aaaa..", "........"},
         false},
        {"letter N",
         "letter",
         {"........", ".a....a.", ".aa...a.", ".a.a..a.", ".a..a.a.", ".a...aa.", ".a....a.", "........"},
         false},
        {"letter K",
         "letter",
         {"........", ".a...a..", ".a..a...", ".aaa....", ".aaa....", ".a..a...", ".a...a..", "........"},
         false},
        {"letter M",
         "letter",
         {"........", ".a....a.", ".aa..aa.", ".a.aa.a.", ".a....a.", ".a....a.", ".a....a.", "........"},
         false},
        {"letter Y",
         "letter",
         {"........", ".a....a.", "..a..a..", "...aa...", "...aa...", "...aa...", "...aa...", "........"},
         false},
        {"zigzag",
         "stairs",
         {"........", "a...a...", ".a.a.a.a", "..a...a.", "........", "b...b...", ".b.b.b.b", "..b...b."}},
        {"window",
         "frame",
         {"aaa..aaa", "a..bb..a", "a..bb..a", ".bb..bb.", ".bb..bb.", "a..bb..a", "a..bb..a", "aaa..aaa"}},
        {"wave",
         "stairs",
         {"........", "........", "..aa....", ".a..a..a", "a....aa.", "........", "bb....bb", "b.bbbb.b"}},
        {"ladder",
         "pillars",
         {".a....a.", ".abbbba.", ".a....a.", ".abbbba.", ".a....a.", ".abbbba.", ".a....a.", "........"}},
    };
    // The reference stays valid until the program ends, so callers may keep it and need no copy.
    return all;
}

// The figure index is used unchecked and must lie within the table, and a figure may use only the
// roles 'a' to 'd', since colours has four entries.
Codes drawDesign(const Design& design) {
    const Figure& figure = figures()[size_t(design.figure)];
    // All codes start at 0, the empty cell, so the loop below only has to write the marked ones.
    Codes codes{};
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            const char c = figure.rows[size_t(row)][col];
            if (c == '.') continue;
            // Rows are written from the top down while y counts from the bottom up, so row 0
            // becomes y = 7. The foot of "letter L" at row 6, column 6 lands on (6, 1).
            int x = col, y = 7 - row;
            // The two bits act on separate axes and can be combined: with transform 3 the cell (6,
            // 1) goes to (1, 6), which turns the figure by half a circle.
            if (design.transform & 1) x = 7 - x;
            if (design.transform & 2) y = 7 - y;
            // The last digit is left at 0 for the chain count. With the default colours, role 'b'
            // is colour 2 and gives code 20.
            codes[size_t(x)][size_t(y)] = 10 * design.colours[size_t(c - 'a')];
        }
    }
    // Both values must be positive to go on: a maxChains of 0 would make the remainder below
    // divide by zero, and the minimum of one pair would put chains on a board whose share is 0.
    if (design.maxChains <= 0 || design.chainedShare <= 0) return codes;
    // Chains go on mirror pairs (x, 7 - x), so a symmetric figure stays symmetric.
    std::vector<std::pair<int, int>> pairs;
    // Only the left half is walked, as each x stands for its partner 7 - x too. A pair counts when
    // either side is filled, so figures that are not symmetric can carry chains anywhere. The
    // fixed order of the list, by x and then y, is what lets the seed alone decide the shuffle.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 8; ++y)
            if (codes[size_t(x)][size_t(y)] || codes[size_t(7 - x)][size_t(y)]) pairs.push_back({x, y});
    // The number sequence of mt19937 is fixed by the C++ standard, but the way std::shuffle uses
    // it is left to the library, so one chainSeed can give different chains under another standard
    // library.
    std::mt19937 random(design.chainSeed);
    std::shuffle(pairs.begin(), pairs.end(), random);
    // The share is taken of the pairs, not of the single cells, and rounded down, but never below
    // one. "small ring" has 3 pairs: a share of 50 gives 150 / 100 = 1, and a share of 10 gives 0,
    // raised to 1.
    const size_t chained = std::max<size_t>(1, pairs.size() * size_t(design.chainedShare) / 100);
    // The second bound matters when the minimum of one meets an empty list, or when the share is
    // above 100.
    for (size_t i = 0; i < chained && i < pairs.size(); ++i) {
        // The count is drawn once per pair, so both sides get the same number, from 1 to
        // maxChains. maxChains must not exceed 9: a count of 10 would carry into the colour digit
        // and turn colour 2 into colour 3.
        const int n = 1 + int(random() % unsigned(design.maxChains));
        for (int x : {pairs[i].first, 7 - pairs[i].first}) {
            int& code = codes[size_t(x)][size_t(pairs[i].second)];
            // An empty partner has to stay 0, or it would become a bare chain count without a
            // colour. For a filled cell the division clears the last digit before the count goes
            // in: 20 with n = 3 becomes 23.
            if (code) code = code / 10 * 10 + n;
        }
    }
    return codes;
}

}  // namespace levels
