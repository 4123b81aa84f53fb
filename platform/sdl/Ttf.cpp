/*
 * Collects the SDL_ttf functions into one table, shared by all callers. `loadTtfSoon` starts the
 * load in parallel, and `ttf` waits for its result, then returns a pointer to the table or the
 * reason there is none.
 */
#include "platform/sdl/Ttf.h"

#include <future>
#include <mutex>
#include <optional>
#include <type_traits>

#include "engine/Parallel.h"

namespace plat {

namespace {

struct Loaded {
    std::optional<Ttf> ttf;
    std::string error;
};

Loaded load() {
    Loaded out;
    Ttf t;
#ifdef __EMSCRIPTEN__
    t = {&::TTF_Init,
         &::TTF_Quit,
         &::TTF_OpenFontRW,
         &::TTF_CloseFont,
         &::TTF_SetFontHinting,
         &::TTF_SetFontSize,
         &::TTF_SetFontWrappedAlign,
         &::TTF_SetFontOutline,
         &::TTF_RenderUTF8_Blended_Wrapped};
#else
    void* library = nullptr;
    // The first name that opens wins; if none does, the error is that of the last one tried.
    for (const char* name :
         {"libSDL2_ttf-2.0.so.0", "libSDL2_ttf.so", "libSDL2_ttf-2.0.0.dylib", "SDL2_ttf.dll"})
        if ((library = SDL_LoadObject(name))) break;
    if (!library) {
        out.error = std::string("SDL2_ttf cannot be loaded: ") + SDL_GetError();
        return out;
    }
    bool found = true;
    // Keeps the first missing name as the error; one miss is enough to withhold the whole table.
    auto bind = [&](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)> >(SDL_LoadFunction(library, name));
        if (!function && found) out.error = std::string("SDL2_ttf has no ") + name;
        found = found && function;
    };
    bind(t.init, "TTF_Init");
    bind(t.quit, "TTF_Quit");
    bind(t.openFontRw, "TTF_OpenFontRW");
    bind(t.closeFont, "TTF_CloseFont");
    bind(t.setFontHinting, "TTF_SetFontHinting");
    bind(t.setFontSize, "TTF_SetFontSize");
    bind(t.setFontWrappedAlign, "TTF_SetFontWrappedAlign");
    bind(t.setFontOutline, "TTF_SetFontOutline");
    bind(t.renderUtf8BlendedWrapped, "TTF_RenderUTF8_Blended_Wrapped");
    if (!found) return out;
#endif
    out.ttf = t;
    return out;
}

std::mutex lock;
// Holds the result itself, so pointers handed out by `ttf` stay good after the call.
std::shared_future<Loaded> loading;

}  // namespace

void loadTtfSoon() {
    std::lock_guard<std::mutex> g(lock);
    // The lock makes callers on several threads share one load.
    if (!loading.valid()) loading = eng::inParallel(load).share();
}

const Ttf* ttf(std::string& error) {
    loadTtfSoon();
    // Blocks until the load ends; later calls return at once.
    const Loaded& loaded = loading.get();
    error = loaded.error;
    return loaded.ttf ? &*loaded.ttf : nullptr;
}

}  // namespace plat
