#pragma once
// A small antialiased rasteriser: shapes given as distance functions in canvas units are blended into a
// premultiplied float image of width * pixelsPerUnit by height * pixelsPerUnit pixels (rounded up), or
// of a given pixel size. A canvas may hold a band of rows only: big sprites are drawn band by band, so
// their float pixels never all exist at once and the bands can be drawn side by side.
#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <vector>

#include "engine/Media.h"
#include "game/art/Mask.h"
#include "game/art/Paint.h"
#include "game/art/Sdf.h"

namespace art {

// The part of the canvas a shape may touch, in canvas units; the default is the whole canvas.
struct Box {
    float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
    static Box around(Vec2 c, float halfWidth, float halfHeight) {
        return {c.x - halfWidth, c.y - halfHeight, c.x + halfWidth, c.y + halfHeight};
    }
    Box moved(Vec2 by) const { return {x0 + by.x, y0 + by.y, x1 + by.x, y1 + by.y}; }
    Box grown(float by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
};

class Canvas {
public:
    // At `pixelsPerUnit`, holding rows [firstRow, endRow) (all rows when endRow is negative): its pixels
    // are those of the same rows of the whole canvas.
    Canvas(float width, float height, float pixelsPerUnit, int firstRow = 0, int endRow = -1);
    // `pixelWidth` x `pixelHeight` pixels for `width` x `height` units, holding rows [firstRow, endRow)
    // (all rows when endRow is negative).
    Canvas(float width, float height, int pixelWidth, int pixelHeight, int firstRow = 0, int endRow = -1);
    // The same geometry without float pixels, for a picture whose rows are written straight as bytes.
    struct Bare {};
    Canvas(Bare, float width, float height, int pixelWidth, int pixelHeight, int firstRow = 0,
           int endRow = -1);

    float width() const { return width_; }
    float height() const { return height_; }
    int pixelWidth() const { return pw_; }
    int pixelHeight() const { return ph_; }
    int firstRow() const { return row0_; }
    int endRow() const { return row1_; }
    // Canvas units of the centre of pixel (x, y), and the pixel column/row holding a canvas coordinate.
    Vec2 unitAt(int x, int y) const { return {(float(x) + 0.5f) * ux_, (float(y) + 0.5f) * uy_}; }
    float toPixelsX(float u) const { return u * sx_; }
    float toPixelsY(float u) const { return u * sy_; }

    // Coverage of a pixel at distance d (units) outside an edge: a one-pixel ramp.
    float edge(float d) const { return std::clamp(0.5f - d * ppu_, 0.0f, 1.0f); }
    // A soft edge spread over `radius` units each side (never sharper than one pixel).
    float soft(float d, float radius) const {
        const float r = softRadius(radius);
        const float t = std::clamp((r - d) / (2 * r), 0.0f, 1.0f);
        return t * t * (3 - 2 * t);
    }
    // How far outside a shape its soft edge reaches.
    float softRadius(float radius) const { return std::max(radius, 0.5f / ppu_); }

    // Blends `paint` with the per-pixel coverage returned by `cover(Vec2 unitPos)`.
    template <class Cover>
    void paint(const Paint& paint, Cover&& cover, Box box = {}) {
        int x0, y0, x1, y1;
        pixelRange(box, x0, y0, x1, y1);
        for (int y = y0; y < y1; ++y) {
            float* row = at(x0, y);
            for (int x = x0; x < x1; ++x, row += 4) {
                const Vec2 p = unitAt(x, y);
                const float c = cover(p);
                if (c > 0) put(row, paint.at(p), c);
            }
        }
    }

    // Blends a colour computed per pixel by `colourAt(Vec2 unitPos)` (straight alpha) over the box.
    template <class Shader>
    void shade(Shader&& colourAt, Box box = {}) {
        int x0, y0, x1, y1;
        pixelRange(box, x0, y0, x1, y1);
        for (int y = y0; y < y1; ++y) {
            float* row = at(x0, y);
            for (int x = x0; x < x1; ++x, row += 4) put(row, colourAt(unitAt(x, y)), 1);
        }
    }

