#pragma once

// Drawing order of the game screens, back to front. Piece cells (3), ghost cells (1) and their
// backing (0) take their depths from the board code.
namespace layouts::depth {
constexpr int background = -100;
constexpr int frame = -60;
constexpr int cellBack = -50;
constexpr int cell = -10;
constexpr int chain = -9;
constexpr int mark = 2;
constexpr int piece = 3;
constexpr int burst = 5;
constexpr int effect = 10;
constexpr int label = 20;
constexpr int dim = 100;
constexpr int panel = 110;
constexpr int content = 120;
constexpr int viewClose = 150;
}  // namespace layouts::depth
