#include "game/art/UiArt.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/Canvas.h"
#include "game/art/Motifs.h"
#include "game/art/Palette.h"

namespace art {
namespace {

using eng::Color;
using motif::kPi;

// The background of the 720 x 1280 screen: the vertical gradient, a faint lift of light at the top and
// a gentle vignette, at `alpha(y)` (units down the canvas). It is the biggest picture and the first
// screen waits for it, so it is written straight as bytes a row at a time: each pixel comes out as
// painting its colour on a clear canvas would give. The terms of a column (and the column's part of the
// dither's hash) are worked out once, those of a row once a row, and the rest runs eight pixels at a
// time with no branch, which the compiler turns into vector code (this file is built without floating
// point traps, so that the clamps need no branch). Only the image's columns are written: the canvas's
// left half, when the sprite is mirrored.
static_assert(std::endian::native == std::endian::little, "pixels are put together as R G B A in memory");

constexpr int kBlock = 8;

struct BackgroundColumns {
    explicit BackgroundColumns(const Canvas& cv, int width)
        : padded((width + kBlock - 1) / kBlock * kBlock),
          lift(std::size_t(padded)),
          edge(lift.size()),
          hash(lift.size()),
          row(lift.size()) {
        for (int x = 0; x < padded; ++x) {
            const float px = cv.unitAt(x, 0).x;
            const float gx = (px - 360) / 520, vx = (px - 360) / 360;
            lift[std::size_t(x)] = 1 - gx * gx;
            edge[std::size_t(x)] = vx * vx;
            hash[std::size_t(x)] = Canvas::ditherColumn(x);
        }
    }
    int padded;  // a whole number of blocks; the columns past the image's are worked out and dropped
    std::vector<float> lift, edge;
    std::vector<uint32_t> hash;
    std::vector<uint32_t> row;
};

// What a row shares: its gradient colour, its terms of the glow and the vignette, its alpha.
struct BackgroundRow {
    float r0, g0, b0, gy2, vy2, a, shown, k;
    uint32_t opaque, hash;
};

// One row's pixels, R G B A in memory order; `Partial` where its alpha is below 1, so that the cover
// takes the dither too.
template <bool Partial>
void backgroundRow(const BackgroundColumns& c, const BackgroundRow w, uint32_t* __restrict out) {
    const float* __restrict lift = c.lift.data();
    const float* __restrict edge = c.edge.data();
    const uint32_t* __restrict hash = c.hash.data();
    const float r0 = w.r0, g0 = w.g0, b0 = w.b0, gy2 = w.gy2, vy2 = w.vy2, a = w.a, k = w.k, shown = w.shown;
    const uint32_t opaque = w.opaque, rowHash = w.hash;
    for (int x0 = 0; x0 < c.padded; x0 += kBlock) {
        for (int i = 0; i < kBlock; ++i) {
            const int x = x0 + i;
            const float glow = 0.07f * std::max(0.0f, lift[x] - gy2);
            const float vignette = 1 - 0.22f * std::min(1.0f, (edge[x] + vy2) * 0.6f);
            const float r = (r0 + glow) * vignette, g = (g0 + glow) * vignette,
                        b = (b0 + glow) * vignette + 0.4f * glow * vignette;
            const float round = Canvas::ditherOf(hash[x] + rowHash);
            // (min of max: the same as clamping; every value is within 0..255, so a signed
            // conversion gives what an unsigned one would)
            const int32_t red = int32_t(std::min(std::max(r * a * k + round, 0.0f), 255.0f));
            const int32_t green = int32_t(std::min(std::max(g * a * k + round, 0.0f), 255.0f));
            const int32_t blue = int32_t(std::min(std::max(b * a * k + round, 0.0f), 255.0f));
            const uint32_t cover =
                Partial ? uint32_t(int32_t(std::min(shown * 255.0f + round, 255.0f))) : opaque;
            out[x] = uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16 | cover << 24;
        }
    }
}

template <class Alpha>
bool backgroundRows(const Canvas& cv, eng::Image& image, int imageTop, Alpha&& alpha) {
    const Color top = palette::bgTop, bottom = palette::bgBottom;
    const std::size_t columns = std::size_t(image.width);
    BackgroundColumns c(cv, image.width);
    bool anyClear = false;
    for (int y = std::max(cv.firstRow(), imageTop); y < cv.endRow(); ++y) {
        uint8_t* dst = &image.rgba[std::size_t(y - imageTop) * columns * 4];
        const float py = cv.unitAt(0, y).y;
        const float t = py / eng::kCanvasHeight;
        const float gy = (py - 120) / 560, vy = (py - 640) / 900;
        BackgroundRow w;
        w.gy2 = gy * gy;
        w.vy2 = vy * vy;
        w.r0 = top.r + (bottom.r - top.r) * t;
        w.g0 = top.g + (bottom.g - top.g) * t;
        w.b0 = top.b + (bottom.b - top.b) * t;
        // Painting colour c at alpha a over clear gives c * a at alpha a.
        w.a = alpha(py);
        w.shown = std::min(w.a, 1.0f);
        if (w.shown <= 0.5f / 255) {
            std::fill(dst, dst + columns * 4, uint8_t(0));
            anyClear = true;
            continue;
        }
        w.k = 255.0f / w.shown;
        w.opaque = uint32_t(std::min(w.shown * 255.0f + 0.5f, 255.0f));
        w.hash = Canvas::ditherRow(y);
        if (w.shown < 1)
            backgroundRow<true>(c, w, c.row.data());
        else
            backgroundRow<false>(c, w, c.row.data());
        std::memcpy(dst, c.row.data(), columns * 4);
    }
    return anyClear;
}

// The background is drawn at the window's size (it is shown stretched sideways to the window's width),
// dithered, as its gradient is long and gentle. Its light is symmetric about the middle: only the left
// half is drawn and uploaded, the right shown as its mirror image.
void drawBackground(Studio& studio) {
    constexpr bool kMirrored = true;
    studio.addRows(
        "bg", eng::kShownWidth, eng::kCanvasHeight,
        [](const Canvas& cv, eng::Image& image, int imageTop) {
            return backgroundRows(cv, image, imageTop, [](float) { return 1.0f; });
        },
        kMirrored);

    // The foot of the menu's header: the background fading out over the header's last 70 units, so the
    // stage strip slides under it as under the screen's own edge (above it the background itself is
    // shown). Painted on a canvas of the header's size, of which only the fading rows are kept.
    constexpr float kFade = 70;
    studio.addRows(
        "menu_top", eng::kShownWidth, 468,
        [](const Canvas& cv, eng::Image& image, int imageTop) {
            return backgroundRows(cv, image, imageTop, [&](float y) {
                const float t = std::clamp((cv.height() - y) / kFade, 0.0f, 1.0f);
                return t * t * (3 - 2 * t);
            });
        },
        kMirrored);
}

// The sliced sprites read their canvas's size, so they can also be drawn whole at a size they are
// shown at: the corners keep their radius and only the straight parts grow.
void drawPanels(Studio& studio) {
    studio.add(
        "panel", 160, 160,
        [](Canvas& panel, const Fonts&) {
            const float w = panel.width(), h = panel.height();
            auto card = [&](Vec2 p) { return sdf::roundBox(p, 12, 10, w - 12, h - 14, 32); };
            panel.fillSoft(Paint::solid(withAlpha(palette::ink, 0.55f)), 9,
                           [&](Vec2 p) { return sdf::roundBox(p, 12, 16, w - 12, h - 9, 32); });
            panel.fill(Paint::vertical(10, tint(palette::card, 0.04f), h - 14, shade(palette::card, 0.94f)),
                       card);
            // A thin rim, brighter along the top edge where the light falls.
            panel.paint(
                Paint::vertical(10, withAlpha(palette::cardLine, 1), 44, withAlpha(palette::cardLine, 0.35f)),
                [&](Vec2 p) { return panel.edge(std::fabs(card(p) + 0.8f) - 0.8f); });
        },
        {48, 48, 48, 48});

    studio.add("panel_dim", 16, 16, [](Canvas& dim, const Fonts&) {
        dim.paint(Paint::solid(Color{0, 0, 0, 1}), [](Vec2) { return 1.0f; });
    });
}

void drawButtons(Studio& studio) {
    studio.add("btn_disc", 120, 120, [](Canvas& disc, const Fonts&) {
        const Vec2 c{60, 60};
        disc.fill(Paint::solid(Color{1, 1, 1, 0.14f}), [&](Vec2 p) { return sdf::circle(p, c, 57); });
        disc.fill(Paint::solid(Color{1, 1, 1, 0.16f}),
                  [&](Vec2 p) { return std::fabs(sdf::circle(p, c, 56)) - 1; });
    });

    studio.add("btn_pill", 200, 110,
               [](Canvas& pill, const Fonts&) {
                   const float w = pill.width(), h = pill.height();
                   pill.fillSoft(Paint::solid(withAlpha(palette::ink, 0.45f)), 5,
                                 [&](Vec2 p) { return sdf::roundBox(p, 5, 14, w - 5, h - 4, 46); });
                   // Colour runs top to bottom only, so the middle slice stretches sideways without a seam.
                   pill.fill(Paint::solid(shade(palette::accentBlue, 0.7f)),
                             [&](Vec2 p) { return sdf::roundBox(p, 4, 8, w - 4, h - 8, 46); });
                   auto face = [&](Vec2 p) { return sdf::roundBox(p, 4, 8, w - 4, h - 14, 44); };
                   pill.fill(Paint::vertical(8, palette::accentCyan, h - 14, palette::accentBlue), face);
                   pill.fill(
                       Paint::vertical(12, Color{1, 1, 1, 0.32f}, 46, Color{1, 1, 1, 0.03f}),
                       [&](Vec2 p) { return std::max(face(p), sdf::roundBox(p, 20, 12, w - 20, 46, 17)); });
               },
               {52, 52, 52, 52});
}

// Stage buttons: a raised rounded square like the blocks, so the menu belongs to the board.
void drawStageButtons(Studio& studio) {
    static constexpr auto body = [](Vec2 p) { return sdf::roundBox(p, 10, 10, 120, 120, 26); };
    static constexpr auto face = [](Vec2 p) { return sdf::roundBox(p, 10, 10, 120, 113, 26); };
    static constexpr auto raised = [](Canvas& cv, Color main, float gloss) {
        cv.fillSoft(Paint::solid(withAlpha(palette::ink, 0.45f)), 5,
                    [](Vec2 p) { return sdf::roundBox(p, 10, 15, 120, 124, 26); });
        cv.fill(Paint::solid(shade(main, 0.66f)), body);
        cv.fill(Paint::vertical(10, tint(main, 0.12f), 113, shade(main, 0.92f)), face);
        cv.fill(Paint::vertical(14, Color{1, 1, 1, gloss}, 44, Color{1, 1, 1, 0.02f}),
                [&](Vec2 p) { return std::max(face(p), sdf::roundBox(p, 18, 14, 112, 44, 16)); },
                {18, 14, 112, 44});
    };

    studio.add("bt_level_01", 130, 130,
               [](Canvas& open, const Fonts&) { raised(open, Color::rgb(0x4f63d9), 0.26f); });

    studio.add("bt_level_02", 130, 130, [](Canvas& current, const Fonts&) {
        current.fillSoft(Paint::solid(Color::rgb(0xffc247, 0.75f)), 7, [&](Vec2 p) { return body(p) - 1; });
        raised(current, Color::rgb(0xffb300), 0.36f);
        // A small star above the number, which sits lower on this button.
        auto star = [](Vec2 p) { return sdf::star(p, {65, 31}, 11, 0.48f) - 1; };
        current.fill(
            Paint::solid(Color::rgb(0xa35a00, 0.55f)),
            [&](Vec2 p) {
                return star(p - Vec2{0, 1.5f});
            },
            Box::around({65, 32.5f}, 12, 12));
        current.fill(Paint::solid(Color{1, 1, 1, 0.95f}), star, Box::around({65, 31}, 12, 12));
    });

    studio.add("bt_level_03", 130, 130, [](Canvas& locked, const Fonts&) {
        locked.fillSoft(Paint::solid(withAlpha(palette::ink, 0.35f)), 5,
                        [](Vec2 p) { return sdf::roundBox(p, 10, 15, 120, 124, 26); });
        locked.fill(Paint::solid(Color::rgb(0x232a4e)), body);
        locked.fill(Paint::vertical(10, Color::rgb(0x323a66), 113, Color::rgb(0x2a3158)), face);
        const Vec2 lc{65, 99};
        const float ls = 22;
        locked.fill(Paint::solid(Color::rgb(0x8e97c2, 0.85f)),
                    [&](Vec2 p) {
                        return std::max(
                            std::min(motif::padlockShackle(p, lc, ls), motif::padlockBody(p, lc, ls)),
                            -motif::keyhole(p, lc, ls));
                    },
                    {55, 88, 75, 110});
    });
}

void drawSoundButtons(Studio& studio) {
    static constexpr Vec2 c{55, 55};
    static constexpr auto disc = [](Canvas& cv) {
        cv.fill(Paint::solid(Color{1, 1, 1, 0.14f}), [&](Vec2 p) { return sdf::circle(p, c, 52); });
        cv.fill(Paint::solid(Color{1, 1, 1, 0.16f}),
                [&](Vec2 p) { return std::fabs(sdf::circle(p, c, 51)) - 1; });
    };
    studio.add("bt_sound_01", 110, 110, [](Canvas& on, const Fonts&) {
        disc(on);
        const Vec2 sc{47, 55};
        const Vec2 mouth{sc.x + 0.12f * 44, sc.y};
        on.fill(Paint::solid(palette::icon),
                [&](Vec2 p) {
                    const float waves = std::min(sdf::arc(p, mouth, 10, -kPi / 4, kPi / 4),
                                                 sdf::arc(p, mouth, 19, -kPi / 4, kPi / 4));
                    return std::min(motif::speaker(p, sc, 44), waves - 2.8f);
                },
                {27, 34, 75, 76});
    });

    studio.add("bt_sound_02", 110, 110, [](Canvas& off, const Fonts&) {
        disc(off);
        const Vec2 sc2{43, 55}, x{70, 55};
        off.fill(Paint::solid(palette::icon),
                 [&](Vec2 p) {
                     const float cross =
                         std::min(sdf::capsule(p, x - Vec2{7.5f, 7.5f}, x + Vec2{7.5f, 7.5f}, 2.8f),
                                  sdf::capsule(p, x - Vec2{7.5f, -7.5f}, x + Vec2{7.5f, -7.5f}, 2.8f));
                     return std::min(motif::speaker(p, sc2, 44), cross);
                 },
                 {23, 34, 81, 76});
    });
}

void drawBadges(Studio& studio) {
    studio.add("ic_crown", 48, 36, [](Canvas& crown, const Fonts&) {
        auto crownShape = [](Vec2 p) {
            const Vec2 v[7] = {{8, 27}, {6, 11}, {16.5f, 19}, {24, 7}, {31.5f, 19}, {42, 11}, {40, 27}};
            const float tips = std::min({sdf::circle(p, {6, 10}, 3.2f), sdf::circle(p, {24, 6}, 3.4f),
                                         sdf::circle(p, {42, 10}, 3.2f)});
            return std::min({sdf::polygon(p, v) - 0.8f, sdf::roundBox(p, 7.5f, 26, 40.5f, 32.5f, 2), tips});
        };
        crown.fill(Paint::vertical(3, palette::goldLight, 33, palette::goldDeep), crownShape);
        crown.fill(Paint::solid(Color::rgb(0xb86a00, 0.5f)),
                   [](Vec2 p) { return std::fabs(sdf::roundBox(p, 7.5f, 26, 40.5f, 32.5f, 2)) - 0.6f; });
    });

    studio.addMasked("badge_newbest", 150, 56, [](Canvas& badge, const Fonts& fonts) {
        auto body = [](Vec2 p) { return sdf::roundBox(p, 3, 3, 147, 53, 25); };
        auto face = [](Vec2 p) { return sdf::roundBox(p, 3, 3, 147, 49, 23); };
        badge.fill(Paint::solid(palette::goldDeep), body);
        badge.fill(Paint::vertical(3, palette::goldLight, 49, palette::gold), face);
        badge.fill(Paint::vertical(5, Color{1, 1, 1, 0.45f}, 24, Color{1, 1, 1, 0.05f}),
                   [&](Vec2 p) { return std::max(face(p), sdf::roundBox(p, 14, 6, 136, 24, 9)); });
        const Mask text = fonts.bold.render(badge, "NEW BEST", 20, {75, 26.5f}, 0, 0.04f);
        badge.fill(Paint::solid(Color::rgb(0x4a2a00)), text);
    });

    // A game of the stage waits: a gold coin with a play mark, for the corner of a stage button.
    studio.add("badge_waiting", 56, 56, [](Canvas& coin, const Fonts&) {
        const Vec2 c{28, 28}, top{28, 26.5f};
        coin.fill(Paint::solid(withAlpha(palette::ink, 0.6f)),
                  [&](Vec2 p) { return sdf::circle(p, c, 27.5f); });
        coin.fill(Paint::solid(palette::goldDeep), [&](Vec2 p) { return sdf::circle(p, c, 24.5f); });
        auto face = [&](Vec2 p) { return sdf::circle(p, top, 23); };
        coin.fill(Paint::vertical(4, palette::goldLight, 50, palette::gold), face);
        coin.fill(Paint::vertical(5, Color{1, 1, 1, 0.5f}, 25, Color{1, 1, 1, 0.05f}), [&](Vec2 p) {
            return std::max(face(p), sdf::circle(p, {28, 14}, 14));
        });
        // The triangle's weight sits a little right of its box, so its middle is the coin's.
        coin.fill(Paint::solid(Color::rgb(0x4a2a00)), [](Vec2 p) {
            const Vec2 v[3] = {{22, 15.5f}, {40, 26.5f}, {22, 37.5f}};
            return sdf::polygon(p, v) - 1.5f;
        });
    });
}

void drawPlain(Studio& studio) {
    studio.add("white", 8, 8, [](Canvas& white, const Fonts&) {
        white.paint(Paint::solid(Color{1, 1, 1, 1}), [](Vec2) { return 1.0f; });
    });

    studio.add(
        "glow", 128, 128,
        [](Canvas& glow, const Fonts&) {
            glow.shade([](Vec2 p) {
                const float r = std::min(1.0f, length(p - Vec2{64, 64}) / 63);
                const float falloff = (1 - r * r) * (1 - r * r);
                return Color{1, 1, 1, falloff * std::exp(-2.2f * r * r)};
            });
        },
        {0, 0, 0, 0}, true);
}

// Neutral grey frames that plainly mark where the desktop stands in for an ad; the "AD" tag sits in a
// part of the slice that never stretches sideways.
void drawAdFrame(Studio& studio, const char* name, float w, float h, Box tag, std::array<float, 4> border) {
    studio.add(
        name, w, h,
        [tag](Canvas& cv, const Fonts& fonts) {
            const float w = cv.width(), h = cv.height();
            cv.fill(Paint::solid(Color::rgb(0xdcdcdc)),
                    [&](Vec2 p) { return sdf::roundBox(p, 0.5f, 0.5f, w - 0.5f, h - 0.5f, 4); });
            cv.fill(Paint::solid(Color::rgb(0x9a9a9a)), [&](Vec2 p) {
                return std::fabs(sdf::roundBox(p, 1.5f, 1.5f, w - 1.5f, h - 1.5f, 3.5f)) - 1;
            });
            cv.fill(Paint::solid(Color::rgb(0x6e6e6e)),
                    [&](Vec2 p) { return sdf::roundBox(p, tag.x0, tag.y0, tag.x1, tag.y1, 4); });
            const Vec2 mid{(tag.x0 + tag.x1) / 2, (tag.y0 + tag.y1) / 2};
            cv.fill(Paint::solid(Color{1, 1, 1, 1}), fonts.label.render(cv, "AD", 15, mid, 0, 0.06f));
        },
        border);
}

}  // namespace

void drawUiArt(Studio& studio) {
    drawBackground(studio);
    drawPanels(studio);
    drawButtons(studio);
    drawStageButtons(studio);
    drawSoundButtons(studio);
    drawBadges(studio);
    drawPlain(studio);
    drawAdFrame(studio, "ad_banner", 320, 50, {10, 14, 46, 36}, {56, 12, 12, 12});
    drawAdFrame(studio, "ad_rect", 300, 250, {12, 12, 52, 36}, {60, 16, 16, 60});
}

}  // namespace art
