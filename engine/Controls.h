#pragma once
#include <string>

#include "engine/Platform.h"
#include "engine/Vec.h"

namespace eng {

class Object;

// What the player does in this frame and where it lands: the keys and the pointer, the screen in
// pixels and its mapping to the canvas, and the colliders under a point.
class Controls {
public:
    // The controls of this process's runtime, for the few services that must find them without an object.
    static Controls* current();

    // This frame's input. While a Modal is up, components outside it read a frame without input.
    const InputState& input() const { return input_; }
    virtual int screenWidth() const = 0;   // pixels
    virtual int screenHeight() const = 0;  // pixels
    // Canvas units -> screen pixels with the origin at the bottom-left, and back.
    virtual float pixelsPerUnit() const = 0;
    virtual Vec2 canvasToScreen(Vec2 canvas) const = 0;
    virtual Vec2 screenToCanvas(Vec2 screen) const = 0;
    // The collider the pointer would hit at a canvas point, topmost first.
    virtual Object* hitTest(Vec2 canvas) const = 0;
    // The active object named `name` whose collider is topmost (for scripted taps).
    virtual Object* topmostNamed(const std::string& name) const = 0;
    virtual Vec2 colliderCenter(const Object& object) const = 0;

protected:
    Controls() = default;
    ~Controls() = default;
    InputState input_;
};

}  // namespace eng
