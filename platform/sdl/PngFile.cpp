#include "platform/sdl/PngFile.h"

#include <filesystem>

#include "SDL_image.h"
#include "engine/Log.h"
#include "platform/Png.h"

namespace plat {

bool savePng(SDL_Surface* surface, const std::string& file) {
    if (!surface) return false;
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    return IMG_SavePNG(surface, file.c_str()) == 0;
}

bool writePng(const eng::Image& image, const std::string& file) {
    if (image.empty()) {
        eng::log("cannot write " + file + ": the picture is empty");
        return false;
    }
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height,
                                           32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    const bool ok = savePng(s, file);
    if (!ok) eng::log("cannot write " + file + ": " + SDL_GetError());
    if (s) SDL_FreeSurface(s);
    return ok;
}

}  // namespace plat
