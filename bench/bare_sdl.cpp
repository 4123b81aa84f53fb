// The baseline for the start-up benchmark: the least an SDL2 game does to show its first frame.
// It starts the same subsystems, opens the same window and renderer, and presents one cleared frame.
// Usage: bare_sdl [--size WxH]   (default 540x960, the game's default)
#include <cstdio>
#include <cstring>

#include "SDL.h"

namespace {

void silence(void*, Uint8* stream, int len) {
    std::memset(stream, 0, size_t(len));
}

}  // namespace

int main(int argc, char** argv) {
    int width = 540, height = 960;
    if (argc == 3 && std::strcmp(argv[1], "--size") == 0 &&
        (std::sscanf(argv[2], "%dx%d", &width, &height) != 2 || width < 16 || height < 16))
        return 2;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    // Like the game: sound is optional, and its device is opened when there is one.
    SDL_AudioDeviceID audio = 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = silence;
        audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, SDL_AUDIO_ALLOW_ANY_CHANGE);
        if (audio) SDL_PauseAudioDevice(audio, 0);
    }
    SDL_Window* window = SDL_CreateWindow("Octogrid", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return 1;
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return 1;
    SDL_PumpEvents();
    SDL_SetRenderDrawColor(renderer, 30, 36, 74, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    if (audio) SDL_CloseAudioDevice(audio);
    SDL_Quit();
    return 0;
}
