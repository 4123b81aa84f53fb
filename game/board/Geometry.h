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
// `width` pixels wide), down as 1280 units a screen `height` pixels high, both divided by the pieces'
// space's `scale` (the interface's, below 1 on narrow, tall screens), and the piece rides `lift` units
// above the pointer.
struct DragGeometry {
    float wide = 1;
    float width = 1, height = 1;
    float scale = 1;
    float lift = 0;

    eng::Vec2 pieceAt(eng::Vec2 offset) const {
        return {(wide * 768.0f / width) * offset.x / scale, (1280.0f / height) * offset.y / scale + lift};
    }
    eng::Vec2 pointerFor(eng::Vec2 piece) const {
        return {piece.x * scale / (wide * 768.0f / width), (piece.y - lift) * scale / (1280.0f / height)};
    }
};
