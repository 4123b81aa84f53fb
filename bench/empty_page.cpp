// The baseline of the web page's first frame: the least an SDL2 page does to show a frame. Built
// like the game's page, it starts the same subsystems, opens the same window and renderer, and
// presents a cleared frame on every animation frame.
#include <emscripten.h>

#include <cstring>

#include "SDL.h"

namespace {

SDL_Renderer* renderer = nullptr;

void silence(void*, Uint8* stream, int len) {
    std::memset(stream, 0, size_t(len));
}

void frame() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    SDL_SetRenderDrawColor(renderer, 30, 36, 74, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
}

}  // namespace

int main(int argc, char** argv) {
    int w = 540, h = 960;
    if (argc == 3 && std::strcmp(argv[1], "--size") == 0) SDL_sscanf(argv[2], "%dx%d", &w, &h);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = silence;
        SDL_AudioDeviceID audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, SDL_AUDIO_ALLOW_ANY_CHANGE);
        if (audio) SDL_PauseAudioDevice(audio, 0);
    }
    SDL_Window* window = SDL_CreateWindow("Octogrid", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return 1;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return 1;
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
