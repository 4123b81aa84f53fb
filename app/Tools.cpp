/*
 * Makes single pictures without starting a Game: the art functions draw, writePng stores the
 * result, and a failed write gives exit code 1. The sheet also lists each sprite's name and pixel
 * size on standard output.
 */
#include <iostream>

#include "app/Game.h"
#include "game/art/Art.h"
#include "platform/Png.h"
#include "platform/sdl/Paths.h"

namespace app {

int writeIcon(int size, const std::string& file) {
    return plat::writePng(art::drawIcon(size), file) ? 0 : 1;
}

int writeAtlasSheet(const Options& options) {
    std::string assets = options.assetsDir.empty() ? plat::findAssetsDir() : options.assetsDir;
    std::string fonts = assets + "/fonts";
    // Pixels per unit of a 1280-unit-high screen: a height of 960 gives 0.75.
    float ppu = float(options.height) / 1280.0f;
    auto sprites = art::drawAtlas(ppu, fonts);
    for (const auto& s : sprites) std::cout << s.name << " " << s.width << " " << s.height << "\n";
    return plat::writePng(art::contactSheet(sprites, fonts), options.atlasSheet) ? 0 : 1;
}

}  // namespace app
