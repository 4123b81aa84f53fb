// Most players draw through a GPU: the real program's screenshots through SDL's OpenGL renderer (and
// OpenGL ES 2) must show what the software renderer's show. Those renderers take the mirrored halves
// as flips and upload every picture in its own format, so the same screens go down other paths. They
// need an X server with OpenGL: the one OCTO_GL_DISPLAY names (`./run test` starts Xvfb, whose Mesa draws
// in software), else DISPLAY's; without one the test is skipped and says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "SDL.h"
#include "SDL_image.h"

namespace {

namespace fs = std::filesystem;

// The program with `driver` and `args`, bounded so that a hung X server fails the test instead of
// stalling it; the output goes to `log`. Under the sanitizers, D-Bus and Mesa, which SDL loads for an X
// server, keep allocations to the end that LeakSanitizer would report as the program's: leaks are
// looked for in the software run, whose program is the same but for the renderer.
int runGame(const std::string& display, const std::string& driver, const std::string& args,
            const fs::path& log) {
    const std::string leaks = driver == "software" ? "" : "ASAN_OPTIONS=detect_leaks=0 ";
    const std::string command =
        "timeout -k 5 600 env DISPLAY='" + display + "' SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy " + leaks +
        "SDL_RENDER_DRIVER=" + driver + " '" + OCTO_GAME_BINARY "' " + args + " >'" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Difference {
    int width = 0, height = 0;  // of the first picture; 0 when either cannot be read or the sizes differ
    int largest = 0;            // the largest difference of one channel
    double offShare = 0;        // pixels with a channel off by more than kNear, of all
};

// A channel this close is the same colour: GPUs blend and sample with their own rounding.
constexpr int kNear = 12;

Difference compare(const fs::path& a, const fs::path& b) {
    Difference d;
    SDL_Surface* loadedA = IMG_Load(a.c_str());
    SDL_Surface* loadedB = IMG_Load(b.c_str());
    SDL_Surface* pa = loadedA ? SDL_ConvertSurfaceFormat(loadedA, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_Surface* pb = loadedB ? SDL_ConvertSurfaceFormat(loadedB, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (pa && pb && pa->w == pb->w && pa->h == pb->h) {
        d.width = pa->w;
        d.height = pa->h;
        long off = 0;
        for (int y = 0; y < pa->h; ++y) {
            const auto* ra = static_cast<const uint8_t*>(pa->pixels) + y * pa->pitch;
            const auto* rb = static_cast<const uint8_t*>(pb->pixels) + y * pb->pitch;
            for (int x = 0; x < pa->w; ++x) {
                int worst = 0;
                for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(ra[x * 4 + c] - rb[x * 4 + c]));
                d.largest = std::max(d.largest, worst);
                off += worst > kNear;
            }
        }
        d.offShare = double(off) / (double(pa->w) * pa->h);
    }
    for (SDL_Surface* s : {loadedA, loadedB, pa, pb}) SDL_FreeSurface(s);
    return d;
}

TEST(AcceleratedShots, EveryScreenshotThroughOpenGlAndOpenGlEsMatchesTheSoftwareRenderers) {
    const char* named = std::getenv("OCTO_GL_DISPLAY");
    if (!named || !*named) named = std::getenv("DISPLAY");
    if (!named || !*named)
        GTEST_SKIP()
            << "no X server (OCTO_GL_DISPLAY and DISPLAY are unset); ./run test starts Xvfb for this test";
    const std::string display = named;
    const fs::path root = fs::temp_directory_path() / ("octo-accelerated-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);

    // Only renderers that this X server can make are compared; the first must be there.
    std::vector<std::string> drivers;
    for (const std::string driver : {"opengl", "opengles2"}) {
        const fs::path log = root / (driver + "-probe.log");
        if (runGame(display, driver, "--headless --frames 1 --data-dir '" + (root / "probe").string() + "'",
                    log) == 0) {
            drivers.push_back(driver);
        } else if (driver == "opengl") {
            const std::string why = readAll(log);
            fs::remove_all(root);
            GTEST_SKIP() << "no OpenGL renderer on the X server " << display << ": " << why;
        }
    }

    std::vector<std::string> all = drivers;
    all.push_back("software");
    std::vector<std::future<int>> runs;
    for (const std::string& driver : all)
        runs.push_back(std::async(std::launch::async, [&root, &display, driver] {
            return runGame(display, driver, "--shots '" + (root / driver).string() + "'",
                           root / (driver + ".log"));
        }));
    for (size_t i = 0; i < runs.size(); ++i)
        ASSERT_EQ(runs[i].get(), 0) << all[i] << ":\n" << readAll(root / (all[i] + ".log"));

    for (const std::string& driver : drivers) {
        int compared = 0;
        for (const auto& entry : fs::directory_iterator(root / "software")) {
            const fs::path other = root / driver / entry.path().filename();
            SCOPED_TRACE(driver + " " + entry.path().filename().string());
            const Difference d = compare(entry.path(), other);
            ASSERT_GT(d.width, 0) << "missing, unreadable or of another size: " << other;
            // A GPU blends and stretches with its own rounding, a few pixels apart at most; a picture
            // misplaced, missing, mirrored the wrong way or of another colour is off over far more.
            EXPECT_LT(d.offShare, 0.0005) << "largest difference " << d.largest;
            ++compared;
        }
        // Every shot, and no shot that the software renderer did not make.
        EXPECT_GT(compared, 0);
        EXPECT_EQ(std::distance(fs::directory_iterator(root / driver), fs::directory_iterator()), compared);
    }
    fs::remove_all(root);
}

}  // namespace
