/*
 * Draws pictures without starting the game and writes them as PNG files. An icon is either the
 * plain drawing or that drawing set, smaller, into an opaque gradient square; the atlas sheet
 * shows the sprites at the scale the options' height gives and lists their sizes on standard
 * output. Both writers return an exit code: 0 once the PNG is written, 1 if not.
 */
#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/Game.h"
#include "engine/Canvas.h"
#include "game/art/Art.h"
#include "game/art/Palette.h"
#include "platform/Png.h"
#include "platform/sdl/Paths.h"

namespace app {

namespace {

// The icon filling its square: the background's gradient to every edge and the picture at 60% in the
// middle, so that whatever shape a launcher cuts (a circle of 80% at the least) it is all there.
eng::Image fullIcon(int size) {
    // Whole pixels, rounded down: 512 gives a picture of 307 at offset 102, which leaves 103 after
    // it.
    const int inner = size * 3 / 5, at = (size - inner) / 2;
    const eng::Image picture = art::drawIcon(inner);
    eng::Image out;
    out.width = out.height = size;
    out.opaque = true;
    out.rgba.resize(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        // 0 on the top row, 1 on the bottom one; a single row would divide by zero and takes the
        // top colour.
        const float t = size > 1 ? float(y) / float(size - 1) : 0;
        const eng::Color top = art::palette::bgTop, bottom = art::palette::bgBottom;
        const float bg[3] = {top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                             top.b + (bottom.b - top.b) * t};
        for (int x = 0; x < size; ++x) {
            uint8_t* dst = &out.rgba[(std::size_t(y) * size + x) * 4];
            const bool in = x >= at && x < at + inner && y >= at && y < at + inner;
            const uint8_t* src = in ? &picture.rgba[(std::size_t(y - at) * inner + (x - at)) * 4] : nullptr;
            // Outside the picture alpha is 0, so the sum below leaves the gradient alone.
            const float a = src ? src[3] / 255.0f : 0;
            for (int c = 0; c < 3; ++c) {
                const float v = (src ? src[c] / 255.0f : 0) * a + bg[c] * (1 - a);
                dst[c] = uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            }
            dst[3] = 255;
        }
    }
    return out;
}

}  // namespace

int writeIcon(int size, const std::string& file, bool full) {
    return plat::writePng(full ? fullIcon(size) : art::drawIcon(size), file) ? 0 : 1;
}

int writeAtlasSheet(const Options& options) {
    std::string assets = options.assetsDir.empty() ? plat::findAssetsDir() : options.assetsDir;
    std::string fonts = assets + "/fonts";
    float ppu = float(options.height) / eng::kCanvasHeight;
    auto sprites = art::drawAtlas(ppu, fonts);
    for (const auto& s : sprites) std::cout << s.name << " " << s.width << " " << s.height << "\n";
    return plat::writePng(art::contactSheet(sprites, fonts), options.atlasSheet) ? 0 : 1;
}

}  // namespace app
