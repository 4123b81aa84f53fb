// The cost of one idle frame of the classic screen against the same frame's drawing replayed with
// raw SDL calls, so the ratio is the runtime's own overhead over the drawing itself.
//   octo_frame_bench                 wall-time ratio (Google Benchmark)
//   octo_frame_bench --count game|replay N   N frames of one kind with callgrind collecting only
//                                    around them (run under valgrind --collect-atstart=no)
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "app/Game.h"
#include "engine/Runtime.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

struct Bench {
    std::unique_ptr<app::Game> game;
    plat::SdlPlatform* sdl = nullptr;
    std::vector<plat::RawQuad> quads;
    eng::Color clear;

    Bench() {
        app::Options o;
        o.screen = "CLASSIC";
        o.seed = 1;
        o.dataDir = (std::filesystem::temp_directory_path() / "octogrid-frame-bench").string();
        std::filesystem::remove_all(o.dataDir);
        game = std::make_unique<app::Game>(o);
        if (!game->ok()) return;
        sdl = dynamic_cast<plat::SdlPlatform*>(&game->platform());
        // Let the deal slide in and the text cache fill, so the frame is the idle one.
        for (int i = 0; i < 90; ++i) game->runtime().frame();
        const eng::DrawList& frame = game->runtime().lastDrawList();
        clear = frame.clear;
        sdl->drawer().resolve(frame, quads);
    }
    void gameFrame() { game->runtime().frame(); }
    void replayFrame() {
        plat::SdlRenderer::submit(sdl->drawer().sdl(), clear, quads);
        SDL_RenderPresent(sdl->drawer().sdl());
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_IdleClassicFrame(benchmark::State& state) {
    for (auto _ : state) bench().gameFrame();
}
void BM_ReplayedDrawList(benchmark::State& state) {
    for (auto _ : state) bench().replayFrame();
    state.counters["quads"] = double(bench().quads.size());
}

class Collect : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (auto& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                ns[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    if (!bench().game || !bench().game->ok() || !bench().sdl) {
        std::fprintf(stderr, "frame bench: the game did not start\n");
        return 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "--count") == 0) {
        bool game = std::strcmp(argv[2], "game") == 0;
        int n = std::atoi(argv[3]);
        CALLGRIND_TOGGLE_COLLECT;
        for (int i = 0; i < n; ++i) game ? bench().gameFrame() : bench().replayFrame();
        CALLGRIND_TOGGLE_COLLECT;
        return 0;
    }
    benchmark::RegisterBenchmark("BM_IdleClassicFrame", BM_IdleClassicFrame)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_ReplayedDrawList", BM_ReplayedDrawList)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double g = reporter.ns["BM_IdleClassicFrame"], r = reporter.ns["BM_ReplayedDrawList"];
    if (g > 0 && r > 0)
        std::printf("frame: game %.3f ms, replayed draw list %.3f ms, ratio %.3f (target <= 1.25)\n", g / 1e6,
                    r / 1e6, g / r);
    return 0;
}
