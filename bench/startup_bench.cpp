// Start-up time and peak memory of the game against the bare SDL2 program, measured in one run.
// Usage: octo_startup_bench GAME BARE [RUNS]
// Each program is started RUNS times, alternating, from spawn to exit; the medians are compared.
// A missed target is reported on its line; the exit status is non-zero only when a program failed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double ms = 0;
    double peakMb = 0;
    int status = 0;
};

Run runOnce(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        run.status = -1;
        return run;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    run.peakMb = double(usage.ru_maxrss) / 1024.0;  // KiB on Linux
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s GAME BARE [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
    // Without a GPU, SDL's default path emulates GL in software, which would hide our own costs.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    // Probing for a sound card takes anywhere from 10 to 100 ms on a machine without one, which
    // would drown both figures in noise.
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    // Saved values go to a fresh folder, so every start is a first start and nothing of the
    // player's is touched.
    char dataTemplate[] = "/tmp/octogrid-bench-XXXXXX";
    const char* dataDir = mkdtemp(dataTemplate);
    if (!dataDir) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::vector<std::string> game = {argv[1], "--screen",   "CLASSIC", "--frames",
                                           "1",     "--data-dir", dataDir};
    const std::vector<std::string> bare = {argv[2]};

    std::vector<double> gameMs, bareMs, gameMb, bareMb;
    int failed = 0;
    // One untimed start of each warms the file cache.
    for (int i = -1; i < runs && !failed; ++i) {
        for (const auto* command : {&game, &bare}) {
            const Run run = runOnce(*command);
            if (run.status != 0) {
                std::fprintf(stderr, "startup: %s exited with status %d\n", (*command)[0].c_str(),
                             run.status);
                failed = 1;
                break;
            }
            if (i < 0) continue;
            (command == &game ? gameMs : bareMs).push_back(run.ms);
            (command == &game ? gameMb : bareMb).push_back(run.peakMb);
        }
        std::filesystem::remove_all(std::filesystem::path(dataDir));
        std::filesystem::create_directory(std::filesystem::path(dataDir));
    }
    std::filesystem::remove_all(std::filesystem::path(dataDir));
    if (failed) return 1;

    const double gameTime = median(gameMs), bareTime = median(bareMs);
    const double ratio = gameTime / bareTime;
    const double gameMem = median(gameMb), bareMem = median(bareMb);
    const double extra = gameMem - bareMem;
    const bool timeOk = ratio <= 2.0, memOk = extra <= 10.0;
    std::printf("startup: game %.1f ms, bare %.1f ms, ratio %.2f (target <= 2.0) %s\n", gameTime, bareTime,
                ratio, timeOk ? "ok" : "MISSED");
    std::printf("memory: game %.1f MB, bare %.1f MB, difference %+.1f MB (target <= +10 MB) %s\n", gameMem,
                bareMem, extra, memOk ? "ok" : "MISSED");
    std::printf("(medians of %d starts each, alternating)\n", runs);
    return 0;
}
