/*
 * Lays out single lines of text with FreeType and rasterises them into coverage masks. Measuring
 * and rendering both go through open() first, because layout uses the face without checking it.
 * Layout also leaves its pixel size set on the shared face, and render loads its glyphs at that
 * size, so the ink box must be found before any glyph is drawn. Glyph outlines are then shifted to
 * the pen position and reach the mask as spans.
 */
#include "game/art/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <cmath>

namespace art {
namespace {

// Embedded bitmaps are refused because layout and the stroker need outlines; hinting is off so
// that shapes scale in proportion.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING;

struct SpanTarget {
    Mask* mask;
};

void addSpans(int y, int count, const FT_Span* spans, void* user) {
    Mask& mask = *static_cast<SpanTarget*>(user)->mask;
    // In a mask 100 rows high, FreeType row 0 is the bottom one and lands in row 99.
    const int row = mask.height() - 1 - y;  // FreeType rows grow upward
    if (row < 0 || row >= mask.height()) return;
    for (int i = 0; i < count; ++i) {
        const float c = spans[i].coverage / 255.0f;
        const int x0 = std::max(0, int(spans[i].x)),
                  x1 = std::min(mask.width(), spans[i].x + int(spans[i].len));
        for (int x = x0; x < x1; ++x) mask.raise(x, row, c);
    }
}

// Direct mode needs no target bitmap: FreeType hands the spans to addSpans during the call, so
// `target` may live on the stack. The clip box limits them to the mask.
void renderOutline(FT_Library library, FT_Outline* outline, Mask& mask) {
    SpanTarget target{&mask};
    FT_Raster_Params params{};
    params.source = outline;
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = addSpans;
    params.user = &target;
    params.clip_box = {0, 0, mask.width(), mask.height()};
    FT_Outline_Render(library, outline, &params);
}

}  // namespace

FontFace::FontFace(const std::string& path) : path_(path) {}

bool FontFace::open() const {
    if (tried_) return face_ != nullptr;
    // Set before any work, so a font that failed to open is not tried again on each call.
    tried_ = true;
    bytes_ = eng::sharedFile(path_);
    if (!bytes_ || FT_Init_FreeType(&library_) != 0) {
        // Cleared so that the destructor does not release a library that was never initialised.
        library_ = nullptr;
        return false;
    }
    if (FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(bytes_->data()),
                           FT_Long(bytes_->size()), 0, &face_) != 0)
        face_ = nullptr;
    return face_ != nullptr;
}

// The face goes before the library that owns it. Members are destroyed after this body, so bytes_
// outlives the face reading from it.
FontFace::~FontFace() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
}

FontFace::Extent FontFace::layout(const std::string& text, float pixelSize, float tracking) const {
    Extent ink{1e9f, 1e9f, -1e9f, -1e9f};
    // Sizes are in 64ths of a point, and at 72 dpi a point is a pixel: 20 pixels are passed as
    // 1280.
    FT_Set_Char_Size(face_, 0, FT_F26Dot6(std::lround(pixelSize * 64)), 72, 72);
    float pen = 0;
    bool any = false;
    // Each byte is one character code; reading it as unsigned keeps codes above 127 from turning
    // negative.
    for (unsigned char ch : text) {
        if (FT_Load_Char(face_, ch, kLoadFlags) != 0) continue;
        FT_BBox box;
        FT_Outline_Get_CBox(&face_->glyph->outline, &box);
        // A space has an empty box: it adds no ink but still moves the pen.
        if (box.xMax > box.xMin) {
            ink.left = std::min(ink.left, pen + box.xMin / 64.0f);
            ink.right = std::max(ink.right, pen + box.xMax / 64.0f);
            ink.top = std::min(ink.top, -box.yMax / 64.0f);
            ink.bottom = std::max(ink.bottom, -box.yMin / 64.0f);
            any = true;
        }
        // The advance is 16.16 fixed point, and tracking is a fraction of the size: 0.1 at 20
        // pixels adds 2 pixels after each letter.
        pen += face_->glyph->linearHoriAdvance / 65536.0f + tracking * pixelSize;
    }
    // Text without ink returns zeros, not the inverted starting box.
    return any ? ink : Extent{};
}

