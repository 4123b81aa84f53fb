#pragma once
// Small builders shared by the screen layouts.
#include <string>

#include "engine/Build.h"
#include "engine/Object.h"
#include "engine/Vec.h"
#include "engine/Widgets.h"

namespace layouts {

// Drawing order of the game screens, back to front. Piece cells (3), ghost cells (1) and their
// backing (0) take their depths from the board code.
namespace depth {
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
}  // namespace depth

// The palette of the interface around the board.
namespace colour {
constexpr eng::Color text = eng::Color::rgb(0xffffff);
constexpr eng::Color muted = eng::Color::rgb(0x8f9bd6);
constexpr eng::Color gold = eng::Color::rgb(0xffd54f);
}  // namespace colour

using eng::build::label;
using eng::build::node;
using eng::build::sprite;

// A round icon button named after the operation it calls on `target`.
eng::Object& iconButton(eng::Object& parent, eng::Object& target, const std::string& method,
                        const std::string& icon, eng::Vec3 at, int depth, float scale = 1);
// A pill button with an icon and a caption, named after the operation it calls on `target`.
eng::Object& pillButton(eng::Object& parent, eng::Object& target, const std::string& method,
                        const std::string& icon, const std::string& caption, eng::Vec3 at, float width,
                        int depth);

}  // namespace layouts