    // Fills the inside of the distance function `dist(Vec2)` with an antialiased edge.
    template <class Dist>
    requires std::invocable<Dist, Vec2>
    void fill(const Paint& paint, Dist&& dist, Box box = {}) {
        this->paint(
            paint, [&](Vec2 p) { return edge(dist(p)); }, box);
    }

    // Same, with the edge softened over `radius` units: shadows and glows.
    template <class Dist>
    void fillSoft(const Paint& paint, float radius, Dist&& dist, Box box = {}) {
        this->paint(
            paint, [&](Vec2 p) { return soft(dist(p), radius); }, box);
    }

    // Blends `paint` through a canvas-sized mask moved by `offset` units.
    void fill(const Paint& paint, const Mask& mask, Vec2 offset = {});

    // Composites a straight-alpha image with its top left corner at pixel (x, y).
    void draw(const eng::Image& image, int x, int y);

    // Straight-alpha 8-bit image; `dither` breaks up banding in long, gentle gradients.
    eng::Image toImage(bool dither = false) const;
    // The same for the rows this canvas holds, written into those rows of `image`, which holds the
    // picture from row `imageTop` down. True when a pixel is fully transparent (the image then wants
    // `bleed`).
    bool writeRows(eng::Image& image, bool dither = false, int imageTop = 0) const;
    // How pixel (x, y) of a dithered picture rounds to 8 bits: hash noise spread over one 8-bit step
    // breaks up banding in long, gentle gradients.
    [[gnu::always_inline]] static float ditherAt(int x, int y) {
        return ditherOf(ditherColumn(x) + ditherRow(y));
    }
    // Its parts, for code that works a column's and a row's out once: the hash of (x, y) is the sum
    // of the two, and `ditherOf` spreads it.
    static uint32_t ditherColumn(int x) { return uint32_t(x) * 374761393u; }
    static uint32_t ditherRow(int y) { return uint32_t(y) * 668265263u; }
    [[gnu::always_inline]] static float ditherOf(uint32_t h) {
        h = (h ^ (h >> 13)) * 1274126177u;
        // (below 2^24, so a signed conversion, which vectorises, gives the same float)
        return float(int32_t(h >> 8)) * (1.0f / float(1u << 24));
    }
    // One premultiplied float pixel as straight-alpha bytes; true when it is fully transparent.
    [[gnu::always_inline]] static bool toBytes(const float* src, uint8_t* dst, int x, int y, bool dither) {
        const float a = std::min(src[3], 1.0f);
        if (a <= 0.5f / 255) {
            dst[0] = dst[1] = dst[2] = dst[3] = 0;
            return true;
        }
        const float round = dither ? ditherAt(x, y) : 0.5f;
        const float k = 255.0f / a;
        for (int c = 0; c < 3; ++c) dst[c] = uint8_t(std::clamp(src[c] * k + round, 0.0f, 255.0f));
        dst[3] = uint8_t(std::min(a * 255.0f + (a < 1 ? round : 0.5f), 255.0f));
        return false;
    }
    // Fully transparent pixels take the colour of their visible neighbours, so filtering a scaled
    // sprite does not pull dark fringes in from the transparent black around it.
    static void bleed(eng::Image& image);

private:
    void pixelRange(const Box& box, int& x0, int& y0, int& x1, int& y1) const;
    float* at(int x, int y) { return &px_[(std::size_t(y - row0_) * pw_ + x) * 4]; }
    static void put(float* dst, const eng::Color& c, float coverage) {
        const float a = c.a * std::min(coverage, 1.0f);
        const float keep = 1 - a;
        dst[0] = c.r * a + dst[0] * keep;
        dst[1] = c.g * a + dst[1] * keep;
        dst[2] = c.b * a + dst[2] * keep;
        dst[3] = a + dst[3] * keep;
    }

    float width_, height_, ppu_;
    int pw_, ph_;
    int row0_, row1_;        // the rows held
    float sx_, sy_;          // pixels per unit along each axis (the image size is rounded up)
    float ux_, uy_;          // and units per pixel
    std::vector<float> px_;  // premultiplied RGBA
};

// Image size in pixels for a natural size in canvas units: rounded up, ignoring float noise.
int pixelsFor(float units, float pixelsPerUnit);

}  // namespace art
