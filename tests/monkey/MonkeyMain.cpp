// octo_monkey: the monkey for as long as asked. Runs seed after seed (each a fresh game of --frames
// frames) until --seconds of wall time have passed or --runs runs are done, and stops at the first
// broken invariant with the seed that reproduces it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/monkey/Monkey.h"

int main(int argc, char** argv) {
    double seconds = 60;
    long frames = 3600, runs = 0;
    uint32_t seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--seconds")
            seconds = std::atof(value);
        else if (option == "--frames")
            frames = std::atol(value);
        else if (option == "--seed")
            seed = uint32_t(std::strtoul(value, nullptr, 10));
        else if (option == "--runs")
            runs = std::atol(value);
        else {
            std::fprintf(stderr, "usage: octo_monkey [--seconds S] [--frames F] [--seed N] [--runs R]\n");
            return 2;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    monkey::Figures figures;
    for (long run = 0; (runs ? run < runs : elapsed() < seconds); ++run, ++seed) {
        // Printed first, so that a sanitizer's abort still names the seed.
        std::fprintf(stderr, "monkey: seed %u\n", seed);
        if (auto failure = monkey::play(seed, frames, figures)) {
            std::printf("monkey: seed %u, %s\nreproduce with: octo_monkey --seed %u --runs 1 --frames %ld\n",
                        seed, failure->c_str(), seed, frames);
            return 1;
        }
    }
    std::printf("monkey: no fault in %.0f s: %s\n", elapsed(), figures.text().c_str());
    return 0;
}
