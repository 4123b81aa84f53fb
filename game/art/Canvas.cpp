/*
 * Blends paints, masks and images into premultiplied float pixels and turns the result into
 * straight-alpha bytes. Every constructor ends in the Bare one, which fixes the geometry; the
 * others then allocate the rows held, starting transparent. Row numbers are those of the whole
 * picture even when a canvas holds only a band, so bands painted alike join without a seam.
 * Bleeding reads neighbouring rows, so it belongs after all rows of a picture are written.
 */
#include "game/art/Canvas.h"

#include <cstdint>

namespace art {

// The small amount taken off absorbs float noise: 80 units at 1.1f come to 88.000002, which gives
// 88 pixels rather than 89. The result is at least 1.
int pixelsFor(float units, float pixelsPerUnit) {
    return std::max(1, int(std::ceil(double(units) * double(pixelsPerUnit) - 1e-3)));
}

namespace {

// Densities below this (or not a number) would make every edge infinitely soft; no display is that coarse.
float saneDensity(float pixelsPerUnit) {
    // NaN fails this comparison and so gets 0.05; testing for `< 0.05f` instead would let it
    // through.
    return pixelsPerUnit >= 0.05f ? pixelsPerUnit : 0.05f;
}

}  // namespace

Canvas::Canvas(float width, float height, float pixelsPerUnit, int firstRow, int endRow)
    : Canvas(width, height, pixelsFor(std::max(width, 1e-3f), saneDensity(pixelsPerUnit)),
             pixelsFor(std::max(height, 1e-3f), saneDensity(pixelsPerUnit)), firstRow, endRow) {
    // Puts back the exact density, which the constructor above derived from the rounded-up size:
    // 10 units at 1.25 make 13 pixels, a scale of 1.3, but edges should still ramp by 1.25.
    ppu_ = saneDensity(pixelsPerUnit);
}

Canvas::Canvas(float width, float height, int pixelWidth, int pixelHeight, int firstRow, int endRow)
    : Canvas(Bare{}, width, height, pixelWidth, pixelHeight, firstRow, endRow) {
    px_.assign(std::size_t(pw_) * std::size_t(row1_ - row0_) * 4, 0.0f);
}

// Members are initialised in the order the class declares them, and these build on each other:
// row0_ needs ph_, row1_ needs row0_, the scales need the sizes. px_ stays empty, so a Bare canvas
// must not be painted on.
Canvas::Canvas(Bare, float width, float height, int pixelWidth, int pixelHeight, int firstRow, int endRow)
    : width_(std::max(width, 1e-3f)),
      height_(std::max(height, 1e-3f)),
      pw_(std::max(1, pixelWidth)),
      ph_(std::max(1, pixelHeight)),
      row0_(std::clamp(firstRow, 0, ph_)),
      row1_(endRow < 0 ? ph_ : std::clamp(endRow, row0_, ph_)),
      sx_(float(pw_) / width_),
      sy_(float(ph_) / height_),
      ux_(1 / sx_),
      uy_(1 / sy_) {
    // Edges ramp over one pixel; stretched canvases take the mean density of their two axes.
    ppu_ = saneDensity(std::sqrt(sx_ * sy_));
}

// The box is cut to one unit beyond the canvas before the conversion to int, since the default 1e9
// times the scale may not fit one. The ends are exclusive: at 2 pixels per unit, x from 10 to 30
// gives columns 19 up to 61.
void Canvas::pixelRange(const Box& box, int& x0, int& y0, int& x1, int& y1) const {
    // One pixel of slack so antialiased edges on the box boundary are kept.
    x0 = std::clamp(int(std::floor(std::max(box.x0, -1.0f) * sx_)) - 1, 0, pw_);
    // Rows are clamped to those held, so a box wholly outside this band gives an empty range and
    // nothing is painted.
    y0 = std::clamp(int(std::floor(std::max(box.y0, -1.0f) * sy_)) - 1, row0_, row1_);
    x1 = std::clamp(int(std::ceil(std::min(box.x1, width_ + 1) * sx_)) + 1, 0, pw_);
    y1 = std::clamp(int(std::ceil(std::min(box.y1, height_ + 1) * sy_)) + 1, row0_, row1_);
}

void Canvas::fill(const Paint& paint, const Mask& mask, Vec2 offset) {
    // The offset is rounded to whole pixels, so mask pixels land 1:1 without resampling. The paint
    // is still read at canvas positions and does not move with the mask.
    const int dx = int(std::lround(offset.x * sx_)), dy = int(std::lround(offset.y * sy_));
    const int w = std::min(pw_, mask.width()), h = std::min(ph_, mask.height());
    // The loops cover only the overlap of the moved mask and the rows held, so mask.at is never
    // asked for a pixel outside the mask, also with a negative offset.
    for (int y = std::max(row0_, dy); y < std::min(row1_, h + dy); ++y) {
        for (int x = std::max(0, dx); x < std::min(pw_, w + dx); ++x) {
            const float c = mask.at(x - dx, y - dy);
            if (c <= 0) continue;
            put(at(x, y), paint.at(unitAt(x, y)), c);
        }
    }
}

void Canvas::draw(const eng::Image& image, int x, int y) {
    for (int j = 0; j < image.height; ++j) {
        const int ty = y + j;
        // y counts rows of the whole picture, so each band can be given the same image and
        // position and keeps its own part.
        if (ty < row0_ || ty >= row1_) continue;
        for (int i = 0; i < image.width; ++i) {
            const int tx = x + i;
            if (tx < 0 || tx >= pw_) continue;
            const uint8_t* s = &image.rgba[(std::size_t(j) * image.width + i) * 4];
            if (s[3] == 0) continue;
            put(at(tx, ty), {s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, s[3] / 255.0f}, 1);
        }
    }
}

eng::Image Canvas::toImage(bool dither) const {
    eng::Image img;
    img.width = pw_;
    img.height = ph_;
    img.rgba.resize(std::size_t(pw_) * ph_ * 4);
    // The image has the full height even for a band; rows not held stay zero. A picture without
    // clear pixels skips the bleed.
    if (writeRows(img, dither)) bleed(img);
    return img;
}

bool Canvas::writeRows(eng::Image& img, bool dither, int imageTop) const {
    bool anyClear = false;
    for (int y = std::max(row0_, imageTop); y < row1_; ++y) {
        const float* src = &px_[std::size_t(y - row0_) * pw_ * 4];
        uint8_t* dst = &img.rgba[std::size_t(y - imageTop) * pw_ * 4];
        // `|=` converts every pixel, where a short-circuiting `||` would stop at the first clear
        // one. x and y are whole-picture positions, so the dither pattern runs on across bands.
        for (int x = 0; x < pw_; ++x, src += 4, dst += 4) anyClear |= toBytes(src, dst, x, y, dither);
    }
    return anyClear;
}

void Canvas::bleed(eng::Image& img) {
    // Only clear pixels change, and only their colour, so the visible pixels they read are as they
    // were. A clear pixel with nothing visible in the three columns around it is left at once.
    const int w = img.width, h = img.height;
    // One spare column at each end lets the test below read x - 1 and x + 1 without checking for
    // the image's sides.
    std::vector<uint8_t> seen(std::size_t(w) + 2);  // a visible pixel in column x - 1, in rows y - 1 .. y + 1
    for (int y = 0; y < h; ++y) {
        std::fill(seen.begin(), seen.end(), uint8_t(0));
        for (int j = std::max(0, y - 1); j <= std::min(h - 1, y + 1); ++j) {
            const uint8_t* row = &img.rgba[std::size_t(j) * w * 4];
            for (int x = 0; x < w; ++x) seen[std::size_t(x) + 1] |= row[x * 4 + 3];
        }
        for (int x = 0; x < w; ++x) {
            const std::size_t i = (std::size_t(y) * w + x) * 4;
            if (img.rgba[i + 3] != 0) continue;
            if (!(seen[std::size_t(x)] | seen[std::size_t(x) + 1] | seen[std::size_t(x) + 2])) continue;
            int sum[3] = {0, 0, 0}, n = 0;
            for (int j = std::max(0, y - 1); j <= std::min(h - 1, y + 1); ++j) {
                for (int k = std::max(0, x - 1); k <= std::min(w - 1, x + 1); ++k) {
                    const std::size_t o = (std::size_t(j) * w + k) * 4;
                    // Skipping by alpha also skips clear pixels that were coloured a moment ago,
                    // as their alpha stays 0. Colour therefore spreads one pixel only and does not
                    // depend on the order of the scan.
                    if (img.rgba[o + 3] == 0) continue;
                    for (int c = 0; c < 3; ++c) sum[c] += img.rgba[o + c];
                    ++n;
                }
            }
            // The plain mean of the visible neighbours, rounded down: 200 and 101 give 150.
            if (n)
                for (int c = 0; c < 3; ++c) img.rgba[i + c] = uint8_t(sum[c] / n);
        }
    }
}

}  // namespace art
