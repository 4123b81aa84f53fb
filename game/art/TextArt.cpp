/*
 * Plans the word sprites: coloured combo words and white panel titles. Each word is first measured
 * with the studio's bold face to settle its width and type size, then added as a recipe whose
 * painting code runs later. That code paints from back to front: blurred glow, shadow, then the
 * letters. Because painting is deferred, the lambdas capture their settings by value, and the text
 * they point to must still exist by then, as string literals do.
 */
#include "game/art/TextArt.h"

#include <cmath>
#include <string>

#include "game/art/Palette.h"

namespace art {
namespace {

using eng::Color;

// Width fitted to the word within [minWidth, maxWidth]; the type shrinks if the word would not fit.
struct Fit {
    float width, size;
};
// Twice `margin` must stay below `maxWidth`, or a word that is too wide would get a size of zero
// or less. The tracking must be the one the word is later rendered with.
Fit fitWord(const FontFace& font, const std::string& word, float size, float tracking, float margin,
            float minWidth, float maxWidth) {
    const float ink = font.measure(word, size, tracking).width();
    // Takes ink width as proportional to size: ink 440 at size 74 with margin 30 needs 500, over a
    // maximum of 460, so the size becomes 74 * 400 / 440, about 67.
    if (ink + 2 * margin > maxWidth) return {maxWidth, size * (maxWidth - 2 * margin) / ink};
    return {std::clamp(std::ceil(ink + 2 * margin), minWidth, maxWidth), size};
}

struct ComboStyle {
    int lines;
    const char* word;
    uint32_t top, bottom;  // fill gradient, light to rich
};

// Bold words with a dark outline, a colour gradient that warms up with the count, and a gloss.
void drawCombo(Studio& studio, const ComboStyle& style) {
    constexpr float kHeight = 110, kTracking = 0.01f, kOutline = 6.5f;
    const Fit fit = fitWord(studio.bold(), style.word, 74, kTracking, 30, 260, 460);
    studio.add(
        "combo_" + std::to_string(style.lines), fit.width, kHeight,
        [style, fit](Canvas& cv, const Fonts& fonts) {
            const FontFace& font = fonts.bold;
            const Vec2 c{fit.width / 2, kHeight / 2 - 2};
            // Measured at the fitted size, so the gradients below span the letters even when the
            // type was shrunk.
            const float half = font.measure(style.word, fit.size, kTracking).height() / 2;

            const Mask outline = font.render(cv, style.word, fit.size, c, kOutline, kTracking);
            // Blurring changes a mask in place, so glow and shadow each blur a copy and the crisp
            // outline is left for its own fill.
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
            // The gloss reaches zero just above the middle: with `half` at 25 it ends 2.5 units
            // above c.y.
            cv.fill(Paint::vertical(c.y - half, Color{1, 1, 1, 0.45f}, c.y - 0.1f * half, Color{1, 1, 1, 0}),
                    letters);
        });
}

// White titles with a soft coloured glow and a faint drop shadow.
void drawTitle(Studio& studio, const char* name, const char* text, uint32_t glow) {
    constexpr float kHeight = 90, kTracking = 0.03f;
    const Fit fit = fitWord(studio.bold(), text, 58, kTracking, 34, 300, 480);
    studio.add(name, fit.width, kHeight, [text, glow, fit](Canvas& cv, const Fonts& fonts) {
        const FontFace& font = fonts.bold;
        const Vec2 c{fit.width / 2, kHeight / 2};
        const float half = font.measure(text, fit.size, kTracking).height() / 2;

        Mask halo = font.render(cv, text, fit.size, c, 3, kTracking);
        halo.blur(cv.toPixelsY(12));
        cv.fill(Paint::solid(Color::rgb(glow, 0.95f)), halo);
        // The second pass over the same halo strengthens its faint outer part, which one pass
        // leaves weak.
        cv.fill(Paint::solid(Color::rgb(glow, 0.6f)), halo);
        Mask shadow = font.render(cv, text, fit.size, c, 1, kTracking);
        shadow.blur(cv.toPixelsY(2.5f));
        cv.fill(Paint::solid(withAlpha(palette::ink, 0.5f)), shadow, {0, 3});
        const Mask letters = font.render(cv, text, fit.size, c, 0, kTracking);
        cv.fill(Paint::vertical(c.y - half, Color::rgb(0xffffff), c.y + half, Color::rgb(0xe4e9ff)), letters);
    });
}

}  // namespace

void drawTextArt(Studio& studio) {
    constexpr ComboStyle kCombos[] = {
        {2, "DOUBLE!", 0xa6f4ff, 0x18a8dc},    {3, "TRIPLE!", 0xd2ffa8, 0x3aa845},
        {4, "QUAD!", 0xfff7a8, 0xffa000},      {5, "PENTA!", 0xffd39a, 0xf4511e},
        {6, "SIX LINES!", 0xffa8ec, 0xa93ad8},
    };
    // Each style is copied into its recipe, as kCombos is gone once this function returns.
    for (const ComboStyle& style : kCombos) drawCombo(studio, style);
    drawTitle(studio, "txt_pause", "PAUSE", 0x4f86ff);
    drawTitle(studio, "txt_gameover", "GAME OVER", 0xff4f67);
    drawTitle(studio, "txt_clear", "STAGE CLEAR", 0xffbf2e);
    drawTitle(studio, "txt_stage", "STAGE", 0x2fd0ee);
}

}  // namespace art
