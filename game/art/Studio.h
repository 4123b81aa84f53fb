#pragma once
// Where the atlas is planned: each sprite is a recipe (its name, natural size and the code that paints
// it), so that it can be painted at any pixel size, by any worker, in any order.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/art/Canvas.h"
#include "game/art/FontFace.h"

namespace art {

// Inter ExtraBold for titles and numbers, Inter SemiBold for small labels. Each worker has its own.
struct Fonts {
    const FontFace& bold;
    const FontFace& label;
};

struct Recipe {
    std::string name;
    float width = 0, height = 0;    // natural size in canvas units
    std::array<float, 4> border{};  // nine-slice borders (left, bottom, right, top); all 0: whole
    bool dither = false;            // long, gentle gradients
    // Paints on a canvas of the natural size, or, for a sliced sprite drawn whole at a size it is
    // shown at, of that size: the code reads the canvas's width and height.
    std::function<void(Canvas&, const Fonts&)> paint;
    // In place of `paint`, for a picture computed per pixel with nothing blended: writes the rows a
    // bare canvas holds straight into the picture's bytes, from row `imageTop` of the canvas down;
    // true when a pixel is fully transparent.
    std::function<bool(const Canvas&, eng::Image&, int imageTop)> rows;
    // A `rows` picture symmetric about its vertical centre line: it writes only the image's columns,
    // the canvas's left half and its middle column, and the sprite is shown with their mirror image.
    bool mirrored = false;
    // Painted through canvas-sized masks (text and its glows), which every band makes whole again:
    // drawn in as few bands as it can be.
    bool masked = false;
    bool sliced() const { return border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0; }
};

class Studio {
public:
    explicit Studio(const std::string& fontDir);

    Fonts fonts() const { return {bold_, label_}; }

    void add(const std::string& name, float width, float height,
             std::function<void(Canvas&, const Fonts&)> paint, std::array<float, 4> border = {0, 0, 0, 0},
             bool dither = false);
    // The same for a picture painted through masks the size of its canvas (Recipe::masked).
    void addMasked(const std::string& name, float width, float height,
                   std::function<void(Canvas&, const Fonts&)> paint);

    // A picture written a row at a time (Recipe::rows), of which only the left half when `mirrored`.
    void addRows(const std::string& name, float width, float height,
                 std::function<bool(const Canvas&, eng::Image&, int imageTop)> rows, bool mirrored = false);

    std::vector<Recipe> take() { return std::move(recipes_); }

private:
    FontFace bold_, label_;
    std::vector<Recipe> recipes_;
};

}  // namespace art
