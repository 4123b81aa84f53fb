#pragma once
// Signed distance functions in canvas units (y grows downward): negative inside, positive outside.
// Shapes are combined with min (union), max (intersection) and max(a, -b) (cut b out of a).
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace art {

struct Vec2 {
    float x = 0, y = 0;
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
};

inline float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float length(Vec2 a) {
    return std::sqrt(dot(a, a));
}
// The point at `angle` (radians, 0 = right, growing clockwise on screen) on a circle.
inline Vec2 polar(Vec2 centre, float radius, float angle) {
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}
inline Vec2 rotate(Vec2 p, Vec2 centre, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    const Vec2 d = p - centre;
    return {centre.x + d.x * c - d.y * s, centre.y + d.x * s + d.y * c};
}

namespace sdf {

inline float circle(Vec2 p, Vec2 c, float r) {
    return length(p - c) - r;
}

// Rectangle of half size (hw, hh) centred on c, corners rounded by r.
inline float roundRect(Vec2 p, Vec2 c, float hw, float hh, float r) {
    const float qx = std::fabs(p.x - c.x) - hw + r, qy = std::fabs(p.y - c.y) - hh + r;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Same, given by its edges.
inline float roundBox(Vec2 p, float x0, float y0, float x1, float y1, float r) {
    return roundRect(p, {(x0 + x1) / 2, (y0 + y1) / 2}, (x1 - x0) / 2, (y1 - y0) / 2, r);
}

// Distance to the segment ab; subtract a radius for a capsule.
inline float segment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(dot(pa, ba) / std::max(dot(ba, ba), 1e-12f), 0.0f, 1.0f);
    return length(pa - ba * h);
}

inline float capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
    return segment(p, a, b) - r;
}

// Distance to the circular arc from angle a0 to a1 (a1 > a0, radians, clockwise on screen).
inline float arc(Vec2 p, Vec2 c, float r, float a0, float a1) {
    const Vec2 d = p - c;
    float ang = std::atan2(d.y, d.x);
    const float tau = 2 * std::numbers::pi_v<float>;
    while (ang < a0) ang += tau;
    while (ang >= a0 + tau) ang -= tau;
    if (ang <= a1) return std::fabs(length(d) - r);
    return std::min(length(p - polar(c, r, a0)), length(p - polar(c, r, a1)));
}

// Exact distance to a simple polygon.
template <std::size_t N>
float polygon(Vec2 p, const Vec2 (&v)[N]) {
    float d = dot(p - v[0], p - v[0]);
    float s = 1;
    for (std::size_t i = 0, j = N - 1; i < N; j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const Vec2 b = w - e * std::clamp(dot(w, e) / dot(e, e), 0.0f, 1.0f);
        d = std::min(d, dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Five-pointed star, point up; `inner` is the radius of the notches as a fraction of `r`.
inline float star(Vec2 p, Vec2 c, float r, float inner) {
    // The points' directions are worked out once: a star is measured at every pixel of its sprite.
    static const auto directions = [] {
        std::array<Vec2, 10> d;
        for (int i = 0; i < 10; ++i) {
            const float a = -std::numbers::pi_v<float> / 2 + i * std::numbers::pi_v<float> / 5;
            d[i] = {std::cos(a), std::sin(a)};
        }
        return d;
    }();
    Vec2 v[10];
    for (int i = 0; i < 10; ++i) {
        const float radius = (i % 2) ? r * inner : r;
        v[i] = {c.x + radius * directions[i].x, c.y + radius * directions[i].y};
    }
    return polygon(p, v);
}

}  // namespace sdf
}  // namespace art