FontFace::Extent FontFace::measure(const std::string& text, float size, float tracking) const {
    // For "HOT" at size 20 without tracking this gives a width of 40.8 and a top of -14.6.
    if (!open()) {
        // Close to Inter ExtraBold capitals, so layouts keep their proportions without the font.
        return {0, -0.73f * size, (0.68f + tracking) * size * float(text.size()), 0};
    }
    // Unhinted outlines scale linearly: measure at a fixed size and scale, so natural sizes never
    // depend on the display's pixel density.
    constexpr float kRef = 256;
    const Extent e = layout(text, kRef, tracking);
    const float k = size / kRef;
    return {e.left * k, e.top * k, e.right * k, e.bottom * k};
}

Mask FontFace::render(const Canvas& canvas, const std::string& text, float size, Vec2 centre, float stroke,
                      float tracking) const {
    Mask mask(canvas.pixelWidth(), canvas.pixelHeight());
    if (text.empty() || !open()) return mask;
    const float pixelSize = canvas.toPixelsY(size);
    const Extent ink = layout(text, pixelSize, tracking);
    // Pen start and baseline in pixels from the top left, ink box centred on `centre`.
    const float startX = canvas.toPixelsX(centre.x) - (ink.left + ink.right) / 2;
    // With ink from -14 to 0 and a centre at 20, the baseline falls at 27, so the ink covers 13 to
    // 27.
    const float baseline = canvas.toPixelsY(centre.y) - (ink.top + ink.bottom) / 2;

    FT_Stroker stroker = nullptr;
    // If the stroker cannot be made it stays null, and the text is drawn without its outline.
    if (stroke > 0 && FT_Stroker_New(library_, &stroker) == 0) {
        FT_Stroker_Set(stroker, FT_Fixed(std::lround(canvas.toPixelsY(stroke) * 64)),
                       FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }
    float pen = startX;
    for (unsigned char ch : text) {
        if (FT_Load_Char(face_, ch, kLoadFlags) != 0) continue;
        const float advance = face_->glyph->linearHoriAdvance / 65536.0f + tracking * pixelSize;
        const FT_Pos dx = FT_Pos(std::lround(pen * 64));
        // FreeType measures up from the bottom: a baseline at 27 in a mask 40 high is 13 pixels,
        // or 832 in 64ths.
        const FT_Pos dy = FT_Pos(std::lround((float(mask.height()) - baseline) * 64));
        FT_Glyph glyph = nullptr;
        // The glyph is a copy, so moving it leaves the face's own outline untouched.
        if (FT_Get_Glyph(face_->glyph, &glyph) == 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline* fillOutline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
            FT_Outline_Translate(fillOutline, dx, dy);
            renderOutline(library_, fillOutline, mask);
            if (stroker) {
                // Back to the origin first, as the stroked band gets the same shift below and
                // would otherwise be moved twice.
                FT_Outline_Translate(fillOutline, -dx, -dy);
                // The stroke is a band around every contour; with the fill it makes the grown glyph.
                if (FT_Glyph_Stroke(&glyph, stroker, 1) == 0) {
                    FT_Outline* band = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
                    FT_Outline_Translate(band, dx, dy);
                    renderOutline(library_, band, mask);
                }
            }
        }
        // A successful stroke frees the filled glyph and puts the band in its place; after a
        // failed one the filled glyph is still here. Either way one glyph is left to free.
        if (glyph) FT_Done_Glyph(glyph);
        pen += advance;
    }
    if (stroker) FT_Stroker_Done(stroker);
    return mask;
}

}  // namespace art
