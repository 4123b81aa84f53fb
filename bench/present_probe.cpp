// Preloaded into a program under test (LD_PRELOAD): at the program's first SDL_RenderPresent (or the
// OCTO_PROBE_AT-th) it writes the monotonic clock, in nanoseconds, to the descriptor named by
// OCTO_PROBE_FD and ends the process at once. So a start is timed from the spawn to the first frame shown,
// the same way for the game and for the bare program, and nothing of either program's shut-down is counted.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

struct SDL_Renderer;

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    using Present = void (*)(SDL_Renderer*);
    static const auto real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    if (real) real(renderer);
    const char* fd = std::getenv("OCTO_PROBE_FD");
    if (!fd) return;
    static long presents = 0;
    const char* at = std::getenv("OCTO_PROBE_AT");
    if (++presents < (at ? std::atol(at) : 1)) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t ns = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    const int out = std::atoi(fd);
    if (write(out, &ns, sizeof ns) != sizeof ns) _exit(3);
    _exit(0);
}
