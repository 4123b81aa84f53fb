#pragma once
#include <vector>

#include "engine/Handle.h"
#include "engine/Vec.h"

namespace eng {

enum class Ease { Linear, In, Out, InOut, BackOut };
float applyEase(Ease ease, float t);

// Position tweens, advanced with game time. A tween on a destroyed object simply ends.
class Tweens {
public:
    void position(Object& object, Vec3 from, Vec3 to, double duration, Ease ease, double now);
    void remove(const Object& object);
    bool has(const Object& object) const;
    void advance(double now);
    void clear() { items_.clear(); }

private:
    struct Item {
        ObjectHandle object;
        Vec3 from, to;
        double start, duration;
        Ease ease;
    };
    std::vector<Item> items_;
};

}  // namespace eng
