#pragma once
#include "game/rules/Board.h"

// Where the board lies in the space it shares with the pieces, the ghost and the drop zone: centred
// across and shifted 60 units below the middle of the canvas. Everything that places a cell, the frame
// or the board itself reads it from here.
struct BoardGeometry {
    // The controllers' board offsets: the centre of cell (0, 0) lies at (-startXp, -startYp + shiftY).
    static constexpr float startXp = G::r * G::rows / 2 - G::r / 2;
    static constexpr float startYp = G::r * G::cols / 2 - G::r / 2;
    static constexpr float shiftY = -60;
    static constexpr float width = G::r * G::rows;
    static constexpr float height = G::r * G::cols;
    // The board's middle, and the lower-left corner of the frame that exactly covers the cells.
    static constexpr float centreY = shiftY;
    static constexpr float cornerX = -startXp - G::r / 2;
    static constexpr float cornerY = -startYp - G::r / 2 + shiftY;

    static constexpr float cellX(int x) { return G::r * float(x) - startXp; }
    static constexpr float cellY(int y) { return G::r * float(y) - startYp + shiftY; }
};
