#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Media.h"
#include "engine/Platform.h"
#include "engine/Vec.h"

namespace eng {

// Something drawn: a size, a pivot, a depth, a tint and an alpha. An object carries at most one.
// Alpha multiplies down the tree: a widget's alpha fades every widget below it as well.
class Widget : public Component {
public:
    float width = 100, height = 100;  // canvas units, before the object's scale
    Vec2 pivot{0.5f, 0.5f};           // 0..1 of the box placed at the object's position; (0,0) = lower-left
    int depth = 0;                    // drawing order: lower first, then tree order
    Color color = Color::white();     // tint
    float alpha = 1;
    // Everything below this widget's object is drawn inside its box: when the box is off screen the
    // whole subtree is skipped, so a long list costs only what it shows.
    bool boundsChildren = false;
};

class Sprite : public Widget {
public:
    Sprite() = default;
    explicit Sprite(std::string sprite) : spriteName(std::move(sprite)) {}
    std::string spriteName;
    // The part of the picture shown, as fractions of it (left, bottom, right, top; the whole by
    // default): the box shows that part as the whole picture would show it at the box's size divided
    // by the part's, so a part of a screen-sized picture is copied 1:1 from the picture drawn for it.
    float crop[4] = {0, 0, 1, 1};
    bool cropped() const { return crop[0] > 0 || crop[1] > 0 || crop[2] < 1 || crop[3] < 1; }
    // Sets width and height to the atlas sprite's natural size.
    void makePixelPerfect();
};

class Label : public Widget {
public:
    std::string text;
    Font font = Font::Bold;
    float fontSize = 40;  // canvas units
    float outline = 0;    // outline thickness, canvas units; 0 = none
    Color outlineColor{0, 0, 0, 1};
};

}  // namespace eng
