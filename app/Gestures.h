#pragma once
// Script lines for the hand: where to press to pick up a piece and where to hold the pointer so the
// piece's anchor lies on a board cell. Tests and the screenshot tool drive the game with them.
#include <string>

#include "engine/Vec.h"

namespace eng {
class Controls;
}
class BLOCK;

namespace app {

// The canvas point that puts the anchor of `piece` on board cell (x, y) while it is held: the drag's
// geometry (game/board/Geometry.h) turned around.
eng::Vec2 pointerFor(const eng::Controls& controls, const BLOCK& piece, int x, int y);
// The centre of the piece's touch area.
eng::Vec2 pressFor(const eng::Controls& controls, const BLOCK& piece);
// Press on the piece at time t, move it over cell (x, y) at t + hold / 2, release there at t + hold
// (no release when `release` is false: the piece stays held).
std::string dropLines(const eng::Controls& controls, const BLOCK& piece, int x, int y, double t, double hold,
                      bool release = true);

}  // namespace app
