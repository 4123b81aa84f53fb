/*
 * Creates the platform backends and hands them out as eng::Platform, so callers needn't know the
 * concrete classes. The window backend can be made and opened in one call, or made first with its
 * expected options and opened later by openSdlPlatform.
 */
#include "platform/Backends.h"

#include <cstring>

#include "SDL.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/SdlPlatform.h"

namespace plat {

bool answersAndroid(const PlatformOptions& options) {
    // Any override from 0 up decides alone, and only 1 means Android; a negative one asks SDL.
    if (options.androidOverride >= 0) return options.androidOverride == 1;
    return std::strcmp(SDL_GetPlatform(), "Android") == 0;
}

bool tellPlayer(const std::string& text) {
    // SDL returns 0 on success; the null parent lets the box show without a game window.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Octogrid", text.c_str(), nullptr) == 0;
}

std::unique_ptr<eng::Platform> makeSdlPlatform(const PlatformOptions& options) {
    auto platform = std::make_unique<SdlPlatform>();
    if (!platform->open(options)) return nullptr;
    return platform;
}

std::unique_ptr<eng::Platform> makeUnopenedSdlPlatform(const PlatformOptions& options) {
    auto platform = std::make_unique<SdlPlatform>();
    platform->expect(options);
    return platform;
}

bool openSdlPlatform(eng::Platform& platform, const PlatformOptions& options) {
    // The caller holds only the interface, so the cast checks that this is the window backend; a
    // headless one is refused.
    auto* sdl = dynamic_cast<SdlPlatform*>(&platform);
    if (!sdl) {
        SDL_Log("only a window's backend opens a window");
        return false;
    }
    return sdl->open(options);
}

std::unique_ptr<eng::Platform> makeHeadlessPlatform(const PlatformOptions& options) {
    auto platform = std::make_unique<HeadlessPlatform>();
    if (!platform->open(options)) return nullptr;
    return platform;
}

}  // namespace plat
