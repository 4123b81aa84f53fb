// Start-up time and peak memory of the game against the bare SDL2 program, at two window sizes.
// Usage: octo_startup_bench GAME BARE PROBE [PAIRS] [--renderer NAME]
//
// A start is timed from the spawn to the first frame shown: PROBE (present_probe.cpp) is preloaded
// into both programs, reports the clock at their first SDL_RenderPresent and ends them there. The
// two programs run alternately in pairs (the first of a pair alternates too), and what is reported
// is the median of the pair ratios with their spread: on a shared machine the speed drifts, but
// two starts a few milliseconds apart see the same machine.
//
// "first start" empties the game's cache folder before every game start; "start" is every later
// start, which finds what a first session left there (one run of two seconds, as a player's first
// look: the labels of its first second are kept too). Peak memory lets the game run 30 frames, and
// both programs end on their own. "menu start" times the menu's start against the classic screen's.
// A missed target is reported on its line; the exit status is non-zero only when a program failed.
// With --renderer (opengl, opengles2) both programs draw through that renderer of SDL in a window on
// the X server OCTO_GL_DISPLAY names (DISPLAY when it is unset), and only the two start rows are timed;
// without either they are skipped.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Run {
    double ms = 0;      // spawn to the presented frame
    double peakMb = 0;  // the process's peak resident memory
    bool ok = false;
};

int64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Starts `command` with the probe preloaded and waits for its report and its end; with `presentAt` 0,
// without the probe, to its own end.
Run runOnce(const std::vector<std::string>& command, const std::string& probe, int presentAt,
            const std::string& cacheHome) {
    Run run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) && std::strncmp(*e, "XDG_CACHE_HOME=", 15)) env.push_back(*e);
    if (presentAt > 0) {
        env.push_back("LD_PRELOAD=" + probe);
        env.push_back("OCTO_PROBE_FD=" + std::to_string(fds[1]));
        env.push_back("OCTO_PROBE_AT=" + std::to_string(presentAt));
    }
    env.push_back("XDG_CACHE_HOME=" + cacheHome);
    std::vector<char*> envp, argv;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int64_t start = nowNs();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return run;
    }
    int64_t shown = 0;
    const bool reported = read(fds[0], &shown, sizeof shown) == sizeof shown;
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.ms = double(shown - start) / 1e6;
    run.peakMb = double(usage.ru_maxrss) / 1024.0;  // KiB on Linux
    run.ok = (reported || presentAt == 0) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const size_t i = size_t(at);
    return i + 1 < v.size() ? v[i] + (v[i + 1] - v[i]) * (at - double(i)) : v[i];
}

std::string spread(const std::vector<double>& v, const char* format) {
    char out[160];
    const std::string f =
        std::string("quartiles ") + format + "-" + format + ", range " + format + "-" + format;
    std::snprintf(out, sizeof out, f.c_str(), quantile(v, 0.25), quantile(v, 0.75), quantile(v, 0),
                  quantile(v, 1));
    return out;
}

struct Programs {
    std::vector<std::string> game, bare, session;  // session: the game for two seconds
    std::string probe;
};

// Pairs of (game, bare) starts; `fresh` empties the cache folder before each game start.
bool timePairs(const Programs& p, const std::string& cache, int pairs, bool fresh, const std::string& what,
               const char* size) {
    std::vector<double> game, bare, ratio;
    if (!fresh && !runOnce(p.session, p.probe, 0, cache).ok) {
        std::fprintf(stderr, "startup: a first session of %s failed\n", p.game[0].c_str());
        return false;
    }
    for (int i = -1; i < pairs; ++i) {  // one untimed pair warms the file cache
        Run g, b;
        for (int k = 0; k < 2; ++k) {
            if ((k == 0) == (i % 2 == 0)) {
                if (fresh) fs::remove_all(cache);
                // A first start keeps the atlas once it has drawn all of it, behind its first frame:
                // the untimed start before the later ones runs to its own end to leave it there.
                g = runOnce(p.game, p.probe, fresh || i >= 0 ? 1 : 0, cache);
            } else {
                b = runOnce(p.bare, p.probe, 1, cache);
            }
        }
        if (!g.ok || !b.ok) {
            std::fprintf(stderr, "startup: %s did not show a frame\n", (!g.ok ? p.game : p.bare)[0].c_str());
            return false;
        }
        if (i < 0) continue;
        game.push_back(g.ms);
        bare.push_back(b.ms);
        ratio.push_back(g.ms / b.ms);
    }
    const double r = quantile(ratio, 0.5);
    // A first start draws what the first screen shows; a later one reads it back.
    const double target = fresh ? 1.75 : 1.3;
    std::printf("%-11s %-9s game %6.1f ms, bare %5.1f ms, ratio %.2f (%s; %d pairs) target <= %.2f %s\n",
                what.c_str(), size, quantile(game, 0.5), quantile(bare, 0.5), r,
                spread(ratio, "%.2f").c_str(), pairs, target, r <= target ? "ok" : "MISSED");
    return true;
}

