/*
 * Writes surfaces and images as PNG files through SDL2_image, which is looked up at run time.
 * writePng wraps an image in a surface and passes it to savePng, which makes the folder and calls
 * the library. Errors travel as SDL's error text.
 */
#include "platform/sdl/PngFile.h"

#include <filesystem>

#include "engine/Log.h"
#include "platform/Png.h"

namespace plat {

namespace {

// SDL2_image and the dozen image libraries it brings are loaded only when a picture is written
// (screenshots and the maker tools), never by a plain start of the game.
using SavePng = int (*)(SDL_Surface*, const char*);

// The search runs once and its result is kept, failure included. The first library that loads
// decides, and it is never unloaded, so the pointer stays valid.
SavePng savePngFunction() {
    static const SavePng function = [] {
        for (const char* name :
             {"libSDL2_image-2.0.so.0", "libSDL2_image.so", "libSDL2_image-2.0.0.dylib", "SDL2_image.dll"}) {
            if (void* library = SDL_LoadObject(name))
                return reinterpret_cast<SavePng>(SDL_LoadFunction(library, "IMG_SavePNG"));
        }
        return SavePng(nullptr);
    }();
    return function;
}

}  // namespace

bool savePng(SDL_Surface* surface, const std::string& file) {
    if (!surface) return false;
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    // The error code keeps this from throwing; a folder that could not be made shows up when the
    // save fails.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    const SavePng save = savePngFunction();
    if (!save) {
        SDL_SetError("SDL2_image cannot be loaded");
        return false;
    }
    return save(surface, file.c_str()) == 0;
}

bool writePng(const eng::Image& image, const std::string& file) {
    if (image.empty()) {
        eng::log("cannot write " + file + ": the picture is empty");
        return false;
    }
    // The surface borrows the image's pixels without copying, so freeing it leaves them alone.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height,
                                           32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    const bool ok = savePng(s, file);
    if (!ok) eng::log("cannot write " + file + ": " + SDL_GetError());
    if (s) SDL_FreeSurface(s);
    return ok;
}

}  // namespace plat
