#include "game/art/IconArt.h"

#include <array>
#include <functional>
#include <string>
#include <utility>

#include "game/art/Motifs.h"
#include "game/art/Palette.h"

namespace art {
namespace {

using eng::Color;
using motif::kPi;
using Shape = std::function<float(Vec2)>;

constexpr float kIcon = 72;
constexpr Vec2 kMid{36, 36};

float replayArrow(Vec2 p) {
    // A clockwise arc with the arrowhead at its top end, pointing on round the circle.
    const Vec2 c{36, 38};
    const float r = 15, a0 = -kPi / 5, a1 = 3 * kPi / 2 - 0.2f;
    const float ring = sdf::arc(p, c, r, a0, a1) - 3.6f;
    const Vec2 end = polar(c, r, a1);
    const Vec2 tangent{-std::sin(a1), std::cos(a1)}, radial{std::cos(a1), std::sin(a1)};
    const Vec2 head[3] = {end + tangent * 10.5f, end + radial * 9.5f, end - radial * 9.5f};
    return std::min(ring, sdf::polygon(p, head) - 1);
}

float eye(Vec2 p) {
    // Almond from two overlapping circles, drawn as an outline, with the pupil inside.
    const float halfW = 24, halfH = 14.5f;
    const float r = (halfW * halfW + halfH * halfH) / (2 * halfH), k = r - halfH;
    const float almond = std::max(sdf::circle(p, {36, 36 + k}, r), sdf::circle(p, {36, 36 - k}, r));
    const float pupil = sdf::circle(p, kMid, 7.5f);
    const float glint = sdf::circle(p, {39, 33}, 2.6f);
    return std::min(std::fabs(almond) - 3, std::max(pupil, -glint));
}

float home(Vec2 p) {
    const Vec2 roof[3] = {{36, 13}, {59, 34}, {13, 34}};
    const float house = std::min(sdf::polygon(p, roof) - 1.5f, sdf::roundBox(p, 20, 30, 52, 58, 3));
    return std::max(house, -sdf::roundBox(p, 31, 42, 41, 62, 2.5f));
}

float video(Vec2 p) {
    // A screen with a play symbol cut through it.
    const Vec2 play[3] = {{32, 27}, {45, 36}, {32, 45}};
    return std::max(sdf::roundBox(p, 11, 17, 61, 55, 8), -(sdf::polygon(p, play) - 1.5f));
}

float trophy(Vec2 p) {
    const float bowl = std::min(sdf::roundBox(p, 22, 13, 50, 28, 2), sdf::circle(p, {36, 27}, 14));
    const float cup = std::max(bowl, 13 - p.y);
    const float handles = std::min(sdf::arc(p, {22, 25}, 7.5f, kPi / 2, 3 * kPi / 2) - 2.6f,
                                   sdf::arc(p, {50, 25}, 7.5f, -kPi / 2, kPi / 2) - 2.6f);
    const float stem = sdf::roundBox(p, 32.5f, 38, 39.5f, 50, 1);
    const float base = sdf::roundBox(p, 24, 49, 48, 58, 2.5f);
    return std::min({cup, handles, stem, base});
}

float medal(Vec2 p) {
    const Vec2 left[4] = {{20, 10}, {31, 10}, {41, 34}, {30, 34}};
    const Vec2 right[4] = {{41, 10}, {52, 10}, {42, 34}, {31, 34}};
    const float disc = sdf::circle(p, {36, 45}, 14.5f);
    const float ribbons =
        std::max(std::min(sdf::polygon(p, left), sdf::polygon(p, right)) - 0.8f, -(disc - 2.5f));
    return std::min(ribbons, std::max(disc, -(sdf::star(p, {36, 45.5f}, 8.5f, 0.45f) - 0.4f)));
}

float games(Vec2 p) {
    float d = 1e9f;
    for (float y : {26.0f, 46.0f})
        for (float x : {26.0f, 46.0f}) d = std::min(d, sdf::roundRect(p, {x, y}, 8.5f, 8.5f, 3));
    return d;
}

float lock(Vec2 p) {
    const Vec2 c{36, 37};
    const float s = 46;
    return std::max(std::min(motif::padlockShackle(p, c, s), motif::padlockBody(p, c, s)),
                    -motif::keyhole(p, c, s));
}

float gear(Vec2 p) {
    // Eight rounded teeth round a ring, the axle's hole in the middle. Their ends are worked out once:
    // every pixel measures all eight.
    struct Tooth {
        Vec2 from, to;
    };
    static const std::array<Tooth, 8> kTeeth = [] {
        std::array<Tooth, 8> teeth;
        for (int i = 0; i < 8; ++i) {
            const float a = kPi * float(i) / 4;
            teeth[std::size_t(i)] = {polar(kMid, 16, a), polar(kMid, 22, a)};
        }
        return teeth;
    }();
    float teeth = 1e9f;
    for (const Tooth& t : kTeeth) teeth = std::min(teeth, sdf::capsule(p, t.from, t.to, 5.2f));
    const float body = std::min(sdf::circle(p, kMid, 18), teeth);
    return std::max(body, -sdf::circle(p, kMid, 7.5f));
}

float calendar(Vec2 p) {
    // A page with a solid band on top, two rings holding it and a grid of days below.
    const float page = std::max(sdf::roundBox(p, 13, 18, 59, 59, 6), -sdf::roundBox(p, 18, 31, 54, 54, 2.5f));
    float cells = 1e9f;
    for (float y : {37.0f, 47.0f})
        for (float x : {25.0f, 36.0f, 47.0f}) cells = std::min(cells, sdf::roundRect(p, {x, y}, 3.2f, 3.2f, 1));
    const float rings = std::min(sdf::capsule(p, {26, 12}, {26, 22}, 3.2f), sdf::capsule(p, {46, 12}, {46, 22}, 3.2f));
    return std::min({page, cells, rings});
}

float check(Vec2 p) {
    return std::min(sdf::capsule(p, {19, 37}, {31, 49}, 5), sdf::capsule(p, {31, 49}, {54, 24}, 5));
}

// `inside` bounds the shape (where it is at most 0; it is a distance, or less than one, outside): the
// pixels beyond it and its shadow's reach are left as they are without measuring them.
void drawIcon(Studio& studio, const std::string& name, const Shape& shape, Box inside = {}) {
    studio.add(name, kIcon, kIcon, [shape, inside](Canvas& cv, const Fonts&) {
        // A faint shadow keeps the white shape readable on light and busy backgrounds.
        constexpr float kSoft = 2;
        constexpr Vec2 kDrop{0, 1.5f};
        cv.fillSoft(
            Paint::solid(withAlpha(palette::ink, 0.28f)), kSoft, [&](Vec2 p) { return shape(p - kDrop); },
            inside.moved(kDrop).grown(cv.softRadius(kSoft)));
        cv.fill(Paint::solid(palette::icon), shape, inside);
    });
}

void drawButtonIcons(Studio& studio) {
    drawIcon(studio, "ic_pause", [](Vec2 p) {
        return std::min(sdf::roundRect(p, {27.5f, 36}, 5.5f, 16, 2.5f),
                        sdf::roundRect(p, {44.5f, 36}, 5.5f, 16, 2.5f));
    });
    drawIcon(studio, "ic_play", [](Vec2 p) {
        const Vec2 v[3] = {{28, 20}, {53, 36}, {28, 52}};
        return sdf::polygon(p, v) - 3;
    });
    drawIcon(studio, "ic_home", home);
    drawIcon(studio, "ic_replay", replayArrow);
    drawIcon(studio, "ic_eye", eye);
    drawIcon(studio, "ic_video", video);
    drawIcon(studio, "ic_close", [](Vec2 p) {
        return std::min(sdf::capsule(p, {22, 22}, {50, 50}, 3.8f), sdf::capsule(p, {50, 22}, {22, 50}, 3.8f));
    });
    drawIcon(studio, "ic_trophy", trophy, {11, 12, 61, 59});
    drawIcon(studio, "ic_medal", medal, {19, 9, 53, 60});
    drawIcon(studio, "ic_games", games, {17, 17, 55, 55});
    drawIcon(studio, "ic_back", [](Vec2 p) {
        const Vec2 tip{19, 36};
        return std::min({sdf::capsule(p, tip, {54, 36}, 3.8f), sdf::capsule(p, tip, {34, 21}, 3.8f),
                         sdf::capsule(p, tip, {34, 51}, 3.8f)});
    });
    drawIcon(studio, "ic_lock", lock);
    drawIcon(studio, "ic_gear", gear, {6, 6, 66, 66});
    drawIcon(studio, "ic_calendar", calendar, {8, 7, 64, 64});
    drawIcon(studio, "ic_check", check, {12, 17, 61, 56});
}

void drawMissionIcons(Studio& studio) {
    static constexpr Color kOutline = Color::rgb(0x1a1440, 0.85f);
    studio.add("m_1", 64, 64, [](Canvas& cv, const Fonts&) {
        // The score icon is shown squeezed to 65 % of its height, so the star is drawn tall to come out
        // true on screen; measuring distance in the squeezed space keeps its edge crisp there too.
        constexpr float kSqueeze = 0.65f;
        const Vec2 c{32, 32.5f};
        auto star = [&](Vec2 p) {
            const Vec2 q{p.x, c.y + (p.y - c.y) * kSqueeze};
            return (sdf::star(q, c, 16.5f, 0.5f) - 1.5f) / kSqueeze;
        };
        cv.fill(Paint::solid(kOutline), [&](Vec2 p) { return star(p) - 2.5f / kSqueeze; });
        cv.fill(Paint::vertical(6, palette::goldLight, 60, palette::goldDeep), star);
        cv.fill(Paint::vertical(6, Color{1, 1, 1, 0.5f}, 34, Color{1, 1, 1, 0}),
                [&](Vec2 p) { return std::max(star(p) + 2.5f, p.y - 34); });
    });
    studio.add("m_2", 64, 64, [](Canvas& cv, const Fonts&) {
        for (float y : {17.0f, 32.0f, 47.0f}) {
            auto bar = [y](Vec2 p) { return sdf::roundRect(p, {32, y}, 24, 5.5f, 3); };
            cv.fill(Paint::solid(kOutline), [&](Vec2 p) { return bar(p) - 2; });
            cv.fill(Paint::linear({8, y}, Color::rgb(0x7ee8ff), {56, y}, Color::rgb(0x4285f4)), bar);
            cv.fill(Paint::solid(Color{1, 1, 1, 0.35f}),
                    [&](Vec2 p) { return std::max(bar(p) + 1.2f, p.y - (y - 1)); });
        }
    });
    // Multi-line missions: a round badge with the count of lines cleared at once.
    for (int i = 0; i < 3; ++i) {
        studio.add("m_" + std::to_string(i + 3), 64, 64, [i](Canvas& cv, const Fonts& fonts) {
            constexpr uint32_t kBadge[3][2] = {
                {0x8ee58f, 0x2e9e3e}, {0xffc46b, 0xf0780a}, {0xe68cf5, 0x9a2fc4}};
            const Vec2 c{32, 32};
            cv.fill(Paint::solid(kOutline), [&](Vec2 p) { return sdf::circle(p, c, 30); });
            cv.fill(Paint::vertical(4, Color::rgb(kBadge[i][0]), 60, Color::rgb(kBadge[i][1])),
                    [&](Vec2 p) { return sdf::circle(p, c, 27); });
            cv.fill(Paint::solid(Color{1, 1, 1, 0.9f}),
                    [&](Vec2 p) { return std::fabs(sdf::circle(p, c, 25.5f)) - 1.3f; });
            // Appended rather than "x" + ..., which trips a false -Wrestrict in GCC 12 at -O2.
            std::string text = "x";
            text += std::to_string(i + 2);
            cv.fill(Paint::solid(withAlpha(palette::ink, 0.6f)), fonts.bold.render(cv, text, 30, c, 2.2f));
            cv.fill(Paint::solid(Color{1, 1, 1, 1}), fonts.bold.render(cv, text, 30, c));
        });
    }
}

// The first-play hand: a white hand pointing up with its index finger, outlined in ink so it reads on
// the board's cells and on the pieces alike. The fingertip is the point that touches (36, 9).
void drawHand(Studio& studio) {
    auto hand = [](Vec2 p) {
        const float index = sdf::capsule(p, {36, 15}, {36, 40}, 6.5f);
        float fingers = 1e9f;
        for (float x : {46.0f, 55.0f}) fingers = std::min(fingers, sdf::capsule(p, {x, 36}, {x, 46}, 5.5f));
        const float thumb = sdf::capsule(p, {19, 44}, {28, 54}, 5.8f);
        const float palm = sdf::roundBox(p, 28, 36, 61, 66, 9);
        return std::min({index, fingers, thumb, palm});
    };
    studio.add("ic_hand", kIcon, kIcon, [hand](Canvas& cv, const Fonts&) {
        cv.fillSoft(Paint::solid(withAlpha(palette::ink, 0.45f)), 3, [&](Vec2 p) {
            return hand(p - Vec2{2, 3});
        });
        cv.fill(Paint::solid(palette::ink), [&](Vec2 p) { return hand(p) - 2.5f; });
        cv.fill(Paint::vertical(8, Color{1, 1, 1, 1}, 66, Color::rgb(0xdfe4f7)), hand);
    });
}

// The landing ghost's outline: a rounded white ring edged in ink, so it reads over a light block of
// the held piece as well as over the board's dark cells.
void drawGhostOutline(Studio& studio) {
    studio.add("ghost_outline", 80, 80, [](Canvas& cv, const Fonts&) {
        auto ring = [](Vec2 p) { return std::fabs(sdf::roundBox(p, 6, 6, 74, 74, 12)); };
        cv.fill(Paint::solid(withAlpha(palette::ink, 0.6f)), [&](Vec2 p) { return ring(p) - 4.2f; });
        cv.fill(Paint::solid(Color{1, 1, 1, 1}), [&](Vec2 p) { return ring(p) - 2.4f; });
    });
}

}  // namespace

void drawIconArt(Studio& studio) {
    drawButtonIcons(studio);
    drawMissionIcons(studio);
    drawHand(studio);
    drawGhostOutline(studio);
}

}  // namespace art
