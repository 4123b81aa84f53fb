// The cost of the game's frames against a baseline that draws the same pictures with raw SDL calls,
// every sprite already at its shown size, so that each copy is 1:1: the least any program could do
// to show those pictures. Three scenes of the classic screen, at 540x960 and 1080x2340:
//   idle    nothing moves
//   drag    a piece held over the board, its ghost and the marks of the lines it would clear shown,
//           the pointer moving a little every frame
//   ripple  the frames of a four-line clear, from the release on
//   scroll  the menu's strip of 300 stages dragged 30 units a frame (1800 a second); it is also
//           timed with the culling of what lies off screen switched off, and against "idle"
// The game runs headless (the window's renderer, drawing offscreen, a fixed 1/60 s step), so every
// run of a scene draws the very same frames.
//
//   octo_frame_bench [PAIRS]                  wall time: game and baseline alternately, PAIRS times per
//                                             scene; the median of the pair ratios with their spread
//   octo_frame_bench PAIRS --renderer NAME    the same through that renderer of SDL (opengl,
//                                             opengles2) on the X server OCTO_GL_DISPLAY (or
//                                             DISPLAY) names, each frame waited for; skipped
//                                             without either
//   octo_frame_bench --count SCENE SIZE game|base|unculled
//                                             one pass of one kind with callgrind collecting only around
//                                             it (run under valgrind --instr-atstart=no
//                                             --collect-atstart=no)
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/Game.h"
#include "app/Gestures.h"
#include "engine/Runtime.h"
#include "game/classic/ClassicManager.h"
#include "platform/headless/HeadlessPlatform.h"

namespace fs = std::filesystem;

namespace {

struct Size {
    int w, h;
    std::string name() const { return std::to_string(w) + "x" + std::to_string(h); }
};

struct Scene {
    std::string name;
    std::string script;
    int from = 0, to = 0;  // the measured frames
    std::string screen = "CLASSIC";
};

// A board one drop of the 3 x 3 square away from two rows and two columns, and the deal holding it.
const char* kFourLines =
    "at 0.2 board 00056000 00042000 00031000 00027000 00065000 00000000 12300045 67100023\n"
    "at 0.2 deal 8 25 7\n";

// A folder of its own for each run: the instruction counts run several at once, and one game's
// folder lock or clean-up must not end another's.
std::string dataDir() {
    static const std::string dir =
        (fs::temp_directory_path() / ("octogrid-frame-bench-" + std::to_string(::getpid()))).string();
    return dir;
}

app::Options optionsFor(Size size, const std::string& script, const std::string& screen = "CLASSIC") {
    app::Options o;
    o.headless = true;
    o.width = size.w;
    o.height = size.h;
    o.screen = screen;
    o.seed = 1;
    o.dataDir = dataDir();
    o.scriptText = script;
    static std::stringstream sink;
    o.out = &sink;
    return o;
}

// The scenes at one size. The pointer lines depend on the pieces and the screen, so a first game
// deals the pieces and measures them.
std::vector<Scene> scenes(Size size) {
    fs::remove_all(dataDir());
    app::Game probe(optionsFor(size, ""));
    eng::Runtime& rt = probe.runtime();
    rt.frame();
    auto* cm = rt.find<ClassicManager>("ClassicManager");
    cm->deal({8, 25, 7});
    for (int i = 0; i < 30; ++i) rt.frame();
    const BLOCK& square = *cm->pieces()[0];
    const eng::Vec2 over = app::pointerFor(rt, square, 3, 0);

    std::vector<Scene> out;
    out.push_back({"idle", "at 0.2 deal 25 8 21\n", 90, 120});
    std::string drag = std::string(kFourLines) + app::dropLines(rt, square, 3, 0, 0.8, 0.2, false);
    char line[128];
    for (int f = 70; f < 100; ++f) {
        std::snprintf(line, sizeof line, "at %.4f move %.4f %.4f\n", f / 60.0 + 1e-4,
                      double(over.x) + (f % 2 ? 1.5 : 0), double(over.y));
        drag += line;
    }
    out.push_back({"drag", drag, 70, 100});
    // The release lands at 1.0 s, frame 60; the ripple and the score's count-up follow.
    out.push_back(
        {"ripple", std::string(kFourLines) + app::dropLines(rt, square, 3, 0, 0.8, 0.2, true), 60, 100});
    // The menu settles for half a second, then a finger pressed low on the strip drags it up, a row
    // coming into view every few frames.
    std::string scroll = "at 0.5 press 0 -400\n";
    for (int f = 31; f <= 62; ++f) {
        std::snprintf(line, sizeof line, "at %.4f move 0 %d\n", f / 60.0 + 1e-4, -400 + 30 * (f - 30));
        scroll += line;
    }
    out.push_back({"scroll", scroll, 32, 62, "MAIN"});
    return out;
}

std::unique_ptr<app::Game> startScene(Size size, const Scene& scene, bool culling = true) {
    fs::remove_all(dataDir());
    auto game = std::make_unique<app::Game>(optionsFor(size, scene.script, scene.screen));
    if (!game->ok()) return nullptr;
    game->runtime().setCulling(culling);
    for (int f = 0; f < scene.from; ++f) game->runtime().frame();
    return game;
}

// The scene's pictures with every sprite drawn beforehand at the size it is shown at.
class Baseline {
public:
    explicit Baseline(plat::HeadlessPlatform& platform)
        : platform_(platform), sdl_(platform.drawer().sdl()) {}
    ~Baseline() {
        for (auto& [key, texture] : scaled_) SDL_DestroyTexture(texture);
    }

