#include "platform/sdl/Paths.h"

#include <cstdlib>
#include <filesystem>

#include "SDL.h"

namespace plat {

namespace {

std::string sdlString(char* s) {
    std::string out = s ? s : "";
    SDL_free(s);
    return out;
}

}  // namespace

std::string defaultDataDir() {
    std::string dir = sdlString(SDL_GetPrefPath("", "octogrid"));
    if (dir.empty()) {
        SDL_Log("no per-user data folder (%s); saving in ./octogrid-data/", SDL_GetError());
        return "octogrid-data/";
    }
    return dir;
}

std::string defaultCacheDir() {
#ifdef __EMSCRIPTEN__
    // A page keeps none: at a phone's density the atlas is tens of megabytes, more than a browser's
    // storage should hold for it, and reading it back from there takes as long as drawing it.
    return "";
#else
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/octogrid";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::string(home) + "/.cache/octogrid";
    return defaultDataDir() + "cache";
#endif
}

std::string findAssetsDir() {
    if (const char* env = std::getenv("OCTOGRID_ASSETS"); env && *env) return env;
    namespace fs = std::filesystem;
    std::error_code ec;
    // SDL's base path ends in '/'; it is empty where there is no such thing (Android).
    const std::string base = sdlString(SDL_GetBasePath());
    if (!base.empty()) {
        // The installed layout is looked up relative to bin/, so an install moved with --prefix
        // or DESTDIR still finds its data.
        for (const std::string& candidate : {base + "assets", base + "../share/octogrid/assets"}) {
            if (fs::is_directory(candidate, ec)) return fs::path(candidate).lexically_normal().string();
        }
    }
    return "assets";
}

}  // namespace plat
