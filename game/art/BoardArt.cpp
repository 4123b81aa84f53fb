#include "game/art/BoardArt.h"

#include <string>

#include "game/art/Motifs.h"
#include "game/art/Palette.h"

namespace art {
namespace {

using eng::Color;

// The white mark that tells colours apart without hue: 1 dot, 2 ring, 3 diamond, 4 triangle,
// 5 square, 6 plus, 7 bar.
float markDistance(int colour, Vec2 p, Vec2 c) {
    // Colours outside 1 to 6 all take the bar, so an eighth colour would look like colour 7 until
    // it has a case here.
    switch (colour) {
        case 1:
            return sdf::circle(p, c, 8);
        case 2:
            // The distance to a circle of radius 8, folded by fabs and widened by 3, leaves a ring
            // from radius 5 to 11.
            return std::fabs(sdf::circle(p, c, 8)) - 3;
        case 3: {
            // The sample point is turned instead of the shape; a square looks the same after a
            // quarter turn, so the direction of the 45 degrees does not matter.
            const Vec2 q = rotate(p, c, motif::kPi / 4);
            return sdf::roundRect(q, c, 7.5f, 7.5f, 1.5f);
        }
        case 4: {
            // y grows downwards, so the first corner is the tip. Subtracting 1.2 below pushes the
            // outline out by that much and rounds the corners.
            const Vec2 v[3] = {{c.x, c.y - 8.5f}, {c.x + 9.5f, c.y + 8}, {c.x - 9.5f, c.y + 8}};
            return sdf::polygon(p, v) - 1.2f;
        }
        case 5:
            return sdf::roundRect(p, c, 8, 8, 2);
        case 6:
            return std::min(sdf::roundRect(p, c, 11, 3.6f, 1.6f), sdf::roundRect(p, c, 3.6f, 11, 1.6f));
        default:
            return sdf::roundRect(p, c, 12.5f, 3.6f, 3.6f);
    }
}

// The face stops at y 72 and the body at 79, so the 7 units of darker body left showing read as
// the block's thickness. The body must be painted first.
void drawBlock(Studio& studio, int colour) {
    studio.add("block_" + std::to_string(colour), 80, 80, [colour](Canvas& cv, const Fonts&) {
        const Color base = Color::rgb(palette::kBlock[colour]);
        auto body = [](Vec2 p) { return sdf::roundBox(p, 1, 1, 79, 79, 14); };
        auto face = [](Vec2 p) { return sdf::roundBox(p, 1, 1, 79, 72, 14); };
        cv.fill(Paint::vertical(60, shade(base, 0.74f), 79, shade(base, 0.62f)), body);
        cv.fill(Paint::vertical(1, tint(base, 0.16f), 72, shade(base, 0.97f)), face);
        // Gloss: a soft light band under the top edge, kept inside the face.
        cv.fill(
            Paint::vertical(5, Color{1, 1, 1, 0.42f}, 25, Color{1, 1, 1, 0.1f}),
            [&](Vec2 p) { return std::max(face(p), sdf::roundBox(p, 7, 5, 73, 25, 9)); }, Box{0, 0, 80, 30});
        // Set low on the face: the ring, 11 units in radius, starts at y 33, clear of the gloss
        // that ends at 25.
        const Vec2 mc{40, 44};
        // A dark copy 1.8 units lower goes under the white mark and shows as a shadow along its
        // lower edge. The box cuts off whatever lies beyond 16 units, so a larger mark needs a
        // larger box here and below.
        cv.fill(
            Paint::solid(withAlpha(shade(base, 0.45f), 0.32f)),
            [&](Vec2 p) {
                return markDistance(colour, p, {mc.x, mc.y + 1.8f});
            },
            Box::around(mc, 16, 16));
        cv.fill(
            Paint::solid(Color{1, 1, 1, 0.72f}), [&](Vec2 p) { return markDistance(colour, p, mc); },
            Box::around(mc, 16, 16));
    });
}

void drawCells(Studio& studio) {
    studio.add("cell_bg", 80, 80, [](Canvas& bg, const Fonts&) {
        auto cell = [](Vec2 p) { return sdf::roundBox(p, 1, 1, 79, 79, 12); };
        bg.fill(Paint::solid(palette::cell), cell);
        // Inner shadow along the top: inside the cell but outside a copy of it moved down.
        bg.paint(Paint::solid(withAlpha(palette::ink, 0.6f)), [&](Vec2 p) {
            // Multiplying coverages intersects the shapes. Down the middle the shadow is full to y
            // 4, half at y 8, where the moved copy begins, and gone by y 12.
            return bg.edge(cell(p)) * (1 - bg.soft(sdf::roundBox(p, 1, 8, 79, 87, 12), 4));
        });
        // A faint lit lip along the bottom makes the cell read as sunk into the frame.
        bg.paint(Paint::solid(Color{1, 1, 1, 0.05f}), [&](Vec2 p) {
            // The copy ends at 77.5 and the cell at 79, which leaves a strip 1.5 units high.
            return bg.edge(cell(p)) * (1 - bg.edge(sdf::roundBox(p, 1, -1, 79, 77.5f, 12)));
        });
    });
    studio.add("cell_back", 80, 80, [](Canvas& back, const Fonts&) {
        back.fill(Paint::solid(Color{1, 1, 1, 0.06f}),
                  [](Vec2 p) { return sdf::roundBox(p, 6, 6, 74, 74, 10); });
    });
}

void drawFrame(Studio& studio) {
    // Drawn at any size: the corners keep their radius.
    studio.add("board_frame", 120, 120,
               [](Canvas& cv, const Fonts&) {
                   // The outline follows the canvas's own size, not the 120 given above, so a
                   // frame drawn at another size still reaches its edges.
                   const float w = cv.width(), h = cv.height();
                   cv.fill(Paint::solid(palette::frame),
                           [&](Vec2 p) { return sdf::roundBox(p, 1, 1, w - 1, h - 1, 26); });
                   cv.fill(Paint::solid(withAlpha(palette::frameLine, 0.9f)), [&](Vec2 p) {
                       return std::fabs(sdf::roundBox(p, 2.2f, 2.2f, w - 2.2f, h - 2.2f, 24.8f)) - 1.1f;
                   });
               },
               {28, 28, 28, 28});
}

void drawLineMark(Studio& studio) {
    studio.add("line_mark", 84, 84, [](Canvas& cv, const Fonts&) {
        auto outline = [](Vec2 p) { return sdf::roundBox(p, 4, 4, 80, 80, 14); };
        // The halo goes first, under the crisp line: 1.5 units of band plus 4.5 of softness reach
        // 6 units to either side of the outline.
        cv.fillSoft(Paint::solid(Color{1, 0.96f, 0.75f, 0.55f}), 4.5f,
                    [&](Vec2 p) { return std::fabs(outline(p)) - 1.5f; });
        cv.paint(Paint::solid(Color{1, 1, 1, 0.32f}), [&](Vec2 p) {
            const float d = outline(p);
            // The inner glow falls off with depth: k is 1 at the outline, 0.5 at 7 units in (0.25
            // once squared) and 0 from 14 units in, so the middle stays clear.
            const float k = std::clamp(1 + d / 14, 0.0f, 1.0f);
            return cv.edge(d) * k * k;
        });
        cv.fill(Paint::solid(Color{1, 0.99f, 0.92f, 1}),
                [&](Vec2 p) { return std::fabs(outline(p)) - 1.8f; });
    });
}

// One steel link of the chain, centred on c along `angle`: face-on links are hollow ovals, the ones
// between them are seen edge-on as bars.
void drawLink(Canvas& cv, Vec2 c, float angle, bool faceOn, float alpha, float scale = 1) {
    const Vec2 u{std::cos(angle), std::sin(angle)};
    Vec2 n{-u.y, u.x};
    // n must point down the canvas, because the gradient below runs from light at c - n to dark at
    // c + n. A link spun far round would otherwise be lit from below: at -2.3 radians cos is about
    // -0.67, so n is flipped.
    if (n.y < 0) n = n * -1;  // light from above
    auto dist = [&](Vec2 p) {
        // At scale 1 the hollow link is 7.5 units from axis to outer edge, with a hole 2.9 units
        // to each side of the axis, and reaches 12.1 units from c along it.
        if (faceOn)
            return std::fabs(sdf::segment(p, c - u * (4.6f * scale), c + u * (4.6f * scale)) - 5.2f * scale) -
                   2.3f * scale;
        return sdf::capsule(p, c - u * (8.2f * scale), c + u * (8.2f * scale), 3.0f * scale);
    };
    // The farthest reach at scale 1 is 12.1 plus the 1.1 rim, so 16 leaves room for the
    // antialiased edge.
    const Box box = Box::around(c, 16 * scale, 16 * scale);
    cv.fill(
        Paint::solid(withAlpha(palette::steelInk, 0.9f * alpha)), [&](Vec2 p) { return dist(p) - 1.1f; },
        box);
    cv.fill(Paint::linear(c - n * (7 * scale), withAlpha(palette::steelLight, alpha), c + n * (7 * scale),
                          withAlpha(palette::steelDark, alpha)),
            dist, box);
}

// Shorter than a link's reach of about 12 units to each side, so neighbours overlap and look
// threaded.
constexpr float kLinkStep = 14;
constexpr float kChainAngle = -motif::kPi / 4;  // bottom left to top right

// Two chains crossed over the block, meeting under the padlock.
void drawChainLinks(Canvas& cv, Vec2 centre) {
    // Five links per chain, from -28 to 28 units along it. Even k are face-on (pass 1) and odd k
    // edge-on (pass 0); k % 2 is -1 for k = -1, which still counts as odd. The second chain lies
    // wholly over the first.
    for (float angle : {motif::kPi / 4, kChainAngle}) {
        const Vec2 u{std::cos(angle), std::sin(angle)};
        // Edge-on links first, so the face-on ones appear to pass over them.
        for (int pass = 0; pass < 2; ++pass)
            for (int k = -2; k <= 2; ++k)
                if ((k % 2 == 0) == (pass == 1))
                    drawLink(cv, centre + u * (k * kLinkStep), angle, pass == 1, 1);
    }
}

// Steel padlock of height s; `turn` tilts it (radians), `lift` springs the shackle open.
void drawPadlock(Canvas& cv, Vec2 c, float s, float alpha, float turn = 0, float lift = 0) {
    // Sample points are turned back by `turn`, so the shapes can be described upright; the
    // gradients use canvas positions and do not tilt.
    auto local = [&](Vec2 p) { return rotate(p, c, -turn); };
    auto shackle = [&](Vec2 p) { return motif::padlockShackle(local(p), c, s, lift); };
    auto body = [&](Vec2 p) { return motif::padlockBody(local(p), c, s); };
    const Box box = Box::around(c, 0.8f * s, 0.8f * s);
    // One shadow for the union of shackle and body; two separate ones would darken twice where
    // they overlap.
    cv.fillSoft(
        Paint::solid(withAlpha(palette::ink, 0.45f * alpha)), 2.5f,
        [&](Vec2 p) { return std::min(shackle(p), body(p)) - 0.5f; },
        Box::around({c.x, c.y + 2}, 0.8f * s, 0.8f * s));
    // Each part is a rim 1.3 units wider with the steel over it. The shackle comes before the
    // body, so the body covers its legs.
    cv.fill(
        Paint::solid(withAlpha(palette::steelInk, alpha)), [&](Vec2 p) { return shackle(p) - 1.3f; }, box);
    cv.fill(Paint::linear({c.x - 0.3f * s, c.y}, withAlpha(palette::steelLight, alpha), {c.x + 0.3f * s, c.y},
                          withAlpha(palette::steelDark, alpha)),
            shackle, box);
    cv.fill(
        Paint::solid(withAlpha(palette::steelInk, alpha)), [&](Vec2 p) { return body(p) - 1.3f; }, box);
    // The same point on which drawChains centres its digit, so the shading and the number stay
    // together.
    const Vec2 f = motif::padlockFace(c, s);
    cv.fill(Paint::vertical(f.y - 0.3f * s, withAlpha(palette::steelLight, alpha), f.y + 0.3f * s,
                            withAlpha(palette::steel, alpha)),
            body, box);
}

void drawChainBreakFrame(Canvas& cv, int frame) {
    const Vec2 centre{50, 50};
    // Fixed scatter per link (two chains of five), so the frames follow one another.
    constexpr float kSide[10] = {0.8f, -0.5f, 0.9f, 1.3f, -0.7f, 0.4f, -1.0f, 0.6f, -1.2f, 0.5f};
    constexpr float kSpin[10] = {-1.4f, 1.1f, -0.6f, 0.9f, 1.5f, -1.2f, 0.7f, -0.9f, 1.3f, -0.5f};
    // Progress of the burst for each frame, so `frame` must be 0 to 3. It starts at 0.12, which
    // means the first frame already shows movement.
    constexpr float kTime[4] = {0.12f, 0.4f, 0.7f, 1.0f};
    constexpr float kFade[4] = {1.0f, 0.85f, 0.5f, 0.15f};
    const float t = kTime[frame];
    if (frame < 2) {
        cv.paint(
            Paint::radial(centre, 30 + 12 * t, Color{1, 1, 0.9f, 0.7f - 0.5f * t}, Color{1, 1, 1, 0}),
            [](Vec2) { return 1.0f; }, Box::around(centre, 45, 45));
    }
    int chain = 0;
    for (float angle : {motif::kPi / 4, kChainAngle}) {
        const Vec2 u{std::cos(angle), std::sin(angle)};
        const Vec2 n{-u.y, u.x};
        for (int pass = 0; pass < 2; ++pass) {
            for (int k = -2; k <= 2; ++k) {
                if ((k % 2 == 0) != (pass == 1)) continue;
                // Slot in the scatter tables: chain 0 uses 0 to 4 and chain 1 uses 5 to 9, so k =
                // -1 of the second chain is 6.
                const int i = chain * 5 + k + 2;
                // Outward travel along the chain, growing with distance from the middle: k = 2
                // moves 4.3 units at t = 0.12 and 36 at t = 1. The middle link has sign 0 and only
                // drifts sideways and falls.
                const float out = float((k > 0) - (k < 0)) * (8 + 5 * std::abs(k)) * t * 2;
                const Vec2 c = centre + u * (k * kLinkStep + out) + n * (kSide[i] * 16 * t) +
                               Vec2{0, 14 * t * t};  // and they fall a little
                drawLink(cv, c, angle + kSpin[i] * 2.2f * t, pass == 1, kFade[frame], 1 - 0.3f * t);
            }
        }
        ++chain;
    }
    // The lock is gone in the last frame. Its fall grows with t squared: about 0.4, 4.2 and 12.7
    // units in the first three.
    if (frame < 3) {
        drawPadlock(cv, {centre.x + 4 * t, centre.y + 26 * t * t}, 44 * (1 - 0.25f * t),
                    frame == 0 ? 1.0f : (frame == 1 ? 0.75f : 0.35f), 0.5f * t, 0.12f);
    }
    // Sparks thrown out from the break.
    for (int s = 0; s < 8 && frame < 3; ++s) {
        // Eight sparks 45 degrees apart; the 0.3 radians keep them off the diagonals where the
        // chains lie.
        const float a = s * motif::kPi / 4 + 0.3f;
        // Sparks move out and shorten: from radius 17.5 and length 8.2 in the first frame to 44.2
        // and 4.1 in the third.
        const float r0 = 12 + 46 * t, len = 7 * (1 - t) + 2;
        const Vec2 a0 = polar(centre, r0, a), a1 = polar(centre, r0 + len, a);
        cv.fill(
            Paint::solid(Color{1, 0.95f, 0.7f, 1 - t}), [&](Vec2 p) { return sdf::capsule(p, a0, a1, 1.3f); },
            Box{std::min(a0.x, a1.x) - 3, std::min(a0.y, a1.y) - 3, std::max(a0.x, a1.x) + 3,
                std::max(a0.y, a1.y) + 3});
    }
}

void drawChains(Studio& studio) {
    for (int count = 1; count <= 9; ++count) {
        // The name has a fixed "0" before the number, which gives two digits only while count
        // stays at 9 or below.
        studio.addMasked("chain_0" + std::to_string(count), 80, 80, [count](Canvas& cv, const Fonts& fonts) {
            const Vec2 centre{40, 40};
            const float lockSize = 44;
            drawChainLinks(cv, centre);
            drawPadlock(cv, centre, lockSize, 1);
            const Vec2 face = motif::padlockFace(centre, lockSize);
            const Mask digit = fonts.bold.render(cv, std::to_string(count), 25, {face.x, face.y + 0.5f});
            cv.fill(Paint::solid(palette::steelInk), digit);
        });
    }
}

// Four frames of the chains bursting: the lock springs open and drops, the links fly apart and fade.
void drawChainBreak(Studio& studio) {
    for (int frame = 0; frame < 4; ++frame) {
        // Names count from 01 while the frame tables count from 0. The canvas is 100 units, not
        // the 80 of the whole chains, to give the flying links room.
        studio.add("chain01_0" + std::to_string(frame + 1), 100, 100,
                   [frame](Canvas& cv, const Fonts&) { drawChainBreakFrame(cv, frame); });
    }
}

}  // namespace

void drawBoardArt(Studio& studio) {
    for (int colour = 1; colour <= 7; ++colour) drawBlock(studio, colour);
    drawCells(studio);
    drawFrame(studio);
    drawLineMark(studio);
    drawChains(studio);
    drawChainBreak(studio);
}

}  // namespace art
