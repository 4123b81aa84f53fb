/*
 * Animates a label's number: to() sets the goal and update() moves the shown value towards it.
 */
#include "game/ui/CountUp.h"

#include <algorithm>
#include <string>

#include "engine/Clock.h"
#include "engine/Object.h"
#include "engine/Widgets.h"

void CountUp::to(int value) {
    if (!set_ || value <= shown_) {
        set_ = true;
        from_ = target_ = value;
        show(value);
        return;
    }
    // Starts from the value on screen, so a new rise during a running one continues without a
    // jump.
    from_ = shown_;
    target_ = value;
    since_ = clock().time();
}

void CountUp::update() {
    if (shown_ == target_) return;
    const double t = std::clamp((clock().time() - since_) / kTime, 0.0, 1.0);
    // Fast first, then slowing: halfway from 100 to 200 in time, it shows 175.
    const double eased = 1 - (1 - t) * (1 - t);
    show(t >= 1 ? target_ : from_ + int(double(target_ - from_) * eased));
}

void CountUp::show(int value) {
    shown_ = value;
    if (auto* label = object().get<eng::Label>()) label->text = std::to_string(value);
}
