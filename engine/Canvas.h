#pragma once
// The canvas every screen is laid out on, in units with the origin at the centre and y up. The window
// shows it fitted by height, so a unit is the window's height / kCanvasHeight pixels, and a screen of
// the common 9:16 shape shows kShownWidth units across.
namespace eng {

inline constexpr float kCanvasHeight = 1280;
inline constexpr float kCanvasWidth = 768;
inline constexpr float kShownWidth = 720;
// The top edge (and, negated, the bottom one).
inline constexpr float kCanvasTop = kCanvasHeight / 2;

}  // namespace eng
