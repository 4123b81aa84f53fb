// octo_longplay: long play for as many games as asked. Plays game after game, each from its own seed, on
// --jobs processes until --games are played or --seconds have passed, and stops at the first broken
// invariant with the seed that reproduces it. Every --runtime-every-th seed is played through the
// running game (1: all, 0: none), the others through the rules alone.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/longplay/LongPlay.h"

namespace {

// Games first..first+count-1 in this process; the figures go to `out` as one line.
long runtimeEvery = 4;

int playRange(uint32_t first, long count, long step, double seconds, FILE* out) {
    const auto start = std::chrono::steady_clock::now();
    longplay::Figures figures;
    for (long i = 0; i < count; i += step) {
        if (seconds > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
            break;
        const uint32_t seed = first + uint32_t(i);
        // Printed first, so that a sanitizer's abort still names the seed.
        std::fprintf(stderr, "longplay: seed %u\n", seed);
        const bool running = runtimeEvery > 0 && seed % uint32_t(runtimeEvery) == 0;
        if (auto failure = running ? longplay::play(seed, figures)
                                   : longplay::playByRules(seed, OCTO_MAP_DIR, figures)) {
            std::fprintf(out,
                         "FAIL %s\nreproduce with: octo_longplay --seed %u --games 1 --runtime-every %d\n",
                         failure->c_str(), seed, running ? 1 : 0);
            std::fflush(out);
            return 1;
        }
        if (figures.games % 100 == 0)
            std::fprintf(stderr, "longplay: worker %u: %s\n", first, figures.text().c_str());
    }
    std::fprintf(out, "%ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld\n", figures.games, figures.byRules,
                 figures.classicGames, figures.stageGames, figures.stagesWon, figures.gamesLost,
                 figures.continues, figures.placements, figures.linesCleared, figures.frames,
                 figures.bestScore);
    std::fflush(out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    long games = 1000, jobs = 1;
    double seconds = 0;
    uint32_t seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--games")
            games = std::atol(value);
        else if (option == "--jobs")
            jobs = std::max(1L, std::atol(value));
        else if (option == "--runtime-every")
            runtimeEvery = std::atol(value);
        else if (option == "--seconds")
            seconds = std::atof(value);
        else if (option == "--seed")
            seed = uint32_t(std::strtoul(value, nullptr, 10));
        else {
            std::fprintf(stderr,
                         "usage: octo_longplay [--games N] [--seconds S] [--jobs J] [--seed FIRST] "
                         "[--runtime-every N]\n");
            return 2;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    // Each worker plays every jobs-th seed and reports through its own pipe.
    std::vector<std::pair<pid_t, FILE*>> workers;
    for (long j = 0; j < jobs; ++j) {
        int fds[2];
        if (::pipe(fds) != 0) return 1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            FILE* out = ::fdopen(fds[1], "w");
            std::exit(playRange(seed + uint32_t(j), games - j, jobs, seconds, out));
        }
        ::close(fds[1]);
        workers.push_back({pid, ::fdopen(fds[0], "r")});
    }
    longplay::Figures total;
    int failed = 0;
    for (auto& [pid, in] : workers) {
        std::string text;
        char buf[4096];
        while (size_t n = std::fread(buf, 1, sizeof buf, in)) text.append(buf, n);
        std::fclose(in);
        int status = 0;
        ::waitpid(pid, &status, 0);
        longplay::Figures f;
        if (text.rfind("FAIL ", 0) == 0) {
            std::printf("longplay: %s", text.c_str() + 5);
            failed = 1;
        } else if (std::sscanf(text.c_str(), "%ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld", &f.games,
                               &f.byRules, &f.classicGames, &f.stageGames, &f.stagesWon, &f.gamesLost,
                               &f.continues, &f.placements, &f.linesCleared, &f.frames, &f.bestScore) == 11 &&
                   WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            total.add(f);
        } else {
            std::printf(
                "longplay: a worker ended without its figures (status %d): see the sanitizer's report "
                "above\n",
                status);
            failed = 1;
        }
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("longplay: %s in %.0f s, %s\n", total.text().c_str(), took,
                failed ? "FAULT FOUND" : "no fault");
    return failed;
}
