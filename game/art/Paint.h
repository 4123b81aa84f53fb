#pragma once
// What a shape is filled with: a flat colour or a two-stop gradient, in canvas units.
#include <algorithm>

#include "engine/Media.h"
#include "game/art/Sdf.h"

namespace art {

struct Paint {
    enum class Kind { solid, linear, radial };
    Kind kind = Kind::solid;
    eng::Color from, to;  // straight alpha
    Vec2 a, b;            // linear: starts at a, runs along b; radial: centre a, radius b.x
    float scale = 0;      // linear: 1 / |b|^2; radial: 1 / radius

    static Paint solid(eng::Color c) { return {Kind::solid, c, c, {}, {}}; }
    // From `from` at point a to `to` at point b.
    static Paint linear(Vec2 a, eng::Color from, Vec2 b, eng::Color to) {
        return {Kind::linear, from, to, a, b - a, 1 / std::max(dot(b - a, b - a), 1e-12f)};
    }
    static Paint vertical(float y0, eng::Color top, float y1, eng::Color bottom) {
        return linear({0, y0}, top, {0, y1}, bottom);
    }
    static Paint radial(Vec2 centre, float radius, eng::Color inner, eng::Color outer) {
        return {Kind::radial, inner, outer, centre, {radius, 0}, 1 / std::max(radius, 1e-6f)};
    }

    eng::Color at(Vec2 p) const {
        float t = 0;
        switch (kind) {
            case Kind::solid:
                return from;
            case Kind::linear:
                t = dot(p - a, b) * scale;
                break;
            case Kind::radial:
                t = length(p - a) * scale;
                break;
        }
        t = std::clamp(t, 0.0f, 1.0f);
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                from.a + (to.a - from.a) * t};
    }
};

// Colour helpers for shading: mix towards black or white, change alpha.
inline eng::Color shade(eng::Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
inline eng::Color tint(eng::Color c, float k) {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}
inline eng::Color withAlpha(eng::Color c, float a) {
    return {c.r, c.g, c.b, a};
}

}  // namespace art
