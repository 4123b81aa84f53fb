#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <iostream>

#include "app/Game.h"
#include "engine/Log.h"
#include "game/art/Art.h"
#include "platform/sdl/Paths.h"

namespace app {

namespace {

bool savePng(const eng::Image& image, const std::string& file) {
    if (image.empty()) return false;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height,
                                           32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, file.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) eng::log("cannot write " + file + ": " + IMG_GetError());
    return ok;
}

}  // namespace

int writeIcon(int size, const std::string& file) {
    return savePng(art::drawIcon(size), file) ? 0 : 1;
}

int writeAtlasSheet(const Options& options) {
    std::string assets = options.assetsDir.empty() ? plat::findAssetsDir() : options.assetsDir;
    std::string fonts = assets + "/fonts";
    float ppu = float(options.height) / 1280.0f;
    auto sprites = art::drawAtlas(ppu, fonts);
    for (const auto& s : sprites) std::cout << s.name << " " << s.width << " " << s.height << "\n";
    return savePng(art::contactSheet(sprites, fonts), options.atlasSheet) ? 0 : 1;
}

}  // namespace app