    // Records the picture the game presented last.
    void capture(const eng::DrawList& frame) {
        std::vector<plat::RawQuad> quads;
        platform_.drawer().resolve(frame, quads);
        for (plat::RawQuad& q : quads) {
            ++copies_;
            const int w = int(std::lround(q.dst.w)), h = int(std::lround(q.dst.h));
            q.dst = {std::round(q.dst.x), std::round(q.dst.y), float(w), float(h)};
            if (q.src.w == w && q.src.h == h) {
                ++oneToOne_;
            } else {
                q.texture = atShownSize(q, w, h);
                q.src = {0, 0, w, h};
            }
        }
        frames_.push_back({frame.clear, std::move(quads)});
    }
    void replay(size_t i) const {
        plat::SdlRenderer::submit(sdl_, frames_[i].clear, frames_[i].quads);
        platform_.endFrame();
    }
    size_t frames() const { return frames_.size(); }
    int copies() const { return copies_; }
    int oneToOne() const { return oneToOne_; }

private:
    SDL_Texture* atShownSize(const plat::RawQuad& q, int w, int h) {
        const auto key = std::make_tuple(q.texture, q.src.x, q.src.y, q.src.w, q.src.h, w, h);
        auto it = scaled_.find(key);
        if (it != scaled_.end()) return it->second;
        SDL_Texture* t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        // An accelerated renderer's frames go to a texture too: drawing goes back there.
        SDL_Texture* frame = SDL_GetRenderTarget(sdl_);
        SDL_SetRenderTarget(sdl_, t);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 0);
        SDL_RenderClear(sdl_);
        SDL_BlendMode mode;
        SDL_GetTextureBlendMode(q.texture, &mode);
        SDL_SetTextureBlendMode(q.texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(q.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(q.texture, 255);
        SDL_RenderCopy(sdl_, q.texture, &q.src, nullptr);
        SDL_SetTextureBlendMode(q.texture, mode);
        SDL_SetRenderTarget(sdl_, frame);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        scaled_.emplace(key, t);
        return t;
    }

    struct Frame {
        eng::Color clear;
        std::vector<plat::RawQuad> quads;
    };
    plat::HeadlessPlatform& platform_;
    SDL_Renderer* sdl_;
    std::vector<Frame> frames_;
    std::map<std::tuple<SDL_Texture*, int, int, int, int, int, int>, SDL_Texture*> scaled_;
    int copies_ = 0, oneToOne_ = 0;
};

// The scene played once in a game that keeps its pictures for the baseline.
struct Recorded {
    std::unique_ptr<app::Game> game;
    std::unique_ptr<Baseline> baseline;
    int drawn = 0;  // frames the game drew (an unchanged frame need not be)
};

Recorded record(Size size, const Scene& scene) {
    Recorded r;
    r.game = startScene(size, scene);
    if (!r.game) return r;
    auto& platform = dynamic_cast<plat::HeadlessPlatform&>(r.game->platform());
    r.baseline = std::make_unique<Baseline>(platform);
    const long before = platform.presented();
    for (int f = scene.from; f < scene.to; ++f) {
        r.game->runtime().frame();
        r.baseline->capture(r.game->runtime().lastDrawList());
    }
    r.drawn = int(platform.presented() - before);
    return r;
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const size_t i = size_t(at);
    return i + 1 < v.size() ? v[i] + (v[i + 1] - v[i]) * (at - double(i)) : v[i];
}

// Frames of the game and of its baseline, each waited for: what the pairs compare.
void gameFrames(app::Game& game, int n) {
    auto& platform = dynamic_cast<plat::HeadlessPlatform&>(game.platform());
    for (int f = 0; f < n; ++f) {
        game.runtime().frame();
        platform.waitForDrawing();
    }
}
void baseFrames(const Baseline& baseline, plat::HeadlessPlatform& platform) {
    for (size_t f = 0; f < baseline.frames(); ++f) {
        baseline.replay(f);
        platform.waitForDrawing();
    }
}

// The renderer's name after the size, where it is not the software one.
std::string on;

// The scrolling menu with and without the culling, in pairs, against the idle classic frame: as the
// game runs it (an unchanged frame is not drawn again) and its picture drawn (the idle baseline).
void menuRow(Size size, const Scene& scene, int pairs, double idleMs, double idleDrawnMs) {
    const int n = scene.to - scene.from;
    std::vector<double> culled, unculled, saved;
    size_t items[2] = {0, 0};
    for (int i = 0; i < pairs; ++i) {
        for (int k = 0; k < 2; ++k) {
            const bool culling = (k == 0) == (i % 2 == 0);
            auto g = startScene(size, scene, culling);
            auto t0 = std::chrono::steady_clock::now();
            gameFrames(*g, n);
            auto t1 = std::chrono::steady_clock::now();
            (culling ? culled : unculled).push_back(seconds(t1 - t0) / n * 1e3);
            items[culling ? 0 : 1] = g->runtime().lastDrawList().items.size();
        }
        saved.push_back(100 * (1 - culled.back() / unculled.back()));
    }
    const double menu = quantile(culled, 0.5);
    std::printf(
        "menu   %-9s scrolling %6.3f ms, without culling %6.3f ms: culling saves %.0f %% (quartiles "
        "%.0f-%.0f; "
        "%zu draw items of %zu; %d pairs); idle classic %.3f ms, ratio %.1f; drawn %.3f ms, ratio %.2f\n",
        (size.name() + on).c_str(), menu, quantile(unculled, 0.5), quantile(saved, 0.5),
        quantile(saved, 0.25), quantile(saved, 0.75), items[0], items[1], pairs, idleMs,
        idleMs > 0 ? menu / idleMs : 0.0, idleDrawnMs, idleDrawnMs > 0 ? menu / idleDrawnMs : 0.0);
}

int wallTime(int pairs) {
    for (Size size : {Size{540, 960}, Size{1080, 2340}}) {
        double idleMs = 0, idleDrawnMs = 0;
        for (const Scene& scene : scenes(size)) {
            Recorded rec = record(size, scene);
            if (!rec.game) {
                std::printf("frame bench: the game did not start\n");
                return 1;
            }
            const int n = scene.to - scene.from;
            std::vector<double> game, base, ratio;
            for (int i = 0; i < pairs; ++i) {
                auto g = startScene(size, scene);
                auto t0 = std::chrono::steady_clock::now();
                gameFrames(*g, n);
                auto t1 = std::chrono::steady_clock::now();
                baseFrames(*rec.baseline, dynamic_cast<plat::HeadlessPlatform&>(rec.game->platform()));
                auto t2 = std::chrono::steady_clock::now();
                game.push_back(seconds(t1 - t0) / n * 1e3);
                base.push_back(seconds(t2 - t1) / n * 1e3);
                ratio.push_back(game.back() / base.back());
            }
            std::printf(
                "frame %-6s %-9s game %6.3f ms, baseline %6.3f ms, ratio %.2f (quartiles %.2f-%.2f, range "
                "%.2f-%.2f; %d pairs of %d frames); drawn %d of %d frames, copies 1:1 %d of %d\n",
                scene.name.c_str(), (size.name() + on).c_str(), quantile(game, 0.5), quantile(base, 0.5),
                quantile(ratio, 0.5), quantile(ratio, 0.25), quantile(ratio, 0.75), quantile(ratio, 0),
                quantile(ratio, 1), pairs, n, rec.drawn, n, rec.baseline->oneToOne(), rec.baseline->copies());
            if (scene.name == "idle") idleMs = quantile(game, 0.5), idleDrawnMs = quantile(base, 0.5);
            if (scene.name == "scroll") menuRow(size, scene, pairs, idleMs, idleDrawnMs);
        }
    }
    return 0;
}

// `kind` "game", "unculled" (the game, drawing what lies off screen too) or "base".
int count(const std::string& sceneName, const std::string& sizeName, const std::string& kind) {
    const bool game = kind != "base";
    for (Size size : {Size{540, 960}, Size{1080, 2340}}) {
        if (size.name() != sizeName) continue;
        for (const Scene& scene : scenes(size)) {
            if (scene.name != sceneName) continue;
            Recorded rec;
            std::unique_ptr<app::Game> g;
            if (game)
                g = startScene(size, scene, kind != "unculled");
            else
                rec = record(size, scene);
            if (!g && !rec.game) return 1;
            // Instrumented only here: the set-up runs at near native speed.
            CALLGRIND_START_INSTRUMENTATION;
            CALLGRIND_TOGGLE_COLLECT;
            if (game) {
                for (int f = scene.from; f < scene.to; ++f) g->runtime().frame();
            } else {
                for (size_t f = 0; f < rec.baseline->frames(); ++f) rec.baseline->replay(f);
            }
            CALLGRIND_TOGGLE_COLLECT;
            CALLGRIND_STOP_INSTRUMENTATION;
            std::printf("%d\n", scene.to - scene.from);
            return 0;
        }
    }
    std::printf("frame bench: no scene %s at %s\n", sceneName.c_str(), sizeName.c_str());
    return 2;
}

// The X server to draw through OpenGL on; null when there is none.
const char* glDisplay() {
    const char* display = std::getenv("OCTO_GL_DISPLAY");
    if (!display || !*display) display = std::getenv("DISPLAY");
    return display && *display ? display : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The games' own log lines would bury the figures.
    if (!std::freopen("/dev/null", "w", stderr)) return 1;
    int exitCode = 0;
    if (argc == 5 && std::strcmp(argv[1], "--count") == 0)
        exitCode = count(argv[2], argv[3], argv[4]);
    else if (argc == 4 && std::strcmp(argv[2], "--renderer") == 0 && !glDisplay())
        std::printf(
            "frames on %s: skipped, no X server (OCTO_GL_DISPLAY and DISPLAY are unset; ./run bench "
            "starts one)\n",
            argv[3]);
    else if (argc == 4 && std::strcmp(argv[2], "--renderer") == 0) {
        setenv("DISPLAY", glDisplay(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_RENDER_DRIVER", argv[3], 1);
        on = std::string(" ") + argv[3];
        exitCode = wallTime(std::max(1, std::atoi(argv[1])));
    } else
        exitCode = wallTime(argc > 1 ? std::max(1, std::atoi(argv[1])) : 5);
    fs::remove_all(dataDir());
    return exitCode;
}
