/*
 * Adds a set of game icons and two badges to the studio. A table pairs each icon's name and
 * gradient with a motif, and one routine paints them all the same way, so a new icon needs just a
 * function and a row. Motifs are distance functions in canvas units, negative inside: min joins
 * shapes, max with a negated shape cuts it out, and subtracting a constant grows the outline.
 * Layers are painted from back to front, so shadows have to come first.
 */
#include "game/art/GameIconArt.h"

#include <cmath>
#include <functional>

#include "game/art/Motifs.h"
#include "game/art/Palette.h"

namespace art {
namespace {

using eng::Color;
using motif::kPi;
using Shape = std::function<float(Vec2)>;

// An app icon: a rounded tile of 138 units in a 150 canvas, with room for its shadow.
constexpr float kSide = 150;
constexpr Vec2 kC{75, 72};

// The tile leaves 4 units free above and 8 below, because the shadow is shifted downwards. Its
// middle is at y = 73, one unit below kC.
float tile(Vec2 p) {
    return sdf::roundBox(p, 6, 4, 144, 142, 34);
}

// The first corner is at 30 degrees, so corners point straight up and down and the flat sides face
// left and right.
float hexagon(Vec2 p, Vec2 c, float r) {
    Vec2 v[6];
    for (int i = 0; i < 6; ++i) v[i] = polar(c, r, kPi / 6 + float(i) * kPi / 3);
    return sdf::polygon(p, v);
}

// Two circles form the lobes and a triangle the point, all scaled by s. For s = 34 at (75, 70) the
// lobes are centred at x = 58 and 92, and the tip is at y = 104.
float heart(Vec2 p, Vec2 c, float s) {
    const float lobes = std::min(sdf::circle(p, {c.x - 0.5f * s, c.y - 0.3f * s}, 0.56f * s),
                                 sdf::circle(p, {c.x + 0.5f * s, c.y - 0.3f * s}, 0.56f * s));
    const Vec2 v[3] = {
        {c.x - 1.03f * s, c.y - 0.12f * s}, {c.x + 1.03f * s, c.y - 0.12f * s}, {c.x, c.y + s}};
    return std::min(lobes, sdf::polygon(p, v));
}

// The motifs, white on the tile, each about 80 units across around kC.
float octogrid(Vec2 p) {
    float d = 1e9f;
    for (int i = 0; i < 4; ++i) {
        if (i == 3) continue;  // three blocks and a gap: a piece about to land
        const float x = 52 + float(i % 2) * 46, y = 49 + float(i / 2) * 46;
        d = std::min(d, sdf::roundRect(p, {x, y}, 19, 19, 6));
    }
    // The absolute value turns the filled square into a line along its edge, 5 units wide. It
    // reaches 17 + 2.5 = 19.5 units from its centre, close to the 19 of the solid blocks.
    return std::min(d, std::fabs(sdf::roundRect(p, {98, 95}, 17, 17, 5)) - 2.5f);
}
float hexfall(Vec2 p) {
    // Adding 1.5 shrinks every hexagon. The lower two are 38 apart and about 18.2 to each side, so
    // their gap grows from 1.6 to about 4.6 units.
    return std::min({hexagon(p, {75, 50}, 21), hexagon(p, {56, 86}, 21), hexagon(p, {94, 86}, 21)}) + 1.5f;
}
float gemdrop(Vec2 p) {
    const Vec2 gem[5] = {{50, 52}, {62, 38}, {88, 38}, {100, 52}, {75, 108}};
    const Vec2 facet[3] = {{62, 52}, {88, 52}, {75, 92}};
    return std::max(sdf::polygon(p, gem) - 2, -(std::fabs(sdf::polygon(p, facet)) - 1.5f));
}
float starpath(Vec2 p) {
    return std::min(sdf::star(p, {75, 68}, 36, 0.46f) - 2,
                    std::min(sdf::circle(p, {44, 112}, 4.5f), sdf::circle(p, {60, 118}, 3.5f)));
}
// The second circle bites out the upper right. It reaches about 6 units past the centre of the
// first, leaving a crescent about 30 units thick at its widest.
float moonhop(Vec2 p) {
    return std::max(sdf::circle(p, kC, 36), -sdf::circle(p, {94, 58}, 30));
}
float leafline(Vec2 p) {
    // Two circles meeting at the leaf's tips, their centres off its slanted axis; a stem and a vein.
    const Vec2 off{23.3f, 23.3f};
    // The overlap of the two circles is the leaf. Their centres lie about 33 units from kC, so it
    // is 51 - 33 = 18 units to each side of its axis and about 39 from the middle to each tip.
    const float leaf = std::max(sdf::circle(p, kC + off, 51), sdf::circle(p, kC - off, 51));
    const float stem = sdf::capsule(p, {50, 97}, {40, 107}, 3.5f);
    return std::min(std::max(leaf, -sdf::capsule(p, {56, 91}, {92, 55}, 2.2f)), stem);
}
float heartlink(Vec2 p) {
    return heart(p, {75, 70}, 34);
}
float bubbles(Vec2 p) {
    const float d =
        std::min({sdf::circle(p, {62, 82}, 26), sdf::circle(p, {96, 58}, 17), sdf::circle(p, {92, 100}, 11)});
    // The small cut lies wholly inside the largest bubble and reads as a highlight.
    return std::max(d, -sdf::circle(p, {54, 74}, 7));
}
// The quarter bend runs from (50, 52) to (95, 97), exactly where the two legs begin. All three
// share the half width 11, so the joints do not show; moving one end means moving its partner.
float pipework(Vec2 p) {
    const float bend = sdf::arc(p, {50, 97}, 45, -kPi / 2, 0) - 11;
    const float legA = sdf::capsule(p, {50, 52}, {40, 52}, 11);
    const float legB = sdf::capsule(p, {95, 97}, {95, 110}, 11);
    const float caps =
        std::min(sdf::roundRect(p, {36, 52}, 6, 16, 3), sdf::roundRect(p, {95, 112}, 16, 6, 3));
    return std::min({bend, legA, legB, caps});
}
float arrowrush(Vec2 p) {
    const Vec2 head[3] = {{110, 72}, {78, 42}, {78, 102}};
    return std::min(sdf::polygon(p, head) - 3, sdf::roundBox(p, 36, 62, 84, 82, 4));
}
// Each ring is a band 12 units wide around a circle of radius 24. The centres are 32 apart, so the
// rings overlap and merge where they cross.
float ringtoss(Vec2 p) {
    return std::min(std::fabs(sdf::circle(p, {60, 72}, 24)) - 6, std::fabs(sdf::circle(p, {92, 72}, 24)) - 6);
}
float raindrop(Vec2 p) {
    const Vec2 tip[3] = {{75, 30}, {104, 80}, {46, 80}};
    return std::min(sdf::circle(p, {75, 84}, 30), sdf::polygon(p, tip) - 1);
}
float sunburst(Vec2 p) {
    float d = sdf::circle(p, kC, 20);
    // Eight rays, 45 degrees apart. With their round ends they start at 31 - 4.5 = 26.5 units,
    // leaving a gap of 6.5 around the disc.
    for (int i = 0; i < 8; ++i) {
        const float a = float(i) * kPi / 4;
        d = std::min(d, sdf::capsule(p, polar(kC, 31, a), polar(kC, 42, a), 4.5f));
    }
    return d;
}
float prism(Vec2 p) {
    const Vec2 v[3] = {{75, 34}, {112, 104}, {38, 104}};
    const Vec2 inner[3] = {{75, 58}, {96, 96}, {54, 96}};
    return std::max(sdf::polygon(p, v) - 3, -sdf::polygon(p, inner));
}
float boltbreak(Vec2 p) {
    const Vec2 v[6] = {{84, 28}, {48, 80}, {72, 80}, {64, 116}, {102, 62}, {78, 62}};
    return sdf::polygon(p, v) - 1.5f;
}
// A checkerboard: of the nine cells, the four corners and the centre are filled. Cells are 30
// apart and 24 wide, so neighbouring positions are 6 units apart.
float tiles(Vec2 p) {
    float d = 1e9f;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if ((r + c) % 2 == 0)
                d = std::min(d,
                             sdf::roundRect(p, {45 + 30.0f * float(c), 42 + 30.0f * float(r)}, 12, 12, 3.5f));
    return d;
}
float tiles2(Vec2 p) {
    float d = 1e9f;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            d = std::min(d, sdf::roundRect(p, {52 + 30.0f * float(c), 49 + 30.0f * float(r)}, 12, 12, 3.5f));
    // A "2" on the free corner: the sequel's mark.
    const float two = std::min({sdf::arc(p, {104, 92}, 9, -kPi, 0.35f) - 3.2f,
                                sdf::capsule(p, polar({104, 92}, 9, 0.35f), {95, 110}, 3.2f),
                                sdf::capsule(p, {95, 110}, {113, 110}, 3.2f)});
    // The digit is an arc over the top, a diagonal from the arc's end down to (95, 110), and a
    // base line from there. The diagonal repeats the arc's end angle of 0.35, so both must change
    // together.
    return std::min(d, two);
}
float snakeway(Vec2 p) {
    // An S of two half-turns, the head at its upper end with one eye.
    const float body =
        std::min(sdf::arc(p, {75, 54}, 18, kPi / 2, 2 * kPi), sdf::arc(p, {75, 90}, 18, -kPi / 2, kPi)) - 7;
    // The half-turns meet at (75, 72), and the lower one ends at (57, 90), where the tail starts
    // with the same half width of 7.
    const float tail = sdf::capsule(p, {57, 90}, {57, 96}, 7);
    // The eye is cut after everything is joined; cut from the head alone, it could be filled in
    // again by the body beneath.
    return std::max(std::min({body, tail, sdf::circle(p, {94, 50}, 11)}), -sdf::circle(p, {97, 47}, 2.8f));
}

float orbit(Vec2 p) {
    const float planet = sdf::circle(p, kC, 22);
    // The ring: a tilted, squashed circle outline. Its near half crosses the planet with a gap cut
    // around it; its far half is hidden behind the planet.
    const Vec2 q = rotate(p, kC, 0.45f);
    // Stretching y by 3.2 lets a circle test describe an ellipse, 42 units to each side and about
    // 13 up and down.
    const Vec2 s{q.x, kC.y + (q.y - kC.y) * 3.2f};
    // Dividing by the stretch keeps the value from exceeding the true distance. The band therefore
    // comes out 6 units to each side at the ring's ends but only about 1.9 where it passes the
    // planet.
    const float ring = (std::fabs(length(s - kC) - 42) - 6) / 3.2f;
    // On the near half the planet gives way, staying 4 units clear of the ring; on the far half
    // below, the ring gives way to the planet.
    if (q.y >= kC.y) return std::min(ring, std::max(planet, -(ring - 4)));
    return std::min(planet, std::max(ring, -(planet - 4)));
}

// Colours are 0xRRGGBB. The motif is a plain function pointer, not a Shape, which lets the whole
// table be constexpr.
struct Icon {
    const char* name;
    uint32_t top, bottom;
    float (*motif)(Vec2);
};

constexpr Icon kIcons[] = {
    {"octogrid", 0x5b6cf0, 0x2a2f8f, octogrid},   {"hexfall", 0xffb74d, 0xf4511e, hexfall},
    {"gemdrop", 0x4dd0e1, 0x00838f, gemdrop},     {"starpath", 0x7e57c2, 0x311b92, starpath},
    {"moonhop", 0x3f51b5, 0x1a1f5c, moonhop},     {"leafline", 0x9ccc65, 0x2e7d32, leafline},
    {"heartlink", 0xf06292, 0xad1457, heartlink}, {"bubbles", 0x4fc3f7, 0x1565c0, bubbles},
    {"pipework", 0x90a4ae, 0x37474f, pipework},   {"arrowrush", 0xff8a65, 0xc62828, arrowrush},
    {"ringtoss", 0xffd54f, 0xef6c00, ringtoss},   {"raindrop", 0x64b5f6, 0x283593, raindrop},
    {"sunburst", 0xffca28, 0xff6f00, sunburst},   {"prism", 0xba68c8, 0x4a148c, prism},
    {"boltbreak", 0x26a69a, 0x004d40, boltbreak}, {"tiles", 0xef5350, 0x8e1b1b, tiles},
    {"tiles2", 0xec407a, 0x6a1b9a, tiles2},       {"snakeway", 0x66bb6a, 0x1b5e20, snakeway},
    {"orbit", 0x5c6bc0, 0x0d1445, orbit},
};

// The callback holds a reference to `icon`, so the entry must outlive it; the entries of kIcons
// last as long as the program.
void drawGameIcon(Studio& studio, const Icon& icon) {
    studio.add(icon.name, kSide, kSide, [&icon](Canvas& cv, const Fonts&) {
        cv.fillSoft(Paint::solid(withAlpha(palette::ink, 0.5f)), 5, [](Vec2 p) {
            return tile(p - Vec2{0, 4});
        });
        cv.fill(Paint::vertical(4, Color::rgb(icon.top), 142, Color::rgb(icon.bottom)), tile);
        // Gloss across the top third, as on the blocks.
        cv.fill(Paint::vertical(6, Color{1, 1, 1, 0.22f}, 58, Color{1, 1, 1, 0.0f}),
                [](Vec2 p) { return std::max(tile(p), p.y - 58); });
        const auto motif = icon.motif;
        cv.fillSoft(Paint::solid(withAlpha(palette::ink, 0.3f)), 3, [=](Vec2 p) {
            return motif(p - Vec2{0, 2.5f});
        });
        cv.fill(Paint::solid(palette::icon), motif);
    });
}

void drawBadges(Studio& studio) {
    // "HOT": a small flame-red tag for the corner of an icon.
    studio.add("badge_hot", 76, 40, [](Canvas& hot, const Fonts& fonts) {
        // The dark body reaches y = 38 and the bright face over it only 35, so a lip 3 units high
        // shows along the bottom.
        auto hotBody = [](Vec2 p) { return sdf::roundBox(p, 2, 2, 74, 38, 18); };
        hot.fill(Paint::solid(Color::rgb(0x8e1b1b)), hotBody);
        hot.fill(Paint::vertical(2, Color::rgb(0xff7043), 34, Color::rgb(0xe53935)),
                 [](Vec2 p) { return sdf::roundBox(p, 2, 2, 74, 35, 17); });
        hot.fill(Paint::solid(Color{1, 1, 1, 1}), fonts.bold.render(hot, "HOT", 20, {38, 19.5f}));
    });

    // Installed: a green disc with a check mark.
    studio.add("badge_installed", 56, 56, [](Canvas& got, const Fonts&) {
        const Vec2 c{28, 28};
        // Three units larger than the green disc, so it remains visible as a dark rim.
        got.fill(Paint::solid(withAlpha(palette::ink, 0.6f)), [&](Vec2 p) { return sdf::circle(p, c, 27); });
        got.fill(Paint::vertical(4, Color::rgb(0x81c784), 52, Color::rgb(0x2e7d32)),
                 [&](Vec2 p) { return sdf::circle(p, c, 24); });
        // Both strokes share the point (24, 37), where their round ends form the corner of the
        // check mark.
        got.fill(Paint::solid(Color{1, 1, 1, 1}), [](Vec2 p) {
            return std::min(sdf::capsule(p, {16, 29}, {24, 37}, 3.6f),
                            sdf::capsule(p, {24, 37}, {40, 20}, 3.6f));
        });
    });
}

}  // namespace

void drawGameIconArt(Studio& studio) {
    for (const Icon& icon : kIcons) drawGameIcon(studio, icon);
    drawBadges(studio);
}

}  // namespace art