bool peakMemory(const Programs& p, const std::string& cache, int pairs, double target, const char* size) {
    std::vector<double> game, bare, extra;
    for (int i = 0; i < pairs; ++i) {
        std::vector<std::string> thirty = p.game;
        *(std::find(thirty.begin(), thirty.end(), std::string("--frames")) + 1) = "30";
        const Run g = runOnce(thirty, p.probe, 0, cache), b = runOnce(p.bare, p.probe, 0, cache);
        if (!g.ok || !b.ok) {
            std::fprintf(stderr, "memory: %s did not show its frames\n",
                         (!g.ok ? p.game : p.bare)[0].c_str());
            return false;
        }
        game.push_back(g.peakMb);
        bare.push_back(b.peakMb);
        extra.push_back(g.peakMb - b.peakMb);
    }
    const double e = quantile(extra, 0.5);
    std::printf(
        "%-11s %-9s game %6.1f MB, bare %5.1f MB, extra %+.1f MB (%s; %d pairs) target <= +%.0f MB %s\n",
        "peak memory", size, quantile(game, 0.5), quantile(bare, 0.5), e, spread(extra, "%+.1f").c_str(),
        pairs, target, e <= target ? "ok" : "MISSED");
    return true;
}

// The menu's start (its 300 stage buttons built) against the classic screen's, in pairs as above; both
// find the cache the earlier starts left.
bool timeMenu(const Programs& p, const std::string& cache, int pairs, const char* size) {
    std::vector<std::string> menu = p.game, classic = p.game;
    menu.insert(menu.end(), {"--screen", "MAIN"});
    classic.insert(classic.end(), {"--screen", "CLASSIC"});
    std::vector<double> menuMs, classicMs, ratio;
    for (int i = -1; i < pairs; ++i) {
        Run m, c;
        for (int k = 0; k < 2; ++k) {
            if ((k == 0) == (i % 2 == 0))
                m = runOnce(menu, p.probe, 1, cache);
            else
                c = runOnce(classic, p.probe, 1, cache);
        }
        if (!m.ok || !c.ok) {
            std::fprintf(stderr, "startup: the %s did not show a frame\n", !m.ok ? "menu" : "classic screen");
            return false;
        }
        if (i < 0) continue;
        menuMs.push_back(m.ms);
        classicMs.push_back(c.ms);
        ratio.push_back(m.ms / c.ms);
    }
    std::printf("%-11s %-9s menu %6.1f ms, classic %5.1f ms, ratio %.2f (%s; %d pairs)\n", "menu start", size,
                quantile(menuMs, 0.5), quantile(classicMs, 0.5), quantile(ratio, 0.5),
                spread(ratio, "%.2f").c_str(), pairs);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s GAME BARE PROBE [PAIRS]\n", argv[0]);
        return 2;
    }
    const int pairs = argc > 4 && argv[4][0] != '-' ? std::max(1, std::atoi(argv[4])) : 15;
    std::string renderer;
    for (int i = 4; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--renderer") == 0) renderer = argv[i + 1];
    if (!renderer.empty()) {
        const char* display = std::getenv("OCTO_GL_DISPLAY");
        if (!display || !*display) display = std::getenv("DISPLAY");
        if (!display || !*display) {
            std::printf(
                "start on %s: skipped, no X server (OCTO_GL_DISPLAY and DISPLAY are unset; ./run "
                "bench starts one)\n",
                renderer.c_str());
            return 0;
        }
        setenv("DISPLAY", display, 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_RENDER_DRIVER", renderer.c_str(), 1);
    } else {
        // Without a GPU, SDL's default path emulates GL in software, which would hide our own costs.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    }
    // Probing for a sound card takes anywhere from 10 to 100 ms on a machine without one, which
    // would drown both figures in noise.
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    // Saved values and the cache go to fresh folders, so nothing of the player's is read or touched.
    char scratchTemplate[] = "/tmp/octogrid-bench-XXXXXX";
    const char* scratch = mkdtemp(scratchTemplate);
    if (!scratch) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string data = std::string(scratch) + "/data", cache = std::string(scratch) + "/cache";
    const std::string session = std::string(scratch) + "/session.script";
    if (FILE* f = std::fopen(session.c_str(), "w")) {
        std::fputs("at 2 quit\n", f);
        std::fclose(f);
    }
    bool ok = true;
    struct Size {
        const char* name;
        double memoryTarget;
    };
    for (const Size size : {Size{"540x960", 8}, Size{"1080x2340", 16}}) {
        Programs p;
        p.probe = argv[3];
        // The game's own first screen, as a player starts it. The frame limit only ends a run whose
        // probe failed to.
        p.game = {argv[1], "--size", size.name, "--frames", "60", "--data-dir", data};
        p.bare = {argv[2], "--size", size.name};
        p.session = {argv[1], "--size", size.name, "--data-dir", data, "--script", session};
        fs::remove_all(cache);
        const std::string on = renderer.empty() ? "" : " " + renderer;
        ok = ok && timePairs(p, cache, pairs, true, "first start" + on, size.name) &&
             timePairs(p, cache, pairs, false, "start" + on, size.name);
        if (renderer.empty())
            ok = ok && peakMemory(p, cache, std::max(3, pairs / 3), size.memoryTarget, size.name) &&
                 timeMenu(p, cache, pairs, size.name);
    }
    fs::remove_all(scratch);
    return ok ? 0 : 1;
}
