#pragma once
#include "engine/Vec.h"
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

// The drag: where a held piece lies for the pointer, and the pointer that puts it there. The pointer is
// its offset in screen pixels from the middle of the screen; the piece's position is in the space the
// pieces move in. Across, the offset is scaled as the canvas (`wide` 768-unit screens across a screen
// `width` pixels wide), down as 1280 units a screen `height` pixels high, taken from the interface's
// `origin` (off the middle of the screen sideways) and divided by its `scale` (below 1 on narrow, tall
// screens), and the piece rides `lift` units above the pointer.
struct DragGeometry {
    float wide = 1;
    float width = 1, height = 1;
    eng::Vec3 origin;
    float scale = 1;
    float lift = 0;

    eng::Vec2 pieceAt(eng::Vec2 offset) const {
        return {((wide * 768.0f / width) * offset.x - origin.x) / scale,
                ((1280.0f / height) * offset.y - origin.y) / scale + lift};
    }
    eng::Vec2 pointerFor(eng::Vec2 piece) const {
        return {(piece.x * scale + origin.x) / (wide * 768.0f / width),
                ((piece.y - lift) * scale + origin.y) / (1280.0f / height)};
    }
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
