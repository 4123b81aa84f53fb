/*
 * Hands an image's pixels to SDL_image for PNG encoding and reports success as a bool.
 */
#include "tools/levels/Png.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

namespace levels {

bool writePng(const eng::Image& image, const std::string& file) {
    if (image.empty()) return false;
    // The surface borrows the pixels without copying them, so the image must stay alive until it
    // is freed.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height,
                                           32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, file.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), IMG_GetError());
    return ok;
}

}  // namespace levels
