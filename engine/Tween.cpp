/*
 * Moves objects along eased paths: position() starts an item, and advance() places its object from
 * the time elapsed, not from the previous step, so uneven frames add no drift.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"

namespace eng {

float applyEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::In:
            return t * t;
        case Ease::Out:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOut:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::BackOut: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            // Overshoots, then settles: t = 0.5 gives about 1.09, t = 1 exactly 1.
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        }
    }
    return t;
}

void Tweens::position(Object& object, Vec3 from, Vec3 to, double duration, Ease ease, double now) {
    // Two items on one object would fight over its position, so the new one replaces the old.
    remove(object);
    object.position = from;
    items_.push_back({object.handle(), from, to, now, duration, ease});
}

void Tweens::remove(const Object& object) {
    std::erase_if(items_, [&](const Item& i) { return i.object == object.handle(); });
}

bool Tweens::has(const Object& object) const {
    return std::any_of(items_.begin(), items_.end(),
                       [&](const Item& i) { return i.object == object.handle(); });
}

void Tweens::advance(double now) {
    std::erase_if(items_, [&](const Item& i) {
        Object* o = i.object.get();
        if (!o) return true;
        // A duration of zero or less finishes at the next advance() and avoids the division.
        double u = i.duration > 0 ? (now - i.start) / i.duration : 1.0;
        if (u >= 1 - 1e-6) {
            // Sets the exact target, free of rounding.
            o->position = i.to;
            return true;
        }
        o->position = lerp(i.from, i.to, applyEase(i.ease, float(u)));
        return false;
    });
}

}  // namespace eng
