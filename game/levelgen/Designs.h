#pragma once
// The start boards: figures drawn as pictures on the 8 x 8 grid (game/levelgen/FigureSheet.cpp), each
// cell a colour role a..d or a colour of the picture itself. A design picks a figure, how it is turned
// or mirrored, the colour of each role and which cells carry chains.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/levelgen/LevelText.h"

namespace levels {

enum class Turns { none, mirror, all };

struct Figure {
    std::string name;
    std::string kind;                 // the sheet's section: "letter", "object", "pattern", "four", ...
    std::array<std::string, 8> rows;  // top row (y = 7) first; '.' empty, 'a'..'d' a role, 'R'.. a colour
    Turns turns = Turns::all;
    int cells() const;
    int roles() const;
};

// The figure sheet (FigureSheet.cpp): the figures as drawn.
extern const char* const kFigureSheet;

// The figures of the sheet, in its order.
const std::vector<Figure>& figures();

// The colour a capital stands for on the sheet (R 1, O 2, Y 3, G 4, C 5, B 6, P 7); 0 for any other.
int pictureColour(char c);

struct Design {
    int figure = 0;
    int transform = 0;                       // bit 0 mirror x, bit 1 flip y, bit 2 swap x and y
    std::array<int, 4> colours{1, 2, 3, 4};  // colour of roles a..d
    int chainedShare = 0;                    // percent of the filled cells that carry chains
    int maxChains = 0;                       // 1..9
    uint32_t chainSeed = 0;
};

// The figure of a design in its colours, without chains.
Codes drawFigure(const Design& design);
// The board of a design: cell codes, chains placed on mirror-symmetric pairs of cells.
Codes drawDesign(const Design& design);

// What a board's filled cells look like, whatever their colours and chains, wherever they sit and
// however they are turned or mirrored: two boards have the same key when they show the same figure.
uint64_t figureKey(const Codes& cells);

}  // namespace levels
