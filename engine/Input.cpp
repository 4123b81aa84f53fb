/*
 * Shrinks a button while it is held, and turns the back key into a modal's `onBack` call.
 */
#include "engine/Input.h"

#include "engine/Controls.h"
#include "engine/Object.h"

namespace eng {

void Button::pressed() {
    // A second press would save the shrunken scale as the one to restore.
    if (down_) return;
    down_ = true;
    if (pressScale) {
        restScale_ = object().scale;
        object().scale = {restScale_.x * pressedScale, restScale_.y * pressedScale, restScale_.z};
    }
}

void Button::released(bool /*inside*/) {
    if (!down_) return;
    down_ = false;
    if (pressScale) object().scale = restScale_;
}

void Modal::update() {
    if (!controls().input().keyBack || !onBack) return;
    if (Object* target = onBack.target.get()) target->call(onBack.method, onBack.args);
}

}  // namespace eng
