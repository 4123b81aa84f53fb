#pragma once
// One font file opened with FreeType, for text drawn into sprites. A font that cannot be opened leaves
// the face empty: text is then skipped (sizes still come out right) rather than failing the whole atlas.
// The face is opened the first time it measures or draws, from the file's bytes read once per process;
// like any FreeType face it is used by one thread at a time.
#include <string>

#include "engine/SharedFile.h"
#include "game/art/Canvas.h"
#include "game/art/Mask.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace art {

class FontFace {
public:
    explicit FontFace(const std::string& path);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Ink box of a line of text relative to its pen start on the baseline, in the units of `size`
    // (y grows downward, so `top` is negative for text above the baseline).
    struct Extent {
        float left = 0, top = 0, right = 0, bottom = 0;
        float width() const { return right - left; }
        float height() const { return bottom - top; }
    };
    Extent measure(const std::string& text, float size, float tracking = 0) const;

    // A canvas-sized mask of `text` at `size` units whose ink box is centred on `centre`; `stroke`
    // grows every glyph by that many units (for outlines), `tracking` adds space between letters.
    Mask render(const Canvas& canvas, const std::string& text, float size, Vec2 centre, float stroke = 0,
                float tracking = 0) const;

private:
    // The face, opened the first time; false when the font cannot be opened.
    bool open() const;
    Extent layout(const std::string& text, float pixelSize, float tracking) const;

    std::string path_;
    mutable bool tried_ = false;
    mutable eng::SharedBytes bytes_;  // FreeType reads the face from them as long as it is open
    mutable FT_LibraryRec_* library_ = nullptr;
    mutable FT_FaceRec_* face_ = nullptr;
};

}  // namespace art
