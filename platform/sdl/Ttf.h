#pragma once
// SDL2_ttf, opened on a thread of its own while the window starts: it and the shaping libraries it
// brings (harfbuzz, glib, graphite) take milliseconds to map and relocate, which making the window, its
// renderer and the first pictures hides. In a browser it is linked in.
#include <string>

#include "SDL_ttf.h"

namespace plat {

struct Ttf {
    decltype(&::TTF_Init) init = nullptr;
    decltype(&::TTF_Quit) quit = nullptr;
    decltype(&::TTF_OpenFontRW) openFontRw = nullptr;
    decltype(&::TTF_CloseFont) closeFont = nullptr;
    decltype(&::TTF_SetFontHinting) setFontHinting = nullptr;
    decltype(&::TTF_SetFontSize) setFontSize = nullptr;
    decltype(&::TTF_SetFontWrappedAlign) setFontWrappedAlign = nullptr;
    decltype(&::TTF_SetFontOutline) setFontOutline = nullptr;
    decltype(&::TTF_RenderUTF8_Blended_Wrapped) renderUtf8BlendedWrapped = nullptr;
};

// Starts loading the library, once; returns at once.
void loadTtfSoon();
// The library, waiting for the load to end (and starting it if nothing has); null, with `error` set,
// when it cannot be loaded.
const Ttf* ttf(std::string& error);

}  // namespace plat
