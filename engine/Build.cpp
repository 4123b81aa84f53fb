/*
 * Builds screen trees from one step, `node`, which adds a named child and places it; the sprite
 * and label builders attach their widget to that child and return the widget.
 */
#include "engine/Build.h"

namespace eng::build {

Object& node(Object& parent, const std::string& name, Vec3 at) {
    Object& o = parent.addChild(name);
    o.position = at;
    return o;
}

Sprite& sprite(Object& parent, const std::string& name, const std::string& spriteName, Vec3 at, int depth,
               Vec2 size, Color tint) {
    Object& o = node(parent, name, at);
    auto& s = o.add<Sprite>(spriteName);
    s.depth = depth;
    s.color = tint;
    // Both sides must be zero to get the natural size: {0, 50} gives a sprite of width 0.
    if (size.x == 0 && size.y == 0) {
        s.makePixelPerfect();
    } else {
        s.width = size.x;
        s.height = size.y;
    }
    return s;
}

Label& label(Object& parent, const std::string& name, const std::string& text, Vec3 at, float size, Font font,
             Color color, int depth) {
    Object& o = node(parent, name, at);
    auto& l = o.add<Label>();
    l.text = text;
    l.fontSize = size;
    l.font = font;
    l.color = color;
    l.depth = depth;
    return l;
}

}  // namespace eng::build
