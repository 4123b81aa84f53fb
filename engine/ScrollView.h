#pragma once
#include "engine/Component.h"
#include "engine/Vec.h"

namespace eng {

// Moves its object smoothly to a target local position once enabled (a spring), then disables itself.
class SpringMover : public Component {
public:
    Vec3 target;
    float strength = 10;
    void update() override;
};

// A vertical drag area: dragging anywhere on its collider moves `content` along y, with momentum,
// kept between `minY` and `maxY`.
class ScrollView : public Component {
public:
    Ref<Object> content;
    float minY = 0, maxY = 0;
    float momentumDecay = 0.92f;
    void update() override;

    void beginDrag(float pointerY);
    void drag(float pointerY);
    void endDrag();
    bool dragging() const { return dragging_; }

private:
    static constexpr float kStillStops = 0.05f;  // seconds without a move that stop a drag dead
    bool dragging_ = false;
    float lastY_ = 0;
    float velocity_ = 0;
    float still_ = 0;
};

}  // namespace eng
