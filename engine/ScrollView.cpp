#include "engine/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Clock.h"
#include "engine/Object.h"

namespace eng {

void SpringMover::update() {
    Object& o = object();
    float dt = float(clock().deltaTime());
    float k = 1 - std::exp(-strength * dt);
    o.position = o.position + (target - o.position) * k;
    Vec3 d = target - o.position;
    if (std::abs(d.x) < 0.5f && std::abs(d.y) < 0.5f && std::abs(d.z) < 0.5f) {
        o.position = target;
        enabled = false;
    }
}

void ScrollView::beginDrag(float pointerY) {
    lastY_ = pointerY;
    velocity_ = 0;
    still_ = 0;
}

void ScrollView::drag(float pointerY) {
    Object* c = content.get();
    if (!c) return;
    if (!dragging_) {
        dragging_ = true;
        if (auto* s = c->get<SpringMover>()) s->enabled = false;
    }
    float dy = pointerY - lastY_;
    lastY_ = pointerY;
    c->position.y += dy;
    float dt = float(std::max(1e-3, clock().deltaTime()));
    // A frame without a move between the last one and the release is no stop: pointer events come
    // when they come. A finger held still for longer is.
    if (dy != 0) {
        velocity_ = dy / dt;
        still_ = 0;
    } else if ((still_ += dt) > kStillStops) {
        velocity_ = 0;
    }
}

void ScrollView::endDrag() {
    dragging_ = false;
}

void ScrollView::update() {
    Object* c = content.get();
    if (!c || dragging_) return;
    float dt = float(clock().deltaTime());
    if (std::abs(velocity_) > 1) {
        c->position.y += velocity_ * dt;
        velocity_ *= std::pow(momentumDecay, dt * 60);
    } else {
        velocity_ = 0;
    }
    // Past an end, ease back inside.
    float clamped = std::clamp(c->position.y, minY, maxY);
    if (clamped != c->position.y) {
        velocity_ = 0;
        c->position.y += (clamped - c->position.y) * (1 - std::exp(-12 * dt));
        if (std::abs(clamped - c->position.y) < 0.5f) c->position.y = clamped;
    }
}

}  // namespace eng
