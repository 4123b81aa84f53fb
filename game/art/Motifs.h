#pragma once
// Shapes that several sprites share, as distance functions: the padlock (chains, locked stages, the
// lock icon) and the speaker (sound buttons).
#include <numbers>

#include "game/art/Sdf.h"

namespace art::motif {

inline constexpr float kPi = std::numbers::pi_v<float>;

// Padlock of overall height `s` centred on c. The body sits in the lower part; its centre is returned by
// padlockFace so a digit or keyhole can go there.
inline Vec2 padlockFace(Vec2 c, float s) {
    return {c.x, c.y + 0.19f * s};
}
inline float padlockBody(Vec2 p, Vec2 c, float s) {
    return sdf::roundRect(p, padlockFace(c, s), 0.42f * s, 0.29f * s, 0.11f * s);
}
// The shackle, raised by `lift` (a fraction of s) when the lock springs open.
inline float padlockShackle(Vec2 p, Vec2 c, float s, float lift = 0) {
    const Vec2 top{c.x, c.y - (0.14f + lift) * s};
    const float r = 0.25f * s, legEnd = c.y + 0.02f * s;
    const float legs = std::min(sdf::segment(p, {top.x - r, top.y}, {top.x - r, legEnd}),
                                sdf::segment(p, {top.x + r, top.y}, {top.x + r, legEnd}));
    return std::min(sdf::arc(p, top, r, kPi, 2 * kPi), legs) - 0.085f * s;
}
inline float keyhole(Vec2 p, Vec2 c, float s) {
    const Vec2 f = padlockFace(c, s);
    return std::min(sdf::circle(p, {f.x, f.y - 0.05f * s}, 0.075f * s),
                    sdf::capsule(p, {f.x, f.y - 0.03f * s}, {f.x, f.y + 0.12f * s}, 0.035f * s));
}

// Speaker (box and cone) of height `s`, its middle at c, facing right.
inline float speaker(Vec2 p, Vec2 c, float s) {
    const Vec2 cone[4] = {{c.x - 0.18f * s, c.y - 0.16f * s},
                          {c.x + 0.12f * s, c.y - 0.42f * s},
                          {c.x + 0.12f * s, c.y + 0.42f * s},
                          {c.x - 0.18f * s, c.y + 0.16f * s}};
    const float box = sdf::roundRect(p, {c.x - 0.3f * s, c.y}, 0.14f * s, 0.16f * s, 0.04f * s);
    return std::min(box, sdf::polygon(p, cone) - 0.04f * s);
}

}  // namespace art::motif
