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

// In a window wider than tall the board stands in the middle of the screen, the top bar's figures in
// a column on its left and the three pieces one above another in a column on its right.
struct WideGeometry {
    // The centres of the two columns beside the board, and of the screen, in the board's space.
    static constexpr float sideX = BoardGeometry::width / 2 + 16 + 128;
    static constexpr float middleY = BoardGeometry::centreY;
    // The pieces' homes, top to bottom, a third of the smallest screen's height apart.
    static constexpr float slotStep = 240;
    static constexpr float slotY(int slot) { return middleY + slotStep * float(1 - slot); }
};
