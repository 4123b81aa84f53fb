#pragma once
// Where the atlas is drawn: the pixel density, the two fonts, and the sprites finished so far.
#include <array>
#include <string>
#include <vector>

#include "game/art/Art.h"
#include "game/art/Canvas.h"
#include "game/art/FontFace.h"

namespace art {

class Studio {
public:
    Studio(float pixelsPerUnit, const std::string& fontDir);

    // Inter ExtraBold for titles and numbers, Inter SemiBold for small labels.
    const FontFace& bold() const { return bold_; }
    const FontFace& label() const { return label_; }

    Canvas canvas(float width, float height) const { return Canvas(width, height, ppu_); }

    // Finishes a sprite. `border` is (left, bottom, right, top) in canvas units for sliced sprites.
    void add(const std::string& name, const Canvas& canvas, std::array<float, 4> border = {0, 0, 0, 0},
             bool dither = false);

    std::vector<SpriteArt> take() { return std::move(sprites_); }

private:
    float ppu_;
    FontFace bold_, label_;
    std::vector<SpriteArt> sprites_;
};

}  // namespace art
