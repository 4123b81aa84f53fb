#pragma once
#include "engine/Call.h"
#include "engine/Component.h"
#include "engine/Vec.h"

namespace eng {

// A box that receives the pointer. Switch it with `enabled`.
class BoxCollider : public Component {
public:
    Vec2 size{100, 100};
    Vec2 center{0, 0};
};

// Press and click bindings on an object with a BoxCollider, with the usual press-scale effect.
class Button : public Component {
public:
    Call onPress;  // pointer went down on it
    Call onClick;  // pointer went down and came up on it
    bool pressScale = true;
    float pressedScale = 0.92f;

    void pressed();
    void released(bool inside);

private:
    bool down_ = false;
    Vec3 restScale_{1, 1, 1};
};

// A full-screen overlay that takes all input while it is active: only the components and colliders
// under it see the keys and the pointer; everything else sees a frame without input. The one with
// the highest `depth` wins when several are up. The back key calls `onBack`.
class Modal : public Component {
public:
    int depth = 0;
    Call onBack;

    void update() override;
};

// A trigger area: an enter event fires once each time a body comes into it. Final, as Body is: the
// contacts find both by their exact type.
class TriggerArea final : public Component {
public:
    Vec2 size{100, 100};
    Vec2 center{0, 0};
};

// A moving body (a point when its size is 0).
class Body final : public Component {
public:
    Vec2 size{0, 0};
};

}  // namespace eng
