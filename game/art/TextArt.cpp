/*
 * Turns two tables of words into masked sprite recipes. Planning needs only the widths written in
 * the tables: fitWord picks a canvas width and type size from them, and the font is first touched
 * when a recipe's painter runs. The painters then stack layers from back to front, so the order of
 * their fills matters.
 */
#include "game/art/TextArt.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/art/Palette.h"

namespace art {
namespace {

using eng::Color;

// Shared by the painters and textArtWords(): the `ink` widths below hold for these trackings, so
// changing a tracking or a word means updating its width too.
constexpr float kComboTracking = 0.01f, kTitleTracking = 0.03f;

// Width fitted to a word whose ink is `ink` wide at size 1, within [minWidth, maxWidth]; the type
// shrinks if the word would not fit.
struct Fit {
    float width, size;
};
Fit fitWord(float ink, float size, float margin, float minWidth, float maxWidth) {
    ink *= size;
    if (ink + 2 * margin > maxWidth) return {maxWidth, size * (maxWidth - 2 * margin) / ink};
    return {std::clamp(std::ceil(ink + 2 * margin), minWidth, maxWidth), size};
}

struct ComboStyle {
    int lines;
    const char* word;
    uint32_t top, bottom;  // fill gradient, light to rich
    float ink;             // the word's width at size 1 (WordInk)
};
constexpr ComboStyle kCombos[] = {
    {2, "DOUBLE!", 0xa6f4ff, 0x18a8dc, 4.36220884f},   {3, "TRIPLE!", 0xd2ffa8, 0x3aa845, 3.75462103f},
    {4, "QUAD!", 0xfff7a8, 0xffa000, 3.27225256f},     {5, "PENTA!", 0xffd39a, 0xf4511e, 3.70448232f},
    {6, "SIX LINES!", 0xffa8ec, 0xa93ad8, 5.0804019f},
};

struct TitleStyle {
    const char* name;
    const char* text;
    uint32_t glow;
    float ink;  // the text's width at size 1 (WordInk)
};
constexpr TitleStyle kTitles[] = {
    {"txt_pause", "PAUSE", 0x4f86ff, 3.43673658f},
    {"txt_gameover", "GAME OVER", 0xff4f67, 6.30991268f},
    {"txt_clear", "STAGE CLEAR", 0xffbf2e, 7.33829021f},
    {"txt_stage", "STAGE", 0x2fd0ee, 3.52407765f},
};

// Bold words with a dark outline, a colour gradient that warms up with the count, and a gloss.
void drawCombo(Studio& studio, const ComboStyle& style) {
    constexpr float kHeight = 110, kTracking = kComboTracking, kOutline = 6.5f;
    const Fit fit = fitWord(style.ink, 74, 30, 260, 460);
    // The painter runs after this function has returned, so it holds `style` and `fit` by value;
    // the word itself is a string literal and outlives both.
    studio.addMasked(
        "combo_" + std::to_string(style.lines), fit.width, kHeight,
        [style, fit](Canvas& cv, const Fonts& fonts) {
            const FontFace& font = fonts.bold;
            const Vec2 c{fit.width / 2, kHeight / 2 - 2};
            const float half = font.measure(style.word, fit.size, kTracking).height() / 2;

            const Mask outline = font.render(cv, style.word, fit.size, c, kOutline, kTracking);
            // Glow and shadow are blurred copies, since the sharp outline is still needed for its
            // own fill below.
            Mask glow = outline;
            glow.blur(cv.toPixelsY(14));
            cv.fill(Paint::solid(Color::rgb(style.bottom, 0.8f)), glow);
            Mask shadow = outline;
            shadow.blur(cv.toPixelsY(5));
            cv.fill(Paint::solid(withAlpha(palette::ink, 0.55f)), shadow, {0, 5});
            cv.fill(Paint::vertical(c.y - half, Color::rgb(0x2a1d63), c.y + half, Color::rgb(0x140c3a)),
                    outline);
            const Mask letters = font.render(cv, style.word, fit.size, c, 0, kTracking);
            cv.fill(Paint::vertical(c.y - half, Color::rgb(style.top), c.y + half, Color::rgb(style.bottom)),
                    letters);
            // The gloss reuses the letters' mask, so it stays inside them; it fades to nothing
            // just above their middle.
            cv.fill(Paint::vertical(c.y - half, Color{1, 1, 1, 0.45f}, c.y - 0.1f * half, Color{1, 1, 1, 0}),
                    letters);
        });
}

// White titles with a soft coloured glow and a faint drop shadow.
void drawTitle(Studio& studio, const TitleStyle& style) {
    constexpr float kHeight = 90, kTracking = kTitleTracking;
    const Fit fit = fitWord(style.ink, 58, 34, 300, 480);
    studio.addMasked(style.name, fit.width, kHeight, [style, fit](Canvas& cv, const Fonts& fonts) {
        const char* text = style.text;
        const FontFace& font = fonts.bold;
        const Vec2 c{fit.width / 2, kHeight / 2};
        // Measured at the fitted size, so the gradient spans the letters' height and not the
        // canvas's.
        const float half = font.measure(text, fit.size, kTracking).height() / 2;

        Mask halo = font.render(cv, text, fit.size, c, 3, kTracking);
        halo.blur(cv.toPixelsY(12));
        cv.fill(Paint::solid(Color::rgb(style.glow, 0.95f)), halo);
        // A second pass through the same mask strengthens the glow where its blurred edge is thin.
        cv.fill(Paint::solid(Color::rgb(style.glow, 0.6f)), halo);
        Mask shadow = font.render(cv, text, fit.size, c, 1, kTracking);
        shadow.blur(cv.toPixelsY(2.5f));
        cv.fill(Paint::solid(withAlpha(palette::ink, 0.5f)), shadow, {0, 3});
        const Mask letters = font.render(cv, text, fit.size, c, 0, kTracking);
        cv.fill(Paint::vertical(c.y - half, Color::rgb(0xffffff), c.y + half, Color::rgb(0xe4e9ff)), letters);
    });
}

}  // namespace

// Lists the same table entries the sprites are planned from, so the written widths can be compared
// with the font's own.
std::vector<WordInk> textArtWords() {
    std::vector<WordInk> words;
    for (const ComboStyle& style : kCombos) words.push_back({style.word, kComboTracking, style.ink});
    for (const TitleStyle& style : kTitles) words.push_back({style.text, kTitleTracking, style.ink});
    return words;
}

void drawTextArt(Studio& studio) {
    for (const ComboStyle& style : kCombos) drawCombo(studio, style);
    for (const TitleStyle& style : kTitles) drawTitle(studio, style);
}

}  // namespace art
