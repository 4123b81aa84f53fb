#pragma once
// Small builders for screen trees: a child at a position, a sprite, a label.
#include <string>

#include "engine/Object.h"
#include "engine/Vec.h"
#include "engine/Widgets.h"

namespace eng::build {

Object& node(Object& parent, const std::string& name, Vec3 at = {});
// A sprite stretched to `size`, or at the atlas sprite's natural size when `size` is left at zero.
Sprite& sprite(Object& parent, const std::string& name, const std::string& spriteName, Vec3 at, int depth,
               Vec2 size = {}, Color tint = Color::white());
Label& label(Object& parent, const std::string& name, const std::string& text, Vec3 at, float size, Font font,
             Color color, int depth);

}  // namespace eng::build
